#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/camsim/camsim_control.h"
#include "platform/camsim/fault_set.h"
#include "platform/camsim/firmware.h"
#include "platform/camsim/frame_renderer.h"
#include "platform/camsim/packet_log.h"
#include "platform/camsim/trigger_source.h"
#include "platform/clock/clock.h"
#include "platform/device/device_namespace.h"

namespace tv::camsim {

struct CameraSetup {
  int slot = 0;
  Rate rate = Rate::kSensor;
  bool movingScene = false;
  std::chrono::milliseconds triggerPeriod{0};
  FrameRenderer renderer;
};

// One simulated camera behind its device object: the pipes of the USB link, the kernel driver's
// parameter, the controller firmware, the sensor's timing and trigger, and the faults it is told
// to show. Thread-safe; a frame read waits without holding the camera, so commands on other
// handles go on meanwhile.
class Camera final : public DeviceObject, public std::enable_shared_from_this<Camera> {
 public:
  explicit Camera(CameraSetup setup);

  // What the camera knows of one open handle; the camera's lock guards it.
  struct HandleState {
    uint64_t cycle = 0;      // the power cycle it was opened in
    bool cancelled = false;  // its requests fail from now on
  };

  std::unique_ptr<DeviceSession> Open() override;
  bool Control(const HandleState& handle, uint32_t code, const void* in, uint32_t inSize, void* out,
               uint32_t outSize, uint32_t* returned);
  // Fails the handle's waiting request at once, and its later ones.
  void Cancel(HandleState& handle);
  void HandleClosed();

  int Slot() const { return setup_.slot; }
  void FireTrigger();
  void InjectFault(Fault fault, int times);
  void ClearFaults();
  void Unplug();
  void Replug();
  // Removed from the name space for good (the simulator was reconfigured).
  void Detach();
  bool Plugged() const;

  uint32_t Register(int address) const;
  uint8_t Port(int port) const;
  uint8_t SromByte(int address) const;
  void SetSromByte(int address, uint8_t value);
  uint32_t FrameSamples() const;
  bool SixteenBitSamples() const;
  bool TriggerMode() const;
  uint32_t TriggerWaitMs() const;
  std::vector<Packet> Commands() const;
  void ClearCommands();
  uint64_t FramesDelivered() const;
  int OpenHandles() const;

 private:
  using Lock = std::unique_lock<std::mutex>;

  // false once the camera went away under the handle or the handle was cancelled.
  bool Usable(const HandleState& handle) const {
    return plugged_ && !detached_ && handle.cycle == cycle_ && !handle.cancelled;
  }
  bool WriteCommand(const void* out, uint32_t outSize, uint32_t* returned);
  bool ReadReply(void* out, uint32_t outSize, uint32_t* returned);
  bool ReadFrame(Lock& lock, const HandleState& handle, void* out, uint32_t outSize,
                 uint32_t* returned);
  bool SetParameter(const void* in, uint32_t inSize);
  // false when the handle became unusable while waiting.
  bool WaitUntil(Lock& lock, const HandleState& handle, SimClock::time_point until);
  std::optional<SimClock::time_point> WaitForTrigger(Lock& lock, const HandleState& handle,
                                                     SimClock::time_point deadline);
  void PowerOn();

  const CameraSetup setup_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  const ClockWatch clockWatch_{mutex_, changed_};  // a move of the clock ends the waits early
  Firmware firmware_;
  FaultSet faults_;
  TriggerSource trigger_;
  static constexpr std::size_t kCommandLogLimit = 65536;
  PacketLog commands_{kCommandLogLimit};
  bool plugged_ = true;
  bool detached_ = false;
  uint64_t cycle_ = 0;  // power cycle; handles of an earlier one are dead
  uint32_t triggerWaitMs_ = 0;
  SimClock::time_point lastFrameEnd_{};
  // The scene as the last frame was exposed (under mutex_; a read renders from its own reference
  // with the lock released). Frames are copied out of it while exposure, gain and sample width
  // stay; reads of several handles may each make one, and the last one made is kept.
  std::shared_ptr<const ExposedMosaic> exposed_;
  uint64_t framesStarted_ = 0;
  uint64_t framesDelivered_ = 0;
  int openHandles_ = 0;
};

}  // namespace tv::camsim
