/*
 * Keeps the process-wide map from device names to shared device objects, with every access under
 * one lock.
 */
#include "platform/device/device_namespace.h"

namespace tv {

DeviceNamespace& DeviceNamespace::Process() {
  static DeviceNamespace instance;
  return instance;
}

void DeviceNamespace::Register(const std::string& name, std::shared_ptr<DeviceObject> object) {
  std::lock_guard lock(mutex_);
  objects_[name] = std::move(object);
}

void DeviceNamespace::Unregister(const std::string& name, const DeviceObject* object) {
  std::lock_guard lock(mutex_);
  auto it = objects_.find(name);
  if (it != objects_.end() && it->second.get() == object) objects_.erase(it);
}

// The caller shares ownership, so the object outlives an Unregister or a replacement that comes
// during its open.
std::shared_ptr<DeviceObject> DeviceNamespace::Find(const std::string& name) const {
  std::lock_guard lock(mutex_);
  auto it = objects_.find(name);
  return it == objects_.end() ? nullptr : it->second;
}

}  // namespace tv
