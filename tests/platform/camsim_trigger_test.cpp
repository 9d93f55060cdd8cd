/*
 * Checks when a frame read on the simulated camera is released, held back or ended while port 11
 * selects trigger mode. Start sets up a fresh simulator and then a handle on it, the tests then
 * set the trigger wait time through parameter 1, and Shot makes the request and the blocking read.
 * Tests that must act during that read do so from a second thread, which they join before they
 * finish.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "camsim_test_link.h"

namespace camsim_test {
namespace {

using tv::camsim::Config;
using tv::camsim::Rate;
using tv::camsim::Scene;

class TriggerTest : public SimulatorTest {
 protected:
  // The simulator is configured before the link opens, so the handle belongs to the new camera.
  // The frame size of 1024 is the byte count that Shot reads. A failed ASSERT here leaves only
  // this helper, not the test that called it.
  void Start(int periodMs = 0, Rate rate = Rate::kMax) {
    Reconfigure(Config{{0}, rate, Scene::Uniform(500), periodMs});
    link = std::make_unique<CameraLink>();
    ASSERT_TRUE(link->SendAll({FrameSize(1024), PortWrite(14, 0), PortWrite(11, 1)}));
    ASSERT_TRUE(SetExposureAndGain(*link, 2, 512));
  }
  bool Shot() {
    uint32_t returned = 0;
    return link->RequestFrame(&frame, 1024, &returned) && returned == 1024;
  }

  std::unique_ptr<CameraLink> link;
  std::vector<uint8_t> frame;
};

TEST_F(TriggerTest, ReadFailsWhenNoTriggerComesWithinTheWaitTime) {
  Start();
  ASSERT_TRUE(link->SetParameter(1, 150));
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(Shot());
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(150))
      << "the read waits the whole trigger wait time";
  EXPECT_EQ(Camera().FramesDelivered(), 0u);
}

TEST_F(TriggerTest, TriggerFiredBeforeTheReadIsKeptForIt) {
  Start();
  ASSERT_TRUE(link->SetParameter(1, 0));
  Camera().FireTrigger();
  Camera().FireTrigger();  // the camera holds one trigger only
  EXPECT_TRUE(Shot());
  // The first shot used up the single kept trigger, and a wait time of 0 gives no time for
  // another.
  EXPECT_FALSE(Shot());
}

TEST_F(TriggerTest, TriggerFiredWhileTheReadWaitsReleasesIt) {
  Start();
  ASSERT_TRUE(link->SetParameter(1, 60000));
  std::thread trigger([] {
    auto camera = tv::camsim::CameraAt(0);
    // Fire until the read has taken a frame, whenever the reader gets to wait.
    while (camera.FramesDelivered() == 0) {
      camera.FireTrigger();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  EXPECT_TRUE(Shot());
  trigger.join();
}

TEST_F(TriggerTest, TriggerOutsideTriggerModeIsIgnored) {
  Start();
  ASSERT_TRUE(link->SendAll({PortWrite(11, 0)}));
  Camera().FireTrigger();
  ASSERT_TRUE(link->SendAll({PortWrite(11, 1)}));
  // With no time to wait, this read could succeed only through a trigger kept from the
  // free-running phase.
  ASSERT_TRUE(link->SetParameter(1, 0));
  EXPECT_FALSE(Shot());
}

TEST_F(TriggerTest, PeriodicTriggerDeliversFramesInTriggerMode) {
  Start(20, Rate::kSensor);
  ASSERT_TRUE(link->SetParameter(1, 10000));
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(Shot()) << "shot " << i;
  // The scene level 500 arrives as 500 / 4 = 125 at the exposure and gain that Start sets.
  EXPECT_EQ(frame[0], 125);
}

TEST_F(TriggerTest, FreeRunningModeNeedsNoTrigger) {
  Start();
  ASSERT_TRUE(link->SendAll({PortWrite(11, 0)}));
  ASSERT_TRUE(link->SetParameter(1, 0));
  EXPECT_TRUE(Shot());
}

TEST_F(TriggerTest, UnplugEndsAWaitingRead) {
  Start();
  ASSERT_TRUE(link->SetParameter(1, 60000));
  std::thread unplug([] {
    auto camera = tv::camsim::CameraAt(0);
    // The pause gives the main thread time to enter its read, whose own limit of 60 seconds is far
    // away.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    camera.Unplug();
  });
  EXPECT_FALSE(Shot());
  unplug.join();
}

// A cancel ends the waiting read at once, as an unplug does, but only on its own handle: the
// handle stays dead for every later request while another handle goes on working.
TEST_F(TriggerTest, CancelEndsAWaitingReadAndEveryLaterRequestOfItsHandle) {
  Start();
  ASSERT_TRUE(link->SetParameter(1, 60000));
  std::thread cancel([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(tv::CancelDeviceIo(link->Handle()));
  });
  EXPECT_FALSE(Shot());
  cancel.join();
  EXPECT_FALSE(link->SendAll({PortWrite(7, 1)}));
  EXPECT_FALSE(link->SetParameter(1, 0));

  CameraLink other;
  ASSERT_TRUE(other.SetParameter(1, 0));
  Camera().FireTrigger();
  uint32_t returned = 0;
  EXPECT_TRUE(other.RequestFrame(&frame, 1024, &returned));
  EXPECT_EQ(returned, 1024u);
  // The cancelled handle still counts as open until link closes it, so it and other make two.
  EXPECT_EQ(Camera().OpenHandles(), 2);
}

TEST_F(TriggerTest, CancellingAnUnknownHandleFails) {
  Start();
  EXPECT_FALSE(tv::CancelDeviceIo(nullptr));
  const tv::DeviceHandle closed = tv::OpenDevice(tv::CameraDeviceName(0).c_str());
  ASSERT_TRUE(tv::CloseDevice(closed));
  EXPECT_FALSE(tv::CancelDeviceIo(closed));
}

}  // namespace
}  // namespace camsim_test
