#include "platform/device/device_object.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "platform/device/device_namespace.h"

namespace tv {
namespace {

// Handles are numbers that are never reused, so a stale or made-up handle fails instead of
// reaching another device; the session lives on while a request of another thread still uses it.
class HandleTable {
 public:
  DeviceHandle Add(std::unique_ptr<DeviceSession> session) {
    std::lock_guard lock(mutex_);
    auto handle = reinterpret_cast<DeviceHandle>(++lastHandle_);
    sessions_.emplace(handle, std::move(session));
    return handle;
  }
  std::shared_ptr<DeviceSession> Find(DeviceHandle handle) const {
    std::lock_guard lock(mutex_);
    auto it = sessions_.find(handle);
    return it == sessions_.end() ? nullptr : it->second;
  }
  bool Remove(DeviceHandle handle) {
    std::shared_ptr<DeviceSession>
        closing;  // released after the lock: closing may take a device lock
    std::lock_guard lock(mutex_);
    auto it = sessions_.find(handle);
    if (it == sessions_.end()) return false;
    closing = std::move(it->second);
    sessions_.erase(it);
    return true;
  }

 private:
  mutable std::mutex mutex_;
  uintptr_t lastHandle_ = 0x1000;
  std::unordered_map<DeviceHandle, std::shared_ptr<DeviceSession>> sessions_;
};

HandleTable& Handles() {
  static HandleTable table;
  return table;
}

}  // namespace

DeviceHandle OpenDevice(const char* name) {
  if (!name) return nullptr;
  EnsureDeviceBackend();
  std::shared_ptr<DeviceObject> object = DeviceNamespace::Process().Find(name);
  if (!object) return nullptr;
  std::unique_ptr<DeviceSession> session = object->Open();
  return session ? Handles().Add(std::move(session)) : nullptr;
}

bool DeviceIoControl(DeviceHandle device, uint32_t code, const void* in, uint32_t inSize, void* out,
                     uint32_t outSize, uint32_t* returned) {
  uint32_t moved = 0;
  std::shared_ptr<DeviceSession> session = Handles().Find(device);
  const bool ok = session && session->Control(code, in, inSize, out, outSize, &moved);
  if (returned) *returned = ok ? moved : 0;
  return ok;
}

bool CloseDevice(DeviceHandle device) { return Handles().Remove(device); }

bool CancelDeviceIo(DeviceHandle device) {
  std::shared_ptr<DeviceSession> session = Handles().Find(device);
  return session && session->Cancel();
}

}  // namespace tv
