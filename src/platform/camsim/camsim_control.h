#pragma once
#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Control interface of the simulated 518QX camera, for tests and tools.
//
// The process has one simulator. It is created on first use (a device open or any call below)
// from TAVRO_SIM_DEVICES, TAVRO_SIM_RATE, TAVRO_SIM_SCENE and TAVRO_SIM_TRIGGER_MS, and can be
// reconfigured at any time with Configure. Configuring replaces every simulated camera by a fresh
// one (registers, ports, serial ROM and faults back at power-on); handles opened on the old
// cameras fail their requests from then on, as after an unplug. Any call of this interface
// installs the simulated cameras in the device name space, whatever TAVRO_DRIVER says.
//
// Calls that take a slot or an address throw std::out_of_range when there is no camera on that
// slot or the address is outside the register file, port space or serial ROM; Configure throws
// std::invalid_argument for a configuration it cannot honour (bad slot, negative trigger period,
// unreadable picture). All calls are thread-safe.
//
// The simulator is a component of its own inside the platform, hence its nested namespace.
namespace tv::camsim {

constexpr int kSensorWidth = 1600;
constexpr int kSensorHeight = 1200;
constexpr int kMaxSlots = 32;
constexpr int kRegisterCount = 1024;
constexpr int kPortCount = 256;
constexpr int kSromSize = 8192;
constexpr int kFullScale = 1023;  // samples carry 10 significant bits

// Frame pacing: the sensor's own line timing, or frames as fast as they can be rendered.
enum class Rate { kSensor, kMax };

// What the sensor looks at. Levels are 10-bit values (0..1023) seen with a fresh camera's
// settings (exposure value 2, global gain 512); exposure and gain scale them, clipped at 1023.
// 8-bit samples carry bits 2..9 of the 10-bit value.
struct Scene {
  enum class Kind { kMovingBars, kStillBars, kUniform, kPicture };
  Kind kind = Kind::kMovingBars;
  uint16_t red = 0, green = 0, blue = 0;  // Uniform
  std::string path;                       // Picture: a PNG or binary PPM file

  static Scene MovingBars() { return {}; }
  static Scene StillBars() { return {Kind::kStillBars, 0, 0, 0, {}}; }
  static Scene Uniform(uint16_t level) { return Uniform(level, level, level); }
  static Scene Uniform(uint16_t red, uint16_t green, uint16_t blue) {
    return {Kind::kUniform, red, green, blue, {}};
  }
  static Scene Picture(std::string path) { return {Kind::kPicture, 0, 0, 0, std::move(path)}; }
};

struct Config {
  std::vector<int> slots{0};  // device slots 0..31 with a camera attached
  Rate rate = Rate::kSensor;
  Scene scene;
  int triggerPeriodMs = 0;  // period of the simulated external trigger; 0: none
};

// Faults a camera can be told to show. Each is armed for a number of occurrences.
enum class Fault {
  kRefuseOpen,      // opening the device object fails
  kFailFrameRead,   // a read of the frame pipe fails, moving nothing
  kShortFrameRead,  // a read of the frame pipe succeeds but moves only half the frame
  kFailPortRead,    // a port read command is taken, but both reads of its reply fail
  kRefuseCommand,   // a command packet written on pipe 0 is refused (the request fails)
};
constexpr int kAlways = -1;

using Packet = std::array<uint8_t, 64>;

class Camera;  // the simulated device; internal

// Control of one simulated camera. Stays bound to the camera it was made for, even after a
// reconfiguration has detached that camera.
class CameraControl {
 public:
  explicit CameraControl(std::shared_ptr<Camera> camera);

  int Slot() const;

  // External trigger: in trigger mode the frame read waiting (or the next one) gets a frame. The
  // camera holds one trigger; a trigger outside trigger mode is ignored.
  void FireTrigger();

  void InjectFault(Fault fault, int times = 1);  // times: a count, or kAlways
  void ClearFaults();

  // Unplugged: opens fail and every open handle fails its requests, also after a replug. A replug
  // brings the camera back at power-on state; the serial ROM keeps its contents.
  void Unplug();
  void Replug();
  bool Plugged() const;

  // The sensor register file: the data bits the camera decoded from the serial words it received.
  uint32_t Register(int address) const;
  uint8_t Port(int port) const;
  uint8_t SromByte(int address) const;
  void SetSromByte(int address, uint8_t value);

  uint32_t FrameSamples() const;   // the sample count of the last frame-size command
  bool SixteenBitSamples() const;  // port 14 selects 16-bit samples
  bool TriggerMode() const;        // port 11
  uint32_t TriggerWaitMs() const;  // driver parameter 1

  // Every command packet the camera accepted on pipe 0, oldest first (refused packets and
  // packets sent while unplugged are not in it). The log keeps the newest 65536 packets.
  std::vector<Packet> Commands() const;
  void ClearCommands();

  uint64_t FramesDelivered() const;  // complete frames read from pipe 2
  int OpenHandles() const;           // handles of this camera currently open

 private:
  std::shared_ptr<Camera> camera_;
};

// The configuration the environment describes (what the simulator starts with).
Config ConfigFromEnvironment();

void Configure(const Config& config);
Config CurrentConfig();

// The camera on a slot (std::out_of_range when the slot has none).
CameraControl CameraAt(int slot);

// The simulated cameras' time is the process clock, which the library's tick counts, sleeps and
// timed waits read as well. A test moves it forward at once so that time-outs of seconds pass
// in milliseconds (tests/support/test_clock.h); it never goes back. These two leave the
// simulator as it is.
void AdvanceClock(std::chrono::milliseconds by);
// The process clock's tick count: milliseconds, wrapping at 32 bits.
uint32_t ClockTicks();

}  // namespace tv::camsim
