/*
 * Sends command packets to a simulated camera and checks what they leave in its registers, ports,
 * serial ROM, reply and packet log. Commands go in through link, the driver-side handle, and
 * results are read through Camera(), which looks at the same camera from inside. The first byte of
 * a packet is the command: 0x04 writes a sensor register, 0x26 asks for a port, 0x40 and 0x41
 * write and read the serial ROM. A question has to be sent before its reply can be read. The last
 * tests call DeviceIoControl directly to choose buffer sizes, pipe numbers and codes themselves.
 */
#include <gtest/gtest.h>

#include "camsim_test_link.h"

namespace camsim_test {
namespace {

using tv::camsim::CameraControl;

class CommandTest : public SimulatorTest {
 protected:
  // GoogleTest builds a new fixture for each test, so tests do not share this handle.
  CameraLink link;
};

struct RegisterCase {
  Packet packet;
  int address;
  uint32_t value;
};

TEST_F(CommandTest, SensorWordIsDecodedPerBank) {
  // The word is sent low byte first, with the address in its low 10 bits and the data above them:
  // 63 << 10 | 35 = 0xFC23. The valid-bit count includes the address, so 16 leaves 6 data bits and
  // 32 leaves 22.
  const RegisterCase cases[] = {
      // 6 data bits: register 35 = 63 arrives as the word 0xFC23 with 16 valid bits
      {MakePacket({0x04, 16, 0x23, 0xFC, 0x00, 0x00}), 35, 63},
      // 22 data bits: register 384 = 0x01C001 arrives as the word 0x07000580 with 32 valid bits
      {MakePacket({0x04, 32, 0x80, 0x05, 0x00, 0x07}), 384, 0x01C001},
      // 16 data bits: register 300 = 0xBEEF
      {SensorWrite(300, 0xBEEF), 300, 0xBEEF},
      {SensorWrite(191, 0x2A), 191, 0x2A},
      {SensorWrite(1023, 0x3FFFFF), 1023, 0x3FFFFF},
  };
  for (const RegisterCase& c : cases) {
    ASSERT_TRUE(link.Send(c.packet));
    EXPECT_EQ(Camera().Register(c.address), c.value) << "register " << c.address;
  }
}

TEST_F(CommandTest, SensorTakesOnlyTheDataBitsOfBankAndWord) {
  // A 6-bit register keeps only its 6 bits even when the word carries more.
  ASSERT_TRUE(link.Send(MakePacket({0x04, 32, 0x05, 0xFC, 0xFF, 0xFF})));
  EXPECT_EQ(Camera().Register(5), 0x3Fu);
  // A 22-bit register sent with 16 valid bits receives 6 data bits only.
  const uint32_t word = (0x3FFFFFu << 10) + 400;
  // The word is 0xFFFFFD90; its low 16 bits are 0xFD90, and 0xFD90 >> 10 = 0x3F.
  ASSERT_TRUE(link.Send(MakePacket(
      {0x04, 16, uint8_t(word), uint8_t(word >> 8), uint8_t(word >> 16), uint8_t(word >> 24)})));
  EXPECT_EQ(Camera().Register(400), 0x3Fu);
}

TEST_F(CommandTest, AddressesWithoutRegisterAreIgnored) {
  const uint32_t word = (0x3Fu << 10) + 200;
  ASSERT_TRUE(link.Send(MakePacket({0x04, 16, uint8_t(word), uint8_t(word >> 8), 0, 0})));
  // The whole gap from 192 to 255 is scanned, so a write that landed on a neighbour of 200 would
  // show too.
  for (int address = 192; address < 256; ++address) EXPECT_EQ(Camera().Register(address), 0u);
}

TEST_F(CommandTest, SensorResetClearsTheRegisters) {
  ASSERT_TRUE(link.SendAll({SensorWrite(35, 63), SensorWrite(700, 1234)}));
  // Port 6 going to 17 and back to 0 resets the sensor. Both registers were given non-zero values
  // first, so the zeros below come from the reset.
  ASSERT_TRUE(link.SendAll({PortWrite(6, 17), PortWrite(6, 0)}));
  EXPECT_EQ(Camera().Register(35), 0u);
  EXPECT_EQ(Camera().Register(700), 0u);
  EXPECT_EQ(Camera().Port(6), 0);
}

TEST_F(CommandTest, PortWriteAndReadWithReplyReadableTwice) {
  ASSERT_TRUE(link.Send(PortWrite(7, 0xA5)));
  EXPECT_EQ(Camera().Port(7), 0xA5);

  ASSERT_TRUE(link.Send(MakePacket({0x26, 7})));
  Packet first{}, second{}, third{};
  ASSERT_TRUE(link.ReadReply(&first));
  ASSERT_TRUE(link.ReadReply(&second));
  EXPECT_EQ(second[0], 0xA5);
  EXPECT_EQ(first, second);
  EXPECT_TRUE(std::all_of(second.begin() + 1, second.end(), [](uint8_t b) { return b == 0; }));
  EXPECT_FALSE(link.ReadReply(&third)) << "a reply is gone after two reads";
}

TEST_F(CommandTest, ReplyWithoutAQuestionFails) {
  Packet reply{};
  EXPECT_FALSE(link.ReadReply(&reply));
}

TEST_F(CommandTest, OtherCommandsLeaveTheReplyInPlace) {
  // The transfer thread's frame requests go over the same pipe between a question and its reply.
  ASSERT_TRUE(link.SendAll(
      {PortWrite(15, 3), MakePacket({0x26, 15}), MakePacket({0x02}), SensorWrite(1, 8)}));
  Packet reply{};
  // One question serves two reads, and both must survive the commands sent after it.
  ASSERT_TRUE(link.ReadReply(&reply));
  ASSERT_TRUE(link.ReadReply(&reply));
  EXPECT_EQ(reply[0], 3);
}

TEST_F(CommandTest, SerialRomWriteAndRead) {
  // The ROM address goes high byte first, 0x18 0x23 for 0x1823, unlike the sensor word; the value
  // to store comes last.
  ASSERT_TRUE(link.Send(MakePacket({0x40, 0x51, 0x03, 0x18, 0x23, 0x5C})));
  EXPECT_EQ(Camera().SromByte(0x1823), 0x5C);
  uint8_t value = 0;
  ASSERT_TRUE(link.Ask(MakePacket({0x41, 0x51, 0x02, 0x01, 0x18, 0x23}), &value));
  EXPECT_EQ(value, 0x5C);
}

TEST_F(CommandTest, SerialRomVariantByteDefaultsToOneAndCanBeSet) {
  const Packet readVariant = MakePacket({0x41, 0x51, 0x02, 0x01, 0x1E, 0xB0});
  uint8_t value = 0;
  ASSERT_TRUE(link.Ask(readVariant, &value));
  EXPECT_EQ(value, 1);
  // Set from inside instead of with a 0x40 packet; the question sent over link must see it all the
  // same.
  Camera().SetSromByte(0x1EB0, 2);
  ASSERT_TRUE(link.Ask(readVariant, &value));
  EXPECT_EQ(value, 2);
}

TEST_F(CommandTest, SerialRomPacketsForAnotherBusDeviceAreIgnored) {
  ASSERT_TRUE(link.Send(MakePacket({0x40, 0x50, 0x03, 0x18, 0x10, 0x77})));
  // 0xFF is what this ROM byte holds before a write; 0x77 was addressed to bus device 0x50, not
  // 0x51, and must not land here.
  EXPECT_EQ(Camera().SromByte(0x1810), 0xFF);
  ASSERT_TRUE(link.Send(MakePacket({0x41, 0x50, 0x02, 0x01, 0x18, 0x10})));
  Packet reply{};
  EXPECT_FALSE(link.ReadReply(&reply));
}

TEST_F(CommandTest, FrameSizeSampleWidthAndTriggerPortsAreKept) {
  ASSERT_TRUE(link.SendAll(
      {FrameSize(1920000), MakePacket({0x0A, 1}), PortWrite(14, 1), PortWrite(11, 1)}));
  // Taken once and still expected to see the port write sent later, so it reads the live camera
  // and is no snapshot.
  CameraControl camera = Camera();
  EXPECT_EQ(camera.FrameSamples(), 1920000u);
  EXPECT_TRUE(camera.SixteenBitSamples());
  EXPECT_TRUE(camera.TriggerMode());
  // The sample-width command always carries 1 from the driver; port 14 alone decides.
  ASSERT_TRUE(link.Send(PortWrite(14, 0)));
  EXPECT_FALSE(camera.SixteenBitSamples());
}

TEST_F(CommandTest, LogHoldsTheAcceptedPacketsByteForByte) {
  const Packet a = SensorWrite(35, 63), b = PortWrite(7, 1), c = FrameSize(3072);
  ASSERT_TRUE(link.SendAll({a, b, c}));
  // Opening the handle must not log a packet either, since the log has to equal exactly these
  // three.
  EXPECT_EQ(Camera().Commands(), (std::vector<Packet>{a, b, c}));
  Camera().ClearCommands();
  EXPECT_TRUE(Camera().Commands().empty());
}

TEST_F(CommandTest, LogKeepsTheNewest65536PacketsOldestFirst) {
  constexpr uint32_t kLimit = 65536, kMore = 10;
  // Frame-size packets numbered by their sample count.
  for (uint32_t i = 0; i < kLimit + kMore; ++i) ASSERT_TRUE(link.Send(FrameSize(i)));
  // Packets 0 to 65545 were sent, so the first 10 are gone: log[0] is number 10 and log[65535] is
  // number 65545.
  std::vector<Packet> log = Camera().Commands();
  ASSERT_EQ(log.size(), kLimit);
  for (uint32_t k = 0; k < kLimit; ++k) ASSERT_EQ(log[k], FrameSize(kMore + k)) << k;
  // After a clear the log fills from the start again.
  Camera().ClearCommands();
  ASSERT_TRUE(link.SendAll({FrameSize(1), FrameSize(2)}));
  EXPECT_EQ(Camera().Commands(), (std::vector<Packet>{FrameSize(1), FrameSize(2)}));
}

TEST_F(CommandTest, ParameterOneSetsTheTriggerWait) {
  EXPECT_EQ(Camera().TriggerWaitMs(), 3000u);
  EXPECT_TRUE(link.SetParameter(1, 250));
  EXPECT_EQ(Camera().TriggerWaitMs(), 250u);
  EXPECT_FALSE(link.SetParameter(2, 5)) << "the driver knows parameter 1 only";
  // The record names parameter 1 and value 9 but is only 8 bytes long, so the call must fail and
  // leave 250 in place.
  uint8_t shortRecord[8] = {1, 0, 0, 0, 9, 0, 0, 0};
  uint32_t returned = 0;
  EXPECT_FALSE(tv::DeviceIoControl(link.Handle(), tv::kIoctlSetParameter, shortRecord,
                                   sizeof shortRecord, nullptr, 0, &returned));
  EXPECT_EQ(Camera().TriggerWaitMs(), 250u);
}

TEST_F(CommandTest, MalformedPipeRequestsFail) {
  Packet packet = PortWrite(7, 9);
  // Starts at 99 so that the 0 checked below must have been written by the failed call.
  uint32_t returned = 99;
  const uint32_t pipe0 = 0, pipe5 = 5;
  // a command packet of another size
  EXPECT_FALSE(tv::DeviceIoControl(link.Handle(), tv::kIoctlPipeInDirect, &pipe0, 4, packet.data(),
                                   32, &returned));
  EXPECT_EQ(returned, 0u);
  // no pipe number, or a pipe the camera does not have
  EXPECT_FALSE(tv::DeviceIoControl(link.Handle(), tv::kIoctlPipeInDirect, nullptr, 0, packet.data(),
                                   64, &returned));
  EXPECT_FALSE(tv::DeviceIoControl(link.Handle(), tv::kIoctlPipeInDirect, &pipe5, 4, packet.data(),
                                   64, &returned));
  // an unknown request code
  EXPECT_FALSE(
      tv::DeviceIoControl(link.Handle(), 0x222000, &pipe0, 4, packet.data(), 64, &returned));
  // The packet would set port 7 to 9, so a zero port and an empty log show that none of the
  // refused requests got through.
  EXPECT_EQ(Camera().Port(7), 0);
  EXPECT_TRUE(Camera().Commands().empty());
}

TEST_F(CommandTest, EitherCodeOfAPairMovesDataInThePipeDirection) {
  uint32_t returned = 0;
  const uint32_t pipe0 = 0;
  Packet packet = PortWrite(7, 0x11);
  ASSERT_TRUE(tv::DeviceIoControl(link.Handle(), tv::kIoctlPipeOutDirect, &pipe0, 4, packet.data(),
                                  64, &returned));
  EXPECT_EQ(Camera().Port(7), 0x11);
  // The value has to differ from the first one, or the check would pass on what the first code
  // left in the port.
  packet = PortWrite(7, 0x22);
  ASSERT_TRUE(tv::DeviceIoControl(link.Handle(), tv::kIoctlPipeLargeOutDirect, &pipe0, 4,
                                  packet.data(), 64, &returned));
  EXPECT_EQ(Camera().Port(7), 0x22);
}

}  // namespace
}  // namespace camsim_test
