#pragma once
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// Device backends: whatever answers the device names (real device nodes, the simulated camera)
// registers itself here under the TAVRO_DRIVER value that chooses it, from a static initialiser
// in its own source file, so this folder knows no backend by its code.
namespace tv {

struct DeviceBackend {
  std::string name;  // its TAVRO_DRIVER value, e.g. "dev"
  // "auto" takes the backend of highest preference that has devices present.
  int autoPreference;
  bool (*present)();  // whether it has devices to offer right now
  void (*install)();  // registers its device objects in DeviceNamespace::Process()
};

// Thread rules: backends are added while the library loads (static initialisers run on one
// thread), chosen later under the once-flag of EnsureDeviceBackend; mutex_ guards backends_
// so a test's own registry may be used from any thread as well.
class DeviceBackends {
 public:
  // The process's backends, made on first use, so a backend's initialiser may run before or
  // after this file's.
  static DeviceBackends& Process();

  // A second backend under a name replaces the first. Returns true, for use as an initialiser.
  bool Add(const DeviceBackend& backend);
  // The backend a TAVRO_DRIVER value chooses: the one of that name; for "auto", an unset or
  // empty value and any unknown name (*unknown set) the present backend of highest preference.
  // Nothing when no backend fits.
  std::optional<DeviceBackend> Choose(const char* setting, bool* unknown) const;
  // The registered names in alphabetical order.
  std::vector<std::string> Names() const;
  // Installs the backend the value chooses; an unknown value is reported on the standard error
  // stream. false when no backend fits.
  bool Install(const char* setting) const;

 private:
  mutable std::mutex mutex_;
  std::vector<DeviceBackend> backends_;
};

}  // namespace tv
