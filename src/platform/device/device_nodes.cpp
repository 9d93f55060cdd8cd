/*
 * Offers camera device nodes as a backend: a static initialiser adds "dev" to the process's
 * backends, and installing it binds each slot's device name to a DeviceNode. Opening that object
 * opens the file and wraps the descriptor in a session, whose Control turns each request into one
 * ioctl.
 */
#include "platform/device/device_nodes.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "platform/device/device_backend.h"

namespace tv {
namespace {

class DeviceNodeSession final : public DeviceSession {
 public:
  explicit DeviceNodeSession(int fd) : fd_(fd) {}
  ~DeviceNodeSession() override { ::close(fd_); }

  bool Control(uint32_t code, const void* in, uint32_t inSize, void* out, uint32_t outSize,
               uint32_t* returned) override {
    DeviceNodeRequest request{reinterpret_cast<uintptr_t>(in),  inSize,  0,
                              reinterpret_cast<uintptr_t>(out), outSize, 0};
    // On failure *returned is left alone, still the 0 it holds on entry.
    if (::ioctl(fd_, static_cast<unsigned long>(code), &request) != 0) return false;
    *returned = request.returned;
    return true;
  }

 private:
  int fd_;
};

std::string NodePath(const std::string& directory, int slot) {
  return directory + "/" + CameraNodeName(slot);
}

// TAVRO_DRIVER=dev; "auto" prefers real cameras whenever a node of one exists.
[[maybe_unused]] const bool kRegistered = DeviceBackends::Process().Add(
    DeviceBackend{"dev", 1, [] { return AnyCameraNode(kDeviceNodeDirectory); },
                  [] { InstallCameraNodes(DeviceNamespace::Process(), kDeviceNodeDirectory); }});

}  // namespace

std::unique_ptr<DeviceSession> DeviceNode::Open() {
  const int fd = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  return std::make_unique<DeviceNodeSession>(fd);
}

bool AnyCameraNode(const std::string& directory) {
  for (int slot = 0; slot < kDeviceSlots; ++slot)
    if (::access(NodePath(directory, slot).c_str(), F_OK) == 0) return true;
  return false;
}

void InstallCameraNodes(DeviceNamespace& names, const std::string& directory) {
  // Slots without a node are registered too, so a node that appears later opens without a new
  // registration.
  for (int slot = 0; slot < kDeviceSlots; ++slot)
    names.Register(CameraDeviceName(slot), std::make_shared<DeviceNode>(NodePath(directory, slot)));
}

}  // namespace tv
