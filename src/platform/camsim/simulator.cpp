/*
 * Owns the process's simulated cameras and offers the control interface to them. One Simulator,
 * made on first use from the environment, keeps the configuration, the cameras and whether they
 * are registered in the device name space. The "sim" backend and the control functions both go
 * through Install, which registers the cameras once; a later Configure swaps the whole set.
 * CameraControl wraps one camera and forwards to it, checking addresses and port numbers on the
 * way.
 */
#include "platform/camsim/camsim_control.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <stdexcept>

#include "platform/camsim/camera.h"
#include "platform/camsim/scene_mosaic.h"
#include "platform/device/device_backend.h"

namespace tv::camsim {
namespace {

void Validate(const Config& config) {
  for (int slot : config.slots)
    if (slot < 0 || slot >= kMaxSlots) throw std::invalid_argument("camera slot out of range");
  if (config.triggerPeriodMs < 0) throw std::invalid_argument("negative trigger period");
}

std::vector<std::shared_ptr<Camera>> BuildCameras(const Config& config) {
  // Comes before the scene is built, so a bad slot or period is refused without reading a picture.
  Validate(config);
  const std::shared_ptr<const Mosaic> mosaic = BuildMosaic(config.scene);
  std::vector<int> slots = config.slots;
  // unique drops only neighbouring duplicates, hence the sort: slots 2, 0, 2 make two cameras, 0
  // and 2.
  std::sort(slots.begin(), slots.end());
  slots.erase(std::unique(slots.begin(), slots.end()), slots.end());
  std::vector<std::shared_ptr<Camera>> cameras;
  for (int slot : slots) {
    // Each renderer gets the same mosaic pointer, so the scene exists once however many cameras
    // there are.
    cameras.push_back(std::make_shared<Camera>(
        CameraSetup{slot, config.rate, config.scene.kind == Scene::Kind::kMovingBars,
                    std::chrono::milliseconds(config.triggerPeriodMs), FrameRenderer(mosaic)}));
  }
  return cameras;
}

// The process's simulator: the configuration and the cameras it made.
class Simulator {
 public:
  static Simulator& Process() {
    static Simulator simulator;
    return simulator;
  }

  void Install() {
    std::lock_guard lock(mutex_);
    // Makes repeated calls harmless: the backend and Installed() may both get here, and the
    // cameras are registered once.
    if (installed_) return;
    installed_ = true;
    for (const auto& camera : cameras_) Register(camera);
  }

  void Configure(const Config& config) {
    // Built before the lock is taken, so reading a picture does not hold up other callers.
    auto cameras = BuildCameras(config);  // may throw: nothing has changed then
    std::lock_guard lock(mutex_);
    // The old cameras are detached and their names given up before the new ones register, since
    // both sets may use the same slots. Before Install there are no names to give up.
    for (const auto& camera : cameras_) {
      camera->Detach();
      if (installed_)
        DeviceNamespace::Process().Unregister(CameraDeviceName(camera->Slot()), camera.get());
    }
    cameras_ = std::move(cameras);
    config_ = config;
    if (installed_)
      for (const auto& camera : cameras_) Register(camera);
  }

  Config Current() const {
    std::lock_guard lock(mutex_);
    return config_;
  }

  // Returns a shared pointer, so the camera outlives a Configure that drops it from the list while
  // a caller still uses it.
  std::shared_ptr<Camera> At(int slot) const {
    std::lock_guard lock(mutex_);
    for (const auto& camera : cameras_)
      if (camera->Slot() == slot) return camera;
    throw std::out_of_range("no simulated camera on slot " + std::to_string(slot));
  }

 private:
  Simulator() : config_(ConfigFromEnvironment()) {
    try {
      cameras_ = BuildCameras(config_);
    } catch (const std::invalid_argument& e) {
      std::fprintf(stderr, "simulated camera: %s; showing the test chart\n", e.what());
      // Only the scene is replaced, and config_ records that, so Current() reports the chart that
      // is really shown; slots and trigger period stay as configured.
      config_.scene = Scene::MovingBars();
      cameras_ = BuildCameras(config_);
    }
  }

  static void Register(const std::shared_ptr<Camera>& camera) {
    DeviceNamespace::Process().Register(CameraDeviceName(camera->Slot()), camera);
  }

  // Guards the three members below; cameras are used outside it once At has returned them.
  mutable std::mutex mutex_;
  Config config_;
  std::vector<std::shared_ptr<Camera>> cameras_;
  // Tells Configure whether the cameras it swaps have to be unregistered and registered.
  bool installed_ = false;
};

// The control interface always works on installed cameras, after the device backend of the
// environment has had its turn, so its cameras answer the device names.
Simulator& Installed() {
  // If the backend chosen here is "sim", it has already installed the simulator and the Install
  // below does nothing. With another backend, that call is what registers the cameras.
  EnsureDeviceBackend();
  Simulator& simulator = Simulator::Process();
  simulator.Install();
  return simulator;
}

// The limit itself is out of range: with a limit of 8, values 0 to 7 pass.
void CheckRange(int value, int limit, const char* what) {
  if (value < 0 || value >= limit) throw std::out_of_range(what);
}

}  // namespace

namespace {

// TAVRO_DRIVER=sim; the simulator always has its cameras, so "auto" falls back to it. Installing
// creates the simulator from the environment; a picture scene that cannot be read is reported on
// the standard error stream and replaced by the moving chart.
[[maybe_unused]] const bool kRegistered = DeviceBackends::Process().Add(
    DeviceBackend{"sim", 0, [] { return true; }, [] { Simulator::Process().Install(); }});

}  // namespace

void Configure(const Config& config) { Installed().Configure(config); }
Config CurrentConfig() { return Installed().Current(); }
// The control shares ownership of the camera, so it keeps working on that same camera after a
// Configure has replaced it.
CameraControl CameraAt(int slot) { return CameraControl(Installed().At(slot)); }

CameraControl::CameraControl(std::shared_ptr<Camera> camera) : camera_(std::move(camera)) {}

int CameraControl::Slot() const { return camera_->Slot(); }
void CameraControl::FireTrigger() { camera_->FireTrigger(); }
void CameraControl::InjectFault(Fault fault, int times) { camera_->InjectFault(fault, times); }
void CameraControl::ClearFaults() { camera_->ClearFaults(); }
void CameraControl::Unplug() { camera_->Unplug(); }
void CameraControl::Replug() { camera_->Replug(); }
bool CameraControl::Plugged() const { return camera_->Plugged(); }

// A bad address throws std::out_of_range before the camera is asked; Port and the serial ROM calls
// do the same.
uint32_t CameraControl::Register(int address) const {
  CheckRange(address, kRegisterCount, "register address");
  return camera_->Register(address);
}

uint8_t CameraControl::Port(int port) const {
  CheckRange(port, kPortCount, "port number");
  return camera_->Port(port);
}

uint8_t CameraControl::SromByte(int address) const {
  CheckRange(address, kSromSize, "serial ROM address");
  return camera_->SromByte(address);
}

void CameraControl::SetSromByte(int address, uint8_t value) {
  CheckRange(address, kSromSize, "serial ROM address");
  camera_->SetSromByte(address, value);
}

uint32_t CameraControl::FrameSamples() const { return camera_->FrameSamples(); }
bool CameraControl::SixteenBitSamples() const { return camera_->SixteenBitSamples(); }
bool CameraControl::TriggerMode() const { return camera_->TriggerMode(); }
uint32_t CameraControl::TriggerWaitMs() const { return camera_->TriggerWaitMs(); }
std::vector<Packet> CameraControl::Commands() const { return camera_->Commands(); }
void CameraControl::ClearCommands() { camera_->ClearCommands(); }
uint64_t CameraControl::FramesDelivered() const { return camera_->FramesDelivered(); }
int CameraControl::OpenHandles() const { return camera_->OpenHandles(); }

}  // namespace tv::camsim
