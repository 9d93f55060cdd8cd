#pragma once
#include <array>
#include <cstdint>
#include <initializer_list>

// Command codes carried in byte 0 of a command packet. The simulated camera keeps its own list
// (platform/camsim/firmware.h) on purpose: the two ends of the wire are written apart, so a wrong
// code sent from here does nothing there and the tests that expect its effect fail.
enum : uint8_t {
  CMD_PREPARE = 0x01,
  CMD_FRAME_REQUEST = 0x02,
  CMD_SENSOR_WRITE = 0x04,
  CMD_SET_FRAME_SIZE = 0x09,
  CMD_SET_SAMPLE_WIDTH = 0x0A,
  CMD_PORT_WRITE = 0x25,
  CMD_PORT_READ = 0x26,
  CMD_SROM_WRITE = 0x40,
  CMD_SROM_READ = 0x41,
};

// One packet of the command pipe: always 64 bytes, byte 0 the command, then the command's own
// bytes; everything else stays 0. Replies on the reply pipe have the same size.
namespace device {

class CommandPacket {
 public:
  static constexpr uint32_t kSize = 64;

  CommandPacket(uint8_t command, std::initializer_list<uint8_t> arguments) {
    bytes_[0] = command;
    uint32_t at = 1;
    for (uint8_t b : arguments) bytes_[at++] = b;
  }

  // A command followed by a 32-bit value, least significant byte first.
  static CommandPacket WithWord(uint8_t command, std::initializer_list<uint8_t> prefix,
                                uint32_t word) {
    CommandPacket packet(command, prefix);
    const uint32_t at = 1 + static_cast<uint32_t>(prefix.size());
    for (uint32_t i = 0; i < 4; ++i) packet.bytes_[at + i] = static_cast<uint8_t>(word >> (8 * i));
    return packet;
  }

  // The driver takes the packet as the request's output buffer, hence not const.
  uint8_t* Data() { return bytes_.data(); }
  const uint8_t* Data() const { return bytes_.data(); }

 private:
  std::array<uint8_t, kSize> bytes_{};
};

}  // namespace device
