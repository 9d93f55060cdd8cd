#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/device/device_namespace.h"

// Real cameras: character devices <directory>/Tvro518QXRQT-<c> driven with ioctl. The request
// number is the device request code itself and the argument points to a DeviceNodeRequest.
namespace tv {

// What the kernel side receives with every request (32 bytes, little-endian, same layout for
// 32- and 64-bit processes). The driver sets `returned` to the byte count it moved.
struct DeviceNodeRequest {
  uint64_t in;  // user address of the input buffer (0 when none)
  uint32_t inSize;
  uint32_t reserved;  // 0
  uint64_t out;       // user address of the output buffer (0 when none)
  uint32_t outSize;
  uint32_t returned;
};
static_assert(sizeof(DeviceNodeRequest) == 32);

constexpr const char* kDeviceNodeDirectory = "/dev";

// A device node, opened for write access on every Open.
class DeviceNode final : public DeviceObject {
 public:
  explicit DeviceNode(std::string path) : path_(std::move(path)) {}
  std::unique_ptr<DeviceSession> Open() override;

 private:
  std::string path_;
};

// true when a node of any camera slot exists in the directory.
bool AnyCameraNode(const std::string& directory);
// Registers the device names of all camera slots, each bound to its node in the directory (a
// node that does not exist fails the open). Only these names reach the file system.
void InstallCameraNodes(DeviceNamespace& names, const std::string& directory);

}  // namespace tv
