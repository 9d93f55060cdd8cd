#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/camsim/simulator.h"
#include "platform/device/device_namespace.h"
#include "platform/device/device_nodes.h"

namespace tv {

DriverChoice ChooseDriver(const char* setting, bool deviceNodesPresent, bool* unknown) {
  *unknown = false;
  if (setting && std::strcmp(setting, "sim") == 0) return DriverChoice::Simulator;
  if (setting && std::strcmp(setting, "dev") == 0) return DriverChoice::DeviceNodes;
  *unknown = setting && *setting && std::strcmp(setting, "auto") != 0;
  return deviceNodesPresent ? DriverChoice::DeviceNodes : DriverChoice::Simulator;
}

void EnsureDeviceBackend() {
  static std::once_flag once;
  std::call_once(once, [] {
    const char* setting = std::getenv("TAVRO_DRIVER");
    bool unknown = false;
    const DriverChoice choice =
        ChooseDriver(setting, AnyCameraNode(kDeviceNodeDirectory), &unknown);
    if (unknown)
      std::fprintf(stderr, "TAVRO_DRIVER=%s is not sim, dev or auto; using auto\n", setting);
    if (choice == DriverChoice::DeviceNodes)
      InstallCameraNodes(DeviceNamespace::Process(), kDeviceNodeDirectory);
    else
      camsim::InstallSimulator();
  });
}

}  // namespace tv
