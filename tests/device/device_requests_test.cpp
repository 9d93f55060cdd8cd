/*
 * Sends single requests through a driver object to simulated cameras and checks the return code,
 * the logged packet bytes and the state left on both sides. The fixture selects slot 0, after
 * which each request goes to the camera behind the selected path. Sensor register reads are
 * answered from a shadow in the driver, while port and serial ROM reads need a reply from the
 * camera. Faults are injected just before the request they should hit, so a test can tell what a
 * failed request leaves behind.
 */
#include <gtest/gtest.h>

#include <string>

#include "driver_probe.h"

namespace devtest {
namespace {

using tv::camsim::CameraAt;
using tv::camsim::Fault;

class DeviceRequests : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(driver.SetDeviceIndex(0), device::kOk); }
  SimulatedCameras cameras{{0, 22}};
  LibProbe driver;
};

// Slot 5 is selected first so that the reset is visible: afterwards the index is 0 while the path
// still names slot 5. The two disagree until SetDeviceIndex is called again.
TEST_F(DeviceRequests, EnumerationMarksExactlyTheAttachedSlotsAndKeepsNothingOpen) {
  driver.SetDeviceIndex(5);
  driver.EnumerateDevices();
  for (int slot = 0; slot < device::kMaxDevices; ++slot) {
    // The conditional binds more loosely than ||, so this reads as (slot is 0 or 22) ? 1 : 0.
    EXPECT_EQ(driver.m_bPresent[slot], slot == 0 || slot == 22 ? 1 : 0) << "slot " << slot;
  }
  EXPECT_EQ(driver.GetDeviceIndex(), 0);
  EXPECT_STREQ(driver.m_szPath, "\\\\.\\Tvro518QXRQT-5");  // enumeration leaves the path
  EXPECT_TRUE(driver.IsDevicePresent(22));
  EXPECT_FALSE(driver.IsDevicePresent(23));
  EXPECT_FALSE(driver.IsDevicePresent(32));
  EXPECT_FALSE(driver.IsDevicePresent(-1));
  EXPECT_EQ(driver.GetMaxDevices(), 32);
  EXPECT_EQ(CameraAt(0).OpenHandles(), 0);
  // Presence is found without sending a packet, so enumerating does not disturb a camera's command
  // log.
  EXPECT_TRUE(CameraAt(0).Commands().empty());
}

TEST_F(DeviceRequests, SlotTwentyTwoIsTheDeviceNamedN) {
  ASSERT_EQ(driver.SetDeviceIndex(22), device::kOk);
  EXPECT_STREQ(driver.m_szPath, "\\\\.\\Tvro518QXRQT-N");
  EXPECT_EQ(driver.GetDeviceIndex(), 22);
  // The write shows that the new path is the one being opened: camera 22 gets the value and camera
  // 0 sees nothing.
  ASSERT_EQ(driver.WritePort(7, 0x5A), 1);
  EXPECT_EQ(CameraAt(22).Port(7), 0x5A);
  EXPECT_TRUE(CameraAt(0).Commands().empty());

  // Selecting a slot does not need a camera there; slot 23 is empty and still accepted.
  ASSERT_EQ(driver.SetDeviceIndex(23), device::kOk);
  EXPECT_STREQ(driver.m_szPath, "\\\\.\\Tvro518QXRQT-M");
}

// 32 is the first index past the table. A refusal must leave path and index as a pair, here both
// still at slot 0.
TEST_F(DeviceRequests, SlotOutsideTheTableIsRefusedAndChangesNothing) {
  for (int index : {32, -1, 1000}) {
    EXPECT_EQ(driver.SetDeviceIndex(index), device::kBadDeviceIndex) << index;
    EXPECT_STREQ(driver.m_szPath, "\\\\.\\Tvro518QXRQT-0");
    EXPECT_EQ(driver.GetDeviceIndex(), 0);
  }
}

// The value given, the bytes sent and the value stored are kept apart because they differ once a
// value is wider than its register.
struct RegisterCase {
  int address;
  int value;
  Packet wire;
  int stored;  // what the camera decodes from the word
};

class RegisterWire : public DeviceRequests, public ::testing::WithParamInterface<RegisterCase> {};

TEST_P(RegisterWire, SendsTheBankFormatAndShadowsTheWholeValue) {
  const RegisterCase& c = GetParam();
  ASSERT_EQ(driver.WriteSensorRegister(c.address, c.value), 1);
  const auto sent = CameraAt(0).Commands();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0], c.wire);
  // The driver reduces the address in the same way: 0x10000 + 35 becomes 35, so the result is
  // looked up there.
  const int address = c.address & 0xFFFF;
  EXPECT_EQ(CameraAt(0).Register(address), static_cast<uint32_t>(c.stored));
  // No case writes -12345, so a read that left the variable alone would be noticed.
  int shadow = -12345;
  ASSERT_EQ(driver.ReadSensorRegister(address, &shadow), 1);
  EXPECT_EQ(shadow, c.value);
}

// The word is (data << 10) + address, sent low byte first: 63 at address 35 gives 0xFC00 + 0x23 =
// 0xFC23, hence 0x23, 0xFC, 0, 0. The second packet byte equals ten address bits plus the data
// bits of the bank: 16 for 6 bits, 26 for 16 and 32 for 22.
INSTANTIATE_TEST_SUITE_P(
    Banks, RegisterWire,
    ::testing::Values(RegisterCase{35, 63, Wire({0x04, 16, 0x23, 0xFC, 0x00, 0x00}), 63},
                      RegisterCase{384, 114689, Wire({0x04, 32, 0x80, 0x05, 0x00, 0x07}), 114689},
                      // word (0xABCD << 10) + 300 = 0x02AF352C
                      RegisterCase{300, 0xABCD, Wire({0x04, 26, 0x2C, 0x35, 0xAF, 0x02}), 0xABCD},
                      // wider than the bank: masked on the wire, whole in the shadow
                      RegisterCase{35, 0x1FF, Wire({0x04, 16, 0x23, 0xFC, 0x00, 0x00}), 63},
                      RegisterCase{300, 0x12345, Wire({0x04, 26, 0x2C, 0x15, 0x8D, 0x00}), 0x2345},
                      RegisterCase{1023, -1, Wire({0x04, 32, 0xFF, 0xFF, 0xFF, 0xFF}), 0x3FFFFF},
                      // the address travels as an unsigned 16-bit number
                      RegisterCase{0x10000 + 35, 63, Wire({0x04, 16, 0x23, 0xFC, 0x00, 0x00}),
                                   63}));

// 192, 200 and 255 fall between banks, 1024 no longer fits ten address bits, and -1 becomes 65535
// as an unsigned 16-bit number. Reads are refused too and leave the caller's variable at 77.
TEST_F(DeviceRequests, RegistersOutsideTheBanksSendNothing) {
  for (int address : {192, 200, 255, 1024, -1}) {
    EXPECT_EQ(driver.WriteSensorRegister(address, 1), 0) << address;
    int value = 77;
    EXPECT_EQ(driver.ReadSensorRegister(address, &value), 0) << address;
    EXPECT_EQ(value, 77);
  }
  EXPECT_TRUE(CameraAt(0).Commands().empty());
}

// The shadow may change only after the packet was accepted; otherwise it would report 9 while the
// camera still holds 5.
TEST_F(DeviceRequests, RefusedRegisterWriteLeavesTheShadow) {
  ASSERT_EQ(driver.WriteSensorRegister(40, 5), 1);
  CameraAt(0).InjectFault(Fault::kRefuseCommand);
  EXPECT_EQ(driver.WriteSensorRegister(40, 9), 0);
  int value = 0;
  ASSERT_EQ(driver.ReadSensorRegister(40, &value), 1);
  EXPECT_EQ(value, 5);
}

TEST_F(DeviceRequests, SerialRomReadAddsTheBaseAndTakesTheReply) {
  CameraAt(0).SetSromByte(0x1823, 0xA7);
  uint8_t value = 0;
  // Just the low byte of the offset counts: 0x123 gives 0x23, and 0x1800 + 0x23 = 0x1823, sent
  // high byte first.
  ASSERT_EQ(driver.ReadSromByte(0x123, &value), 1);
  EXPECT_EQ(value, 0xA7);
  const auto sent = CameraAt(0).Commands();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0], Wire({0x41, 0x51, 0x02, 0x01, 0x18, 0x23}));
  EXPECT_EQ(CameraAt(0).OpenHandles(), 0);
}

// ReadSromAddress takes the full address, so 0x17FF is the last one below the base 0x1800.
TEST_F(DeviceRequests, SerialRomReadBelowTheBaseIsRefusedWithoutARequest) {
  uint8_t value = 0x3C;
  EXPECT_EQ(driver.ReadSromAddress(0x17FF, &value), 0);
  EXPECT_EQ(value, 0x3C);
  EXPECT_TRUE(CameraAt(0).Commands().empty());
}

TEST_F(DeviceRequests, SerialRomReadIsDecidedByTheReplyNotByTheWrite) {
  // The refused packet leaves no reply to read.
  CameraAt(0).InjectFault(Fault::kRefuseCommand);
  uint8_t value = 0x3C;
  EXPECT_EQ(driver.ReadSromAddress(0x1900, &value), 0);
  // The result keeps its old value on failure, unlike ReadPort, which sets it to zero.
  EXPECT_EQ(value, 0x3C);
}

TEST_F(DeviceRequests, SerialRomWriteUsesTheLowBytes) {
  // 0x1A5 is cut to 0xA5 and lands at 0x18A5; the data 0x2C7 is cut to 0xC7.
  ASSERT_EQ(driver.WriteSromByte(0x1A5, 0x2C7), 1);
  const auto sent = CameraAt(0).Commands();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0], Wire({0x40, 0x51, 0x03, 0x18, 0xA5, 0xC7}));
  EXPECT_EQ(CameraAt(0).SromByte(0x18A5), 0xC7);

  CameraAt(0).InjectFault(Fault::kRefuseCommand);
  EXPECT_EQ(driver.WriteSromByte(1, 2), 0);
}

TEST_F(DeviceRequests, PortWriteAndReadRoundTrip) {
  ASSERT_EQ(driver.WritePort(7, 0x1AB), 1);
  uint8_t value = 0;
  ASSERT_EQ(driver.ReadPort(7, &value), 1);
  EXPECT_EQ(value, 0xAB);
  const auto sent = CameraAt(0).Commands();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0], Wire({0x25, 7, 0xAB}));
  EXPECT_EQ(sent[1], Wire({0x26, 7}));
}

// A port read can fail at its reply or already at its command, and both clear the result. Zero is
// also a valid port value, so a caller has to look at the return code.
TEST_F(DeviceRequests, FailedPortReplyGivesZeroAndValueZero) {
  ASSERT_EQ(driver.WritePort(7, 0x42), 1);
  CameraAt(0).InjectFault(Fault::kFailPortRead);
  uint8_t value = 0x99;
  EXPECT_EQ(driver.ReadPort(7, &value), 0);
  EXPECT_EQ(value, 0);

  CameraAt(0).InjectFault(Fault::kRefuseCommand);
  // Set again because the previous read has already cleared it.
  value = 0x99;
  EXPECT_EQ(driver.ReadPort(7, &value), 0);
  EXPECT_EQ(value, 0);
}

TEST_F(DeviceRequests, EveryExchangeFailsWithoutAnOpenableDevice) {
  // The first pass has no slot selected at all, the second has a path that leads to no camera.
  for (bool selected : {false, true}) {
    LibProbe idle;
    if (selected) {
      ASSERT_EQ(idle.SetDeviceIndex(3), device::kOk);  // no camera on slot 3
    }
    uint8_t byte = 0x11;
    int value = 0;
    EXPECT_EQ(idle.WritePort(7, 1), 0);
    EXPECT_EQ(idle.ReadPort(7, &byte), 0);
    EXPECT_EQ(byte, 0);
    byte = 0x11;
    EXPECT_EQ(idle.ReadSromByte(0, &byte), 0);
    EXPECT_EQ(byte, 0x11);
    EXPECT_EQ(idle.WriteSromByte(0, 1), 0);
    EXPECT_EQ(idle.WriteSensorRegister(40, 1), 0);
    // This still succeeds because the shadow answers it without a device.
    EXPECT_EQ(idle.ReadSensorRegister(40, &value), 1);
    EXPECT_EQ(value, 0);  // the failed write left the shadow
    EXPECT_EQ(idle.SendPrepare(), 0);
  }
  CameraAt(0).InjectFault(Fault::kRefuseOpen);
  EXPECT_EQ(driver.WritePort(7, 1), 0);
}

TEST_F(DeviceRequests, NullResultPointersAreRefusedWithoutARequest) {
  EXPECT_EQ(driver.ReadPort(7, nullptr), 0);
  EXPECT_EQ(driver.ReadSromAddress(0x1800, nullptr), 0);
  EXPECT_EQ(driver.ReadSensorRegister(40, nullptr), 0);
  EXPECT_TRUE(CameraAt(0).Commands().empty());
}

// 1000 x 3 = 3000 samples are rounded up to 3 * 1024 = 3072 = 0x0C00, which travels low byte first
// as 0x00, 0x0C, 0x00, 0x00. A sample width of 5 goes out as 1, while the driver keeps the 5.
TEST_F(DeviceRequests, PrepareFrameSizeAndSampleWidthPackets) {
  EXPECT_EQ(driver.SendPrepare(), 1);
  ASSERT_EQ(driver.AllocateFrameBuffers(1000, 0, 1000, 3, 0, 3, 2), device::kOk);  // 3072 samples
  EXPECT_EQ(driver.SetFrameSize(), 1);
  EXPECT_EQ(driver.SetSampleWidth(5), 1);
  EXPECT_EQ(driver.m_bSixteenBit, 5);
  EXPECT_EQ(driver.SetSampleWidth(0), 1);
  const auto sent = CameraAt(0).Commands();
  ASSERT_EQ(sent.size(), 5u);
  EXPECT_EQ(sent[0], Wire({0x01}));
  EXPECT_EQ(sent[1], Wire({0x09, 0x00, 0x0C, 0x00, 0x00}));  // sent by the allocation
  EXPECT_EQ(sent[2], sent[1]);
  EXPECT_EQ(sent[3], Wire({0x0A, 1}));
  EXPECT_EQ(sent[4], Wire({0x0A, 0}));
  EXPECT_EQ(CameraAt(0).FrameSamples(), 3072u);
}

TEST_F(DeviceRequests, TriggerWaitReachesTheDriverAndIsKept) {
  driver.SetTriggerWait(2500);
  EXPECT_EQ(driver.m_nTriggerWaitMs, 2500);
  EXPECT_EQ(CameraAt(0).TriggerWaitMs(), 2500u);
  EXPECT_EQ(CameraAt(0).OpenHandles(), 0);
}

// A failed open leaves the handle null, and closing a null handle returns 0. A successful close
// sets the handle to null, so closing twice ends in that same case.
TEST(DeviceHandles, OpenAndCloseReportWhatHappened) {
  ConfigureSimulator({0});
  tv::DeviceHandle h = nullptr;
  EXPECT_EQ(CKLVSdkLib::OpenDevice(&h, nullptr), 0);
  EXPECT_EQ(CKLVSdkLib::OpenDevice(&h, "\\\\.\\Tvro518QXRQT-1"), 0);
  EXPECT_EQ(h, nullptr);
  EXPECT_EQ(CKLVSdkLib::CloseDevice(&h), 0);
  ASSERT_EQ(CKLVSdkLib::OpenDevice(&h, "\\\\.\\Tvro518QXRQT-0"), 1);
  EXPECT_NE(h, nullptr);
  EXPECT_EQ(CameraAt(0).OpenHandles(), 1);
  EXPECT_EQ(CKLVSdkLib::CloseDevice(&h), 1);
  EXPECT_EQ(h, nullptr);
  EXPECT_EQ(CameraAt(0).OpenHandles(), 0);
}

TEST(DeviceVariant, RecordsKnownCodesAndOneOtherwise) {
  LibProbe driver;
  const std::pair<int, int> cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 1}, {-1, 1}};
  for (auto [given, recorded] : cases) {
    // 9 is in no expected result, so a value left over from the previous case cannot pass.
    driver.m_nVariant = 9;
    // The return is 1 for unknown codes as well, so it does not tell the caller that 3 or -1 was
    // recorded as 1.
    EXPECT_EQ(driver.SetVariant(given), 1);
    EXPECT_EQ(driver.m_nVariant, recorded) << given;
  }
}

}  // namespace
}  // namespace devtest
