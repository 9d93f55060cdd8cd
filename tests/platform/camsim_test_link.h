#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "platform/camsim/camsim_control.h"
#include "platform/device/device_namespace.h"
#include "platform/device/device_object.h"

namespace camsim_test {

using tv::camsim::Packet;

inline Packet MakePacket(std::initializer_list<uint8_t> bytes) {
  Packet packet{};
  std::copy(bytes.begin(), bytes.end(), packet.begin());
  return packet;
}

// A sensor register write as the driver builds it: word = (data << 10) + address.
inline Packet SensorWrite(int address, uint32_t data) {
  const int bits = address < 192 ? 16 : address < 384 ? 26 : 32;
  const uint32_t word = (data << 10) + static_cast<uint32_t>(address);
  return MakePacket({0x04, uint8_t(bits), uint8_t(word), uint8_t(word >> 8), uint8_t(word >> 16),
                     uint8_t(word >> 24)});
}

inline Packet FrameSize(uint32_t samples) {
  return MakePacket({0x09, uint8_t(samples), uint8_t(samples >> 8), uint8_t(samples >> 16),
                     uint8_t(samples >> 24)});
}

inline Packet PortWrite(uint8_t port, uint8_t value) { return MakePacket({0x25, port, value}); }

// One open handle on a simulated camera, used the way the camera's driver uses it.
class CameraLink {
 public:
  explicit CameraLink(int slot = 0) : handle_(tv::OpenDevice(tv::CameraDeviceName(slot).c_str())) {}
  ~CameraLink() {
    if (handle_) tv::CloseDevice(handle_);
  }
  CameraLink(const CameraLink&) = delete;
  CameraLink& operator=(const CameraLink&) = delete;

  bool IsOpen() const { return handle_ != nullptr; }
  tv::DeviceHandle Handle() const { return handle_; }

  bool Pipe(uint32_t code, uint32_t pipe, void* data, uint32_t size, uint32_t* returned) {
    return tv::DeviceIoControl(handle_, code, &pipe, sizeof pipe, data, size, returned);
  }
  bool Send(Packet packet) {
    uint32_t returned = 0;
    return Pipe(tv::kIoctlPipeInDirect, 0, packet.data(), 64, &returned);
  }
  // Sends every packet; true when all were taken.
  bool SendAll(std::initializer_list<Packet> packets) {
    bool all = true;
    for (const Packet& p : packets) all = Send(p) && all;
    return all;
  }
  bool ReadReply(Packet* reply) {
    uint32_t returned = 0;
    return Pipe(tv::kIoctlPipeOutDirect, 1, reply->data(), 64, &returned) && returned == 64;
  }
  // A question (port or serial ROM read) and its reply, read twice as the driver does; the second
  // read decides. The answer is byte 0.
  bool Ask(Packet question, uint8_t* answer) {
    Packet reply{};
    if (!Send(question)) return false;
    ReadReply(&reply);
    if (!ReadReply(&reply)) return false;
    *answer = reply[0];
    return true;
  }
  // Frame request, then one read of `bytes` from the frame pipe; the moved count in *returned.
  bool RequestFrame(std::vector<uint8_t>* frame, uint32_t bytes, uint32_t* returned) {
    frame->assign(bytes, 0xEE);
    Send(MakePacket({0x02}));
    const uint32_t code = bytes >= 3072000 ? tv::kIoctlPipeLargeInDirect : tv::kIoctlPipeInDirect;
    return Pipe(code, 2, frame->data(), bytes, returned);
  }
  bool SetParameter(uint32_t number, uint32_t value) {
    uint8_t record[44] = {};
    std::memcpy(record, &number, 4);
    std::memcpy(record + 4, &value, 4);
    uint32_t returned = 0;
    return tv::DeviceIoControl(handle_, tv::kIoctlSetParameter, record, sizeof record, nullptr, 0,
                               &returned);
  }

 private:
  tv::DeviceHandle handle_;
};

// Exposure value and global gain in the registers the model driver writes.
inline bool SetExposureAndGain(CameraLink& link, uint32_t exposure, uint32_t gain) {
  return link.SendAll({SensorWrite(158, exposure & 0x3F), SensorWrite(159, (exposure >> 6) & 0x3F),
                       SensorWrite(161, exposure & 0x3F), SensorWrite(162, (exposure >> 6) & 0x3F),
                       SensorWrite(6, gain & 0x3F), SensorWrite(7, (gain >> 6) & 0xF)});
}

// A fixture with a fresh simulator: a camera on slot 0, frames as fast as possible. Configured
// in the constructor so that members of derived fixtures open the fresh camera.
class SimulatorTest : public ::testing::Test {
 protected:
  SimulatorTest() { Reconfigure(tv::camsim::Config{{0}, tv::camsim::Rate::kMax, {}, 0}); }
  void Reconfigure(const tv::camsim::Config& config) { tv::camsim::Configure(config); }
  tv::camsim::CameraControl Camera(int slot = 0) { return tv::camsim::CameraAt(slot); }
};

}  // namespace camsim_test
