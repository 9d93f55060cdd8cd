#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/device/device_names.h"

// The name space behind OpenDevice: device backends (device_backend.h) register device objects
// under their names; an open asks the object for a session of its own.
namespace tv {

// One open handle's view of a device object. Control may run on several threads at once.
class DeviceSession {
 public:
  virtual ~DeviceSession() = default;
  // *returned is 0 on entry; the session sets it to the byte count it moved.
  virtual bool Control(uint32_t code, const void* in, uint32_t inSize, void* out, uint32_t outSize,
                       uint32_t* returned) = 0;
  // Called from any thread: the requests pending on this handle fail at once, and so does every
  // later one; the handle is good only for closing after that. false when the backend cannot
  // cancel its requests.
  virtual bool Cancel() { return false; }
};

class DeviceObject {
 public:
  virtual ~DeviceObject() = default;
  // null when the object refuses the open.
  virtual std::unique_ptr<DeviceSession> Open() = 0;
};

class DeviceNamespace {
 public:
  static DeviceNamespace& Process();

  // A second registration under a name replaces the first.
  void Register(const std::string& name, std::shared_ptr<DeviceObject> object);
  // Removes the name only while it still names this object.
  void Unregister(const std::string& name, const DeviceObject* object);
  std::shared_ptr<DeviceObject> Find(const std::string& name) const;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, std::shared_ptr<DeviceObject>> objects_;
};

// Installs the device backend TAVRO_DRIVER chooses (device_backend.h), once per process; later
// calls do nothing. An unknown value is reported on the standard error stream and means auto.
void EnsureDeviceBackend();

}  // namespace tv
