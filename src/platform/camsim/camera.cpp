/*
 * Answers the requests made on a simulated camera's open handles. Open hands out a session that
 * passes each request to Control, which checks the handle and routes it by pipe: command packets
 * go to the firmware, whose state then decides what a reply read or a frame read returns. A frame
 * read needs an earlier frame request, waits for the trigger and the sensor time, then renders.
 * One mutex guards the shared state, and changes that can end a wait notify changed_.
 */
#include "platform/camsim/camera.h"

#include <algorithm>
#include <cstring>

#include "platform/device/device_object.h"

namespace tv::camsim {
namespace {

constexpr uint32_t kPacketBytes = 64;
// The kernel driver's trigger wait until the library sends parameter 1.
constexpr uint32_t kDefaultTriggerWaitMs = 3000;
constexpr uint32_t kParameterRecordBytes = 44;
constexpr uint32_t kParameterTriggerWait = 1;
// The moving chart advances this many columns per frame (even, to keep the Bayer phase).
constexpr uint64_t kChartStep = 8;

enum Pipe : uint32_t { kCommandPipe = 0, kReplyPipe = 1, kFramePipe = 2 };

class CameraSession final : public DeviceSession {
 public:
  // The handle remembers the power cycle it was opened in, which later decides whether it is still
  // usable. The shared pointer keeps the camera alive as long as the session exists.
  CameraSession(std::shared_ptr<Camera> camera, uint64_t cycle)
      : camera_(std::move(camera)), handle_{cycle} {}
  ~CameraSession() override { camera_->HandleClosed(); }
  bool Control(uint32_t code, const void* in, uint32_t inSize, void* out, uint32_t outSize,
               uint32_t* returned) override {
    return camera_->Control(handle_, code, in, inSize, out, outSize, returned);
  }
  bool Cancel() override {
    camera_->Cancel(handle_);
    return true;
  }

 private:
  std::shared_ptr<Camera> camera_;
  Camera::HandleState handle_;  // the camera's lock guards it
};

}  // namespace

// The trigger's period is read from setup_, not from the parameter, which has been moved from by
// then.
Camera::Camera(CameraSetup setup)
    : setup_(std::move(setup)), trigger_(setup_.triggerPeriod, SimClock::now()) {
  PowerOn();
}

// Needs the lock once the camera is shared: Replug calls it locked, the constructor before anyone
// else can see the object. Armed faults, the command log and the frame counters survive it.
void Camera::PowerOn() {
  firmware_.PowerOn();
  triggerWaitMs_ = kDefaultTriggerWaitMs;
  lastFrameEnd_ = {};
  trigger_.Arm(SimClock::now());
}

std::unique_ptr<DeviceSession> Camera::Open() {
  std::lock_guard lock(mutex_);
  // The fault is tested last, so an open that fails on an absent camera does not use up an armed
  // refusal.
  if (!plugged_ || detached_ || faults_.Take(Fault::kRefuseOpen)) return nullptr;
  ++openHandles_;
  return std::make_unique<CameraSession>(shared_from_this(), cycle_);
}

void Camera::HandleClosed() {
  std::lock_guard lock(mutex_);
  --openHandles_;
}

// An unusable handle fails here before its input is looked at. The lock is a unique_lock because
// ReadFrame has to release it midway.
bool Camera::Control(const HandleState& handle, uint32_t code, const void* in, uint32_t inSize,
                     void* out, uint32_t outSize, uint32_t* returned) {
  Lock lock(mutex_);
  if (!Usable(handle)) return false;
  if (code == kIoctlSetParameter) return SetParameter(in, inSize);
  if (code != kIoctlPipeOutDirect && code != kIoctlPipeInDirect &&
      code != kIoctlPipeLargeOutDirect && code != kIoctlPipeLargeInDirect)
    return false;
  // Every pipe request names its pipe in a 4-byte input and moves data in the pipe's direction,
  // whichever code of a pair carries it.
  if (!in || inSize != 4 || !out) return false;
  switch (LittleEndian32(static_cast<const uint8_t*>(in))) {
    case kCommandPipe:
      return WriteCommand(out, outSize, returned);
    case kReplyPipe:
      return ReadReply(out, outSize, returned);
    case kFramePipe:
      return ReadFrame(lock, handle, out, outSize, returned);
    default:
      return false;
  }
}

void Camera::Cancel(HandleState& handle) {
  std::lock_guard lock(mutex_);
  // A waiting ReadFrame refers to this same HandleState, so it sees the flag as soon as the
  // notification wakes it.
  handle.cancelled = true;
  changed_.notify_all();
}

// Takes the parameter number from offset 0 and the value from offset 4; bytes B8 0B 00 00 there
// give 3000 ms. A read already waiting for a trigger keeps the deadline it computed before.
bool Camera::SetParameter(const void* in, uint32_t inSize) {
  if (!in || inSize < kParameterRecordBytes) return false;
  const auto* record = static_cast<const uint8_t*>(in);
  if (LittleEndian32(record) != kParameterTriggerWait) return false;
  triggerWaitMs_ = LittleEndian32(record + 4);
  return true;
}

bool Camera::WriteCommand(const void* out, uint32_t outSize, uint32_t* returned) {
  // The size is checked first, so a packet of the wrong size uses up no armed refusal. Neither
  // kind of failure reaches the log or the firmware.
  if (outSize != kPacketBytes || faults_.Take(Fault::kRefuseCommand)) return false;
  Packet packet;
  std::memcpy(packet.data(), out, kPacketBytes);
  commands_.Add(packet);

  const bool wasTriggerMode = firmware_.TriggerMode();
  const auto now = SimClock::now();
  firmware_.Execute(packet, now);
  // Must follow Execute, which sets up a fresh, unspoiled reply. Testing the command code first
  // keeps the fault armed until a port read comes.
  if (packet[0] == kCmdPortRead && faults_.Take(Fault::kFailPortRead)) firmware_.SpoilReply();
  // Arms only on entry into trigger mode; writing the port again while the mode is on leaves the
  // trigger alone.
  if (firmware_.TriggerMode() && !wasTriggerMode) trigger_.Arm(now);
  *returned = kPacketBytes;  // the driver reports the bytes it moved for writes too
  return true;
}

bool Camera::ReadReply(void* out, uint32_t outSize, uint32_t* returned) {
  Packet reply;
  // A buffer that is too small is turned away before the firmware counts the attempt, so the reply
  // keeps both its reads.
  if (outSize < kPacketBytes || !firmware_.ReadReply(&reply)) return false;
  std::memcpy(out, reply.data(), kPacketBytes);
  *returned = kPacketBytes;
  return true;
}

// Called with the lock held and returns with it held, but releases it while waiting and rendering,
// so other handles can change the camera in between. The request is taken at the start, so a read
// that fails later needs a new one.
bool Camera::ReadFrame(Lock& lock, const HandleState& handle, void* out, uint32_t outSize,
                       uint32_t* returned) {
  // The camera sends a frame only in answer to a frame request.
  const std::optional<SimClock::time_point> request = firmware_.TakeFrameRequest();
  if (!request || faults_.Take(Fault::kFailFrameRead)) return false;

  const SensorRegisters& registers = firmware_.Registers();
  // Settings are copied before any wait, so commands arriving meanwhile affect later frames only.
  // The shift is 24 columns after three started frames and returns to 0 after 200.
  const FrameSetup frame{firmware_.FrameSamples(), firmware_.SixteenBitSamples(),
                         registers.SubSampling(),
                         SensorResponse(registers.ExposureValue(), registers.GlobalGain()),
                         setup_.movingScene ? int(framesStarted_ * kChartStep % kSensorWidth) : 0};
  const uint32_t bytesPerSample = frame.sixteenBit ? 2 : 1;
  // A frame larger than the buffer overflows the transfer; a larger buffer gets the frame.
  if (frame.samples == 0 || outSize < uint64_t{frame.samples} * bytesPerSample) return false;

  // A frame cannot start before the previous one has ended, even when its request came earlier.
  SimClock::time_point start = std::max(*request, lastFrameEnd_);
  if (firmware_.TriggerMode()) {
    const auto trigger =
        WaitForTrigger(lock, handle, SimClock::now() + std::chrono::milliseconds(triggerWaitMs_));
    if (!trigger) return false;
    start = std::max(*trigger, lastFrameEnd_);
  }
  if (setup_.rate == Rate::kSensor) {
    // The end is counted from the computed start, not from now, so a late wake-up does not stretch
    // the frame. If the wait fails, lastFrameEnd_ keeps its value and the next frame is not held
    // up.
    const auto end = start + FrameTime(setup_.renderer.Lines(frame.samples), firmware_.HalfClock());
    if (!WaitUntil(lock, handle, end)) return false;
    lastFrameEnd_ = end;
  }
  ++framesStarted_;
  const bool cutShort = faults_.Take(Fault::kShortFrameRead);
  const uint32_t samples = cutShort ? frame.samples / 2 : frame.samples;

  // This reference keeps the mosaic alive while the lock is released, even if another read
  // replaces exposed_ meanwhile.
  std::shared_ptr<const ExposedMosaic> exposed = exposed_;
  lock.unlock();
  if (!exposed || !exposed->Matches(frame.response, frame.sixteenBit))
    exposed = setup_.renderer.Expose(frame);
  setup_.renderer.Render(frame, *exposed, static_cast<uint8_t*>(out), samples);
  lock.lock();
  exposed_ = std::move(exposed);
  // The handle may have been cancelled or unplugged during rendering. The read then fails although
  // the buffer has been written.
  if (!Usable(handle)) return false;
  if (!cutShort) ++framesDelivered_;
  *returned = samples * bytesPerSample;
  return true;
}

// All waiters share changed_, so a wake-up may concern another handle; the loop tests this handle
// again and goes on waiting.
bool Camera::WaitUntil(Lock& lock, const HandleState& handle, SimClock::time_point until) {
  while (Usable(handle) && tv::WaitUntil(changed_, lock, until)) {
  }
  return Usable(handle);
}

std::optional<SimClock::time_point> Camera::WaitForTrigger(Lock& lock, const HandleState& handle,
                                                           SimClock::time_point deadline) {
  for (;;) {
    if (!Usable(handle)) return std::nullopt;
    const auto now = SimClock::now();
    // The trigger is looked for before the deadline is tested, so even a wait of 0 ms gets one
    // that is already there.
    if (auto trigger = trigger_.Take(now)) return trigger;
    if (now >= deadline) return std::nullopt;
    // Sleeps to the earlier of the deadline and the next periodic trigger. The result is not
    // needed, as the loop tests every condition again.
    tv::WaitUntil(changed_, lock, std::min(deadline, trigger_.NextPeriodic(now)));
  }
}

void Camera::FireTrigger() {
  std::lock_guard lock(mutex_);
  if (!firmware_.TriggerMode()) return;
  trigger_.Fire(SimClock::now());
  changed_.notify_all();
}

void Camera::InjectFault(Fault fault, int times) {
  std::lock_guard lock(mutex_);
  faults_.Arm(fault, times);
}

void Camera::ClearFaults() {
  std::lock_guard lock(mutex_);
  faults_.Clear();
}

void Camera::Unplug() {
  std::lock_guard lock(mutex_);
  if (!plugged_) return;
  plugged_ = false;
  // A handle opened in cycle 0 no longer matches once this is 1, so it stays dead after a replug,
  // while new opens get cycle 1.
  ++cycle_;
  changed_.notify_all();
}

void Camera::Replug() {
  std::lock_guard lock(mutex_);
  if (plugged_) return;
  plugged_ = true;
  PowerOn();
}

// Nothing resets detached_, so a later Replug powers the camera on but opens and requests still
// fail.
void Camera::Detach() {
  std::lock_guard lock(mutex_);
  detached_ = true;
  changed_.notify_all();
}

bool Camera::Plugged() const {
  std::lock_guard lock(mutex_);
  return plugged_ && !detached_;
}

uint32_t Camera::Register(int address) const {
  std::lock_guard lock(mutex_);
  return firmware_.Registers().Read(address);
}

uint8_t Camera::Port(int port) const {
  std::lock_guard lock(mutex_);
  return firmware_.Port(port);
}

uint8_t Camera::SromByte(int address) const {
  std::lock_guard lock(mutex_);
  return firmware_.Rom().Read(address);
}

void Camera::SetSromByte(int address, uint8_t value) {
  std::lock_guard lock(mutex_);
  firmware_.Rom().Write(address, value);
}

uint32_t Camera::FrameSamples() const {
  std::lock_guard lock(mutex_);
  return firmware_.FrameSamples();
}

bool Camera::SixteenBitSamples() const {
  std::lock_guard lock(mutex_);
  return firmware_.SixteenBitSamples();
}

bool Camera::TriggerMode() const {
  std::lock_guard lock(mutex_);
  return firmware_.TriggerMode();
}

uint32_t Camera::TriggerWaitMs() const {
  std::lock_guard lock(mutex_);
  return triggerWaitMs_;
}

// Returns the packets by value, so the caller's list does not change when more commands arrive.
std::vector<Packet> Camera::Commands() const {
  std::lock_guard lock(mutex_);
  return commands_.Packets();
}

void Camera::ClearCommands() {
  std::lock_guard lock(mutex_);
  commands_.Clear();
}

uint64_t Camera::FramesDelivered() const {
  std::lock_guard lock(mutex_);
  return framesDelivered_;
}

int Camera::OpenHandles() const {
  std::lock_guard lock(mutex_);
  return openHandles_;
}

}  // namespace tv::camsim
