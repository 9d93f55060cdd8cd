#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

// The name space behind OpenDevice: backends (the simulated camera, real device nodes) register
// device objects under their names; an open asks the object for a session of its own.
namespace tv {

// One open handle's view of a device object. Control may run on several threads at once.
class DeviceSession {
 public:
  virtual ~DeviceSession() = default;
  // *returned is 0 on entry; the session sets it to the byte count it moved.
  virtual bool Control(uint32_t code, const void* in, uint32_t inSize, void* out, uint32_t outSize,
                       uint32_t* returned) = 0;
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

// Names of the camera's device objects: "\\.\Tvro518QXRQT-<c>", c the slot's character.
constexpr const char* kCameraDeviceBase = "Tvro518QXRQT";
constexpr const char* kSlotCharacters = "0123456789ABCDEFGHIJKLNMOPQRSTUVWXYZ";
constexpr int kDeviceSlots = 32;
// The object name of a slot 0..31 without the "\\.\" prefix, e.g. "Tvro518QXRQT-N" for slot 22.
std::string CameraNodeName(int slot);
// The full device name of a slot, e.g. "\\.\Tvro518QXRQT-0".
std::string CameraDeviceName(int slot);

// Which backend answers the device names, from TAVRO_DRIVER ("sim", "dev" or "auto").
enum class DriverChoice { Simulator, DeviceNodes };
// "auto", an unset variable and any unknown value choose device nodes when present, else the
// simulator; *unknown tells the caller the value was not understood.
DriverChoice ChooseDriver(const char* setting, bool deviceNodesPresent, bool* unknown);

// Installs the backend TAVRO_DRIVER chooses, once per process; later calls do nothing.
void EnsureDeviceBackend();

}  // namespace tv
