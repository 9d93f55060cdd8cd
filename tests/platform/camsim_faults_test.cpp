/*
 * Makes a simulated camera fail on purpose and checks what the driver side sees and what state
 * remains. Faults are armed through Camera().InjectFault, for one use unless a count or kAlways is
 * given, and are used up by the calls they hit. The fixture first sets a frame of 2048 one-byte
 * samples, so a good frame read moves 2048 bytes.
 */
#include <gtest/gtest.h>

#include "camsim_test_link.h"

namespace camsim_test {
namespace {

using tv::camsim::Fault;
using tv::camsim::kAlways;

class FaultTest : public SimulatorTest {
 protected:
  FaultTest() {
    // GoogleTest's ASSERT macros return from the function and cannot be used in a constructor,
    // hence EXPECT.
    EXPECT_TRUE(link.SendAll({FrameSize(2048), PortWrite(14, 0)}));
    EXPECT_TRUE(SetExposureAndGain(link, 2, 512));
  }
  // The moved count of one frame read, or -1 when the read failed.
  long ReadCount() {
    uint32_t returned = 0;
    return link.RequestFrame(&frame, 2048, &returned) ? long(returned) : -1;
  }

  CameraLink link;
  std::vector<uint8_t> frame;
};

TEST_F(FaultTest, UnpluggedCameraRefusesOpensAndFailsOpenHandles) {
  Camera().Unplug();
  EXPECT_FALSE(Camera().Plugged());
  EXPECT_FALSE(CameraLink().IsOpen());
  EXPECT_FALSE(link.Send(PortWrite(7, 1)));
  EXPECT_FALSE(link.SetParameter(1, 100));
  EXPECT_EQ(ReadCount(), -1);
}

TEST_F(FaultTest, ReplugGivesAFreshCameraAndKeepsOldHandlesDead) {
  ASSERT_TRUE(link.SendAll(
      {SensorWrite(35, 63), PortWrite(7, 9), MakePacket({0x40, 0x51, 0x03, 0x18, 0x05, 0x42})}));
  Camera().Unplug();
  Camera().Replug();
  EXPECT_TRUE(Camera().Plugged());
  EXPECT_FALSE(link.Send(PortWrite(7, 1))) << "a handle of before the unplug stays dead";

  CameraLink fresh;
  ASSERT_TRUE(fresh.IsOpen());
  // Writes port 8 and leaves port 7 alone, which held 9 before the unplug and must now be 0.
  EXPECT_TRUE(fresh.Send(PortWrite(8, 1)));
  EXPECT_EQ(Camera().Register(35), 0u);
  EXPECT_EQ(Camera().Port(7), 0);
  EXPECT_EQ(Camera().SromByte(0x1805), 0x42) << "the serial ROM keeps its contents";
}

TEST_F(FaultTest, RefusedOpenOnceThenAgain) {
  Camera().InjectFault(Fault::kRefuseOpen);
  EXPECT_FALSE(CameraLink().IsOpen());
  EXPECT_TRUE(CameraLink().IsOpen());
  EXPECT_TRUE(link.Send(PortWrite(7, 1))) << "handles already open are not affected";
}

TEST_F(FaultTest, FrameReadFaultsOnceAndAlways) {
  struct Case {
    Fault fault;
    int times;
    long first, second, third;
  } cases[] = {
      {Fault::kFailFrameRead, 1, -1, 2048, 2048},
      {Fault::kFailFrameRead, 2, -1, -1, 2048},
      {Fault::kFailFrameRead, kAlways, -1, -1, -1},
      {Fault::kShortFrameRead, 1, 1024, 2048, 2048},
      {Fault::kShortFrameRead, kAlways, 1024, 1024, 1024},
  };
  for (const Case& c : cases) {
    // A kAlways fault does not wear off and would reach into the next case.
    Camera().ClearFaults();
    Camera().InjectFault(c.fault, c.times);
    // Initializers in one declaration run from left to right, so the reads happen in this order; a
    // failure armed twice gives -1, -1, 2048.
    const long first = ReadCount(), second = ReadCount(), third = ReadCount();
    EXPECT_EQ(first, c.first) << int(c.fault) << " x" << c.times;
    EXPECT_EQ(second, c.second) << int(c.fault) << " x" << c.times;
    EXPECT_EQ(third, c.third) << int(c.fault) << " x" << c.times;
  }
}

TEST_F(FaultTest, ShortReadIsNotCountedAsDelivered) {
  Camera().InjectFault(Fault::kShortFrameRead);
  EXPECT_EQ(ReadCount(), 1024);
  // The white level 768 is a 10-bit value, and an 8-bit sample carries 768 >> 2 = 192. Byte 1500
  // below lies between the 1024 bytes moved and the 2048 asked for.
  EXPECT_EQ(frame[0], 768 >> 2) << "the chart's white bar";
  EXPECT_EQ(frame[1500], 0xEE) << "the rest of the buffer is not written";
  EXPECT_EQ(Camera().FramesDelivered(), 0u);
}

TEST_F(FaultTest, FailedPortReadFailsBothReplyReads) {
  ASSERT_TRUE(link.Send(PortWrite(15, 3)));
  Camera().InjectFault(Fault::kFailPortRead);
  uint8_t value = 0;
  // A single armed fault spoils the whole answer; the next question works again.
  EXPECT_FALSE(link.Ask(MakePacket({0x26, 15}), &value));
  EXPECT_TRUE(link.Ask(MakePacket({0x26, 15}), &value));
  EXPECT_EQ(value, 3);
}

TEST_F(FaultTest, RefusedCommandIsNeitherExecutedNorLogged) {
  // The fixture's setup packets are in the log and must go, or the check for an empty log would
  // fail.
  Camera().ClearCommands();
  Camera().InjectFault(Fault::kRefuseCommand);
  EXPECT_FALSE(link.Send(PortWrite(7, 5)));
  EXPECT_EQ(Camera().Port(7), 0);
  EXPECT_TRUE(Camera().Commands().empty());
  EXPECT_TRUE(link.Send(PortWrite(7, 6)));
  EXPECT_EQ(Camera().Port(7), 6);
}

TEST_F(FaultTest, RefusedFrameRequestLeavesTheReadWithoutRequest) {
  // A frame request is itself a command, so this fault hits it and the read finds no frame
  // requested.
  Camera().InjectFault(Fault::kRefuseCommand);
  EXPECT_EQ(ReadCount(), -1);
  EXPECT_EQ(ReadCount(), 2048);
}

}  // namespace
}  // namespace camsim_test
