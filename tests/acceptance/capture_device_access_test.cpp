// Sensor registers, serial ROM, I/O port and mirror flags through the exports reach the camera
// that Tavro_Initialize opened.
#include <gtest/gtest.h>

#include <algorithm>

#include "capture_fixture.h"
#include "platform/camsim/camsim_control.h"

namespace {

using capture_test::OpenCamera;
using tv::camsim::CameraAt;

// The sensor write command for a register of the 6-bit bank: 16 valid bits, the serial word
// (data << 10) + address least significant byte first.
tv::camsim::Packet SensorWrite(int address, uint32_t data) {
  const uint32_t word = (data << 10) + static_cast<uint32_t>(address);
  tv::camsim::Packet packet{};
  packet[0] = 0x04;
  packet[1] = 16;
  for (int i = 0; i < 4; ++i) packet[2 + i] = static_cast<uint8_t>(word >> (8 * i));
  return packet;
}

bool Logged(const tv::camsim::Packet& packet) {
  const auto commands = CameraAt(0).Commands();
  return std::find(commands.begin(), commands.end(), packet) != commands.end();
}

using DeviceAccess = OpenCamera;

TEST_F(DeviceAccess, WriteRegisterSendsTheSerialWord) {
  CameraAt(0).ClearCommands();
  EXPECT_EQ(Tavro_WriteRegister(handle, 35, 63), 1);
  EXPECT_TRUE(Logged(SensorWrite(35, 63)));
  EXPECT_EQ(CameraAt(0).Register(35), 63u);
  int32_t ok = 0;
  EXPECT_EQ(Tavro_ReadRegister(handle, 35, &ok), 63);
  EXPECT_EQ(ok, 1);
  EXPECT_TRUE(Codes().empty());
}

// The address keeps its low 8 bits; the 16-bit export cuts the value, the Ex form passes it
// whole. The sensor takes the bank's 6 data bits, the read answers from the driver's shadow.
TEST_F(DeviceAccess, AddressAndValueWidths) {
  EXPECT_EQ(Tavro_WriteRegister(handle, 0x100 + 40, 0x10007), 1);
  EXPECT_EQ(CameraAt(0).Register(40), 7u);
  EXPECT_EQ(Tavro_ReadRegister(handle, 40, nullptr), 7);

  EXPECT_EQ(Tavro_WriteRegisterEx(handle, 41, 0x1007F), 1);
  EXPECT_EQ(CameraAt(0).Register(41), 0x3Fu);
  int32_t ok = 0;
  EXPECT_EQ(Tavro_ReadRegisterEx(handle, 0x200 + 41, &ok), 0x1007F);
  EXPECT_EQ(ok, 1);
  EXPECT_TRUE(Codes().empty());
}

TEST_F(DeviceAccess, RefusedRegisterAddressesGiveSix) {
  CameraAt(0).ClearCommands();
  int32_t ok = 1;
  EXPECT_EQ(Tavro_ReadRegister(handle, 200, &ok), 0);
  EXPECT_EQ(ok, 0);
  EXPECT_EQ(Tavro_WriteRegister(handle, 200, 1), 0);
  EXPECT_EQ(Tavro_WriteRegisterEx(handle, 255, 1), 0);
  EXPECT_EQ(Codes(), (std::vector<int32_t>{ErrDeviceAccess, ErrDeviceAccess, ErrDeviceAccess}));
  EXPECT_TRUE(CameraAt(0).Commands().empty());
}

TEST_F(DeviceAccess, SerialRomBytesFromAndToTheCamera) {
  CameraAt(0).SetSromByte(0x1812, 0xAB);
  int32_t ok = 0;
  EXPECT_EQ(Tavro_ReadSromID(handle, 0x12, &ok), 0xAB);
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(Tavro_WriteSromID(handle, 0x134, 0x1CD), 1);
  EXPECT_EQ(CameraAt(0).SromByte(0x1834), 0xCD);
  EXPECT_TRUE(Codes().empty());
}

// Serial ROM and port failures are posted only.
TEST_F(DeviceAccess, AnUnpluggedCameraFailsTheSerialRomWithAPostedOne) {
  CameraAt(0).Unplug();
  int32_t ok = 1;
  EXPECT_EQ(Tavro_ReadSromID(handle, 0x12, &ok), 0);
  EXPECT_EQ(ok, 0);
  TvMessage message{};
  ASSERT_EQ(TvPeekMessage(&message, window), 1);
  EXPECT_EQ(message.lParam, ErrNotAvailable);
  EXPECT_EQ(Tavro_GetLastError(handle), 0);
}

TEST_F(DeviceAccess, IoPortIsTheCamerasPortSeven) {
  EXPECT_EQ(Tavro_SetIOPort(handle, 0x15A), 1);
  EXPECT_EQ(CameraAt(0).Port(7), 0x5A);
  uint8_t value = 0;
  EXPECT_EQ(Tavro_GetIOPort(handle, &value, 0, 0), 1);
  EXPECT_EQ(value, 0x5A);
  EXPECT_TRUE(Codes().empty());
}

TEST_F(DeviceAccess, MirrorFlagsAreKeptNormalised) {
  EXPECT_EQ(Tavro_SetMirrorH(handle, 7), 1);
  EXPECT_EQ(Tavro_GetMirrorH(handle), 1);
  EXPECT_EQ(Tavro_SetMirrorV(handle, 1), 1);
  EXPECT_EQ(Tavro_GetMirrorV(handle), 1);
  EXPECT_EQ(Tavro_SetMirrorH(handle, 0), 1);
  EXPECT_EQ(Tavro_GetMirrorH(handle), 0);
  EXPECT_EQ(Tavro_GetMirrorV(handle), 1);
  EXPECT_TRUE(Codes().empty());
}

}  // namespace
