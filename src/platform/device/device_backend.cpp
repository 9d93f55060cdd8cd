/*
 * Keeps the list of device backends and installs one of them, by name or by preference. Backends
 * add themselves, and EnsureDeviceBackend makes the choice once per process from TAVRO_DRIVER.
 */
#include "platform/device/device_backend.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/device/device_namespace.h"

namespace tv {

DeviceBackends& DeviceBackends::Process() {
  // Made on first call, so backends can add themselves during static initialisation in any order.
  static DeviceBackends backends;
  return backends;
}

bool DeviceBackends::Add(const DeviceBackend& backend) {
  std::lock_guard lock(mutex_);
  // A backend added again under the same name replaces the earlier one.
  std::erase_if(backends_, [&](const DeviceBackend& known) { return known.name == backend.name; });
  backends_.push_back(backend);
  return true;
}

std::optional<DeviceBackend> DeviceBackends::Choose(const char* setting, bool* unknown) const {
  std::lock_guard lock(mutex_);
  const bool automatic = !setting || !*setting || std::strcmp(setting, "auto") == 0;
  *unknown = false;
  if (!automatic) {
    for (const DeviceBackend& backend : backends_)
      if (backend.name == setting) return backend;
    *unknown = true;
  }
  std::optional<DeviceBackend> best;
  for (const DeviceBackend& backend : backends_) {
    // On equal preference the earlier one stays, and present() is asked only of a backend that
    // would win. It runs with mutex_ held.
    if ((!best || backend.autoPreference > best->autoPreference) && backend.present())
      best = backend;
  }
  return best;
}

std::vector<std::string> DeviceBackends::Names() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> names;
  for (const DeviceBackend& backend : backends_) names.push_back(backend.name);
  std::sort(names.begin(), names.end());
  return names;
}

bool DeviceBackends::Install(const char* setting) const {
  bool unknown = false;
  const std::optional<DeviceBackend> chosen = Choose(setting, &unknown);
  if (unknown) {
    std::string known;
    for (const std::string& name : Names()) known += name + ", ";
    std::fprintf(stderr, "TAVRO_DRIVER=%s is not %sor auto; using auto\n", setting, known.c_str());
  }
  // Runs after Choose has released the lock, on a copy of the backend.
  if (chosen) chosen->install();
  return chosen.has_value();
}

void EnsureDeviceBackend() {
  static std::once_flag once;
  std::call_once(once, [] { DeviceBackends::Process().Install(std::getenv("TAVRO_DRIVER")); });
}

}  // namespace tv
