#include "platform/camsim/firmware.h"

namespace tv::camsim {
namespace {

constexpr int kVariantAddress = 0x1EB0;
constexpr uint8_t kErased = 0xFF;
// The serial ROM sits on the controller's own serial bus at this device address; the byte after
// it counts the bytes that follow (write: address high, address low, data; read: two address
// bytes, then one byte to read).
constexpr uint8_t kRomBusAddress = 0x51;
constexpr uint8_t kRomWriteCount = 3;
constexpr uint8_t kRomReadAddressBytes = 2;
constexpr uint8_t kRomReadCount = 1;
constexpr uint32_t kPowerOnFrameSamples = kSensorWidth * kSensorHeight;

}  // namespace

SerialRom::SerialRom() {
  bytes_.fill(kErased);
  bytes_[kVariantAddress] = 1;
}

void Firmware::PowerOn() {
  registers_.Clear();
  ports_.fill(0);
  reply_ = {};
  frameSamples_ = kPowerOnFrameSamples;
  frameRequest_.reset();
}

void Firmware::Execute(const Packet& p, SimClock::time_point now) {
  switch (p[0]) {
    case kCmdPrepare:
      frameRequest_.reset();
      break;
    case kCmdFrameRequest:
      frameRequest_ = now;
      break;
    case kCmdSensorWrite:
      registers_.Write(p[1], LittleEndian32(&p[2]));
      break;
    case kCmdSetFrameSize:
      frameSamples_ = LittleEndian32(&p[1]);
      break;
    case kCmdPortWrite:
      WritePort(p[1], p[2]);
      break;
    case kCmdPortRead:
      SetReply(ports_[p[1]]);
      break;
    case kCmdSromWrite:
      if (p[1] == kRomBusAddress && p[2] == kRomWriteCount) rom_.Write(p[3] << 8 | p[4], p[5]);
      break;
    case kCmdSromRead:
      if (p[1] == kRomBusAddress && p[2] == kRomReadAddressBytes && p[3] == kRomReadCount)
        SetReply(rom_.Read(p[4] << 8 | p[5]));
      break;
    default:
      // The sample-width command and unknown codes change nothing the camera shows: the sample
      // width follows port 14.
      break;
  }
}

void Firmware::WritePort(uint8_t port, uint8_t value) {
  ports_[port] = value;
  // Holding the sensor in reset clears its registers; the start-up table then reloads them.
  if (port == kPortSensorReset && value != 0) registers_.Clear();
}

void Firmware::SetReply(uint8_t value) {
  reply_ = {};
  reply_.data[0] = value;
  reply_.readsLeft = 2;
}

bool Firmware::ReadReply(Packet* reply) {
  if (reply_.readsLeft == 0) return false;
  --reply_.readsLeft;
  if (reply_.spoiled) return false;
  *reply = reply_.data;
  return true;
}

std::optional<SimClock::time_point> Firmware::TakeFrameRequest() {
  auto request = frameRequest_;
  frameRequest_.reset();
  return request;
}

}  // namespace tv::camsim
