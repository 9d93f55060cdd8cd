#pragma once
#include <array>
#include <chrono>
#include <cstdint>
#include <optional>

#include "platform/camsim/camsim_control.h"
#include "platform/camsim/sensor_registers.h"
#include "platform/clock/clock.h"

namespace tv::camsim {

// The camera's timing (frame pacing, trigger wait, periodic triggers) runs on the process clock,
// so a test that moves it forward moves the camera's time too.
using SimClock = tv::ProcessClock;

// Command codes of the 64-byte packets on pipe 0. This is the camera's end of the wire: the
// library's driver has its own list (device/command_packet.h) and does not share this one, so a
// wrong byte it sends does nothing here instead of agreeing with itself.
enum Command : uint8_t {
  kCmdPrepare = 0x01,
  kCmdFrameRequest = 0x02,
  kCmdSensorWrite = 0x04,
  kCmdSetFrameSize = 0x09,
  kCmdSetSampleWidth = 0x0A,
  kCmdPortWrite = 0x25,
  kCmdPortRead = 0x26,
  kCmdSromWrite = 0x40,
  kCmdSromRead = 0x41,
};

// The 32-bit numbers of packets and parameter records, least significant byte first.
inline uint32_t LittleEndian32(const uint8_t* bytes) {
  return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

// Controller ports with a meaning to the camera.
constexpr int kPortSensorReset = 6;
constexpr int kPortTrigger = 11;
constexpr int kPortSampleWidth = 14;
constexpr int kPortClock = 15;
constexpr uint8_t kHalfClock = 1;

// The serial ROM: 8 KiB, addresses wrap. An erased byte reads 0xFF; byte 0x1EB0 holds the
// camera's variant code, 1 as shipped.
class SerialRom {
 public:
  SerialRom();
  uint8_t Read(int address) const { return bytes_[address & (kSromSize - 1)]; }
  void Write(int address, uint8_t value) { bytes_[address & (kSromSize - 1)] = value; }

 private:
  std::array<uint8_t, kSromSize> bytes_;
};

// The controller's firmware: executes command packets against the sensor registers, ports and
// serial ROM, and keeps the frame set-up and the pending reply. Not thread-safe: the camera
// serialises it.
class Firmware {
 public:
  Firmware() { PowerOn(); }
  // Everything but the serial ROM back to its power-on state.
  void PowerOn();
  void Execute(const Packet& packet, SimClock::time_point now);

  // A reply (port read, serial ROM read) can be read twice, then it is gone. false when there is
  // none, or when the reply was spoiled.
  bool ReadReply(Packet* reply);
  void SpoilReply() { reply_.spoiled = true; }

  // The pending frame request, taken by the frame read it belongs to. A prepare drops it.
  std::optional<SimClock::time_point> TakeFrameRequest();

  const SensorRegisters& Registers() const { return registers_; }
  uint8_t Port(int port) const { return ports_[port]; }
  SerialRom& Rom() { return rom_; }
  const SerialRom& Rom() const { return rom_; }
  uint32_t FrameSamples() const { return frameSamples_; }
  bool SixteenBitSamples() const { return ports_[kPortSampleWidth] & 1; }
  bool TriggerMode() const { return ports_[kPortTrigger] & 1; }
  bool HalfClock() const { return ports_[kPortClock] == kHalfClock; }

 private:
  void WritePort(uint8_t port, uint8_t value);
  void SetReply(uint8_t value);

  struct Reply {
    Packet data{};
    int readsLeft = 0;
    bool spoiled = false;
  };

  SensorRegisters registers_;
  std::array<uint8_t, kPortCount> ports_{};
  SerialRom rom_;
  Reply reply_;
  uint32_t frameSamples_ = 0;
  std::optional<SimClock::time_point> frameRequest_;
};

}  // namespace tv::camsim
