#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <vector>

#include "driver_probe.h"

namespace devtest {
namespace {

using namespace std::chrono_literals;
using tv::camsim::CameraAt;

// How long a wait that must end "at once" may take here: far below the time-outs it replaces,
// generous for loaded and sanitised runs.
constexpr auto kPromptly = 1000ms;

template <class T>
bool ReadySoon(const std::future<T>& result) {
  return result.wait_for(kPromptly) == std::future_status::ready;
}

// Takes frames until WaitFrame reports that the run is over; returns that result.
int ConsumeUntilTheRunEnds(CKLVSdkLib& driver, std::vector<uint8_t>& frame) {
  for (;;) {
    const int waited = driver.WaitFrame();
    if (waited == device::kWaitFrameReady) {
      driver.TakeFrame(frame.data(), frame.size());
    } else if (waited != device::kWaitAgain) {
      return waited;
    }
  }
}

// Full frames as fast as the simulator makes them: the consumer spends most of its time waiting
// for the next one, where a stop used to leave it for the whole frame wait.
TEST(StopDuringWaitFrame, EndsTheConsumersWaitAtOnceEveryTime) {
  SimulatedCameras cameras;
  ModelProbe driver;
  std::vector<uint8_t> frame(driver.FrameCopyBytes());
  for (int round = 0; round < 200; ++round) {
    const uint64_t delivered = CameraAt(0).FramesDelivered();
    ASSERT_EQ(driver.StartTransfer(), device::kOk);
    auto consumer =
        std::async(std::launch::async, [&] { return ConsumeUntilTheRunEnds(driver, frame); });
    // One to three frames into the run, so that the stop meets the consumer at varied points.
    const uint64_t frames = delivered + 1 + round % 3;
    ASSERT_TRUE(WaitUntil([&] { return CameraAt(0).FramesDelivered() >= frames; }));
    ASSERT_EQ(driver.StopTransfer(), device::kOk);
    ASSERT_TRUE(ReadySoon(consumer)) << "round " << round;
    ASSERT_EQ(consumer.get(), device::kWaitIdle) << "round " << round;
  }
}

// Single shots in trigger mode, with a trigger wait far longer than any test may take.
class TriggeredShot : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(driver.SetFrameGeometry(0, 0, 64, 48, 0), 0);
    driver.SetTriggerWait(60000);
    ASSERT_EQ(driver.SetTriggerMode(1), 1);
    CameraAt(0).ClearCommands();
  }
  static std::size_t FrameRequests() {
    return CommandsWithCode(CameraAt(0), CMD_FRAME_REQUEST).size();
  }

  SimulatedCameras cameras;
  ModelProbe driver;
};

TEST_F(TriggeredShot, ACancelEndsAShotWaitingForItsTriggerAtOnce) {
  auto shot = std::async(std::launch::async, [this] { return driver.ShootFrame(); });
  ASSERT_TRUE(WaitUntil([] { return FrameRequests() == 1; }));
  driver.CancelShot();
  ASSERT_TRUE(ReadySoon(shot));
  EXPECT_EQ(shot.get(), device::kShotCancelled);
  EXPECT_EQ(driver.m_hShot, nullptr);
  EXPECT_EQ(CameraAt(0).OpenHandles(), 0);
  EXPECT_EQ(CameraAt(0).FramesDelivered(), 0u);
}

// The shot's wait holds no lock of the driver: the exchanges of another thread go on meanwhile.
TEST_F(TriggeredShot, OtherThreadsExchangeWithTheCameraWhileAShotWaits) {
  auto shot = std::async(std::launch::async, [this] { return driver.ShootFrame(); });
  ASSERT_TRUE(WaitUntil([] { return FrameRequests() == 1; }));
  auto exchanges = std::async(std::launch::async, [this] {
    uint8_t clock = 9;
    return driver.WriteSensorRegister(300, 77) + driver.SetExposure(500) +
           driver.GetClockMode(&clock);
  });
  ASSERT_TRUE(ReadySoon(exchanges));
  EXPECT_EQ(exchanges.get(), 3);
  EXPECT_EQ(CameraAt(0).Register(300), 77u);
  EXPECT_EQ(shot.wait_for(0ms), std::future_status::timeout) << "the shot still waits";
  CameraAt(0).FireTrigger();
  ASSERT_TRUE(ReadySoon(shot));
  EXPECT_EQ(shot.get(), device::kOk);
}

// The cancel also holds for a shot that had not begun when it came, until the handle is closed.
TEST_F(TriggeredShot, ACancelHoldsForLaterShotsUntilTheShotHandleIsClosed) {
  driver.CancelShot();
  EXPECT_EQ(driver.ShootFrame(), device::kShotCancelled);
  EXPECT_EQ(driver.ShootFrame(), device::kShotCancelled);
  EXPECT_EQ(FrameRequests(), 0u) << "a cancelled shot asks the camera for nothing";
  EXPECT_EQ(CameraAt(0).OpenHandles(), 0);

  driver.CloseShotHandle();
  CameraAt(0).FireTrigger();
  EXPECT_EQ(driver.ShootFrame(), device::kOk);
  EXPECT_EQ(CameraAt(0).FramesDelivered(), 1u);
}

TEST_F(TriggeredShot, ACancelDoesNotTouchARunningTransfer) {
  ASSERT_EQ(driver.StartTransfer(), device::kOk);
  driver.CancelShot();
  CameraAt(0).FireTrigger();
  ASSERT_TRUE(WaitUntil([&] { return driver.m_xfer.nWrite.load() == 1; }));
  EXPECT_EQ(driver.m_xfer.bStopped.load(), 0);
  auto stop = std::async(std::launch::async, [this] { return driver.StopTransfer(); });
  while (stop.wait_for(5ms) != std::future_status::ready) CameraAt(0).FireTrigger();
  EXPECT_EQ(stop.get(), device::kOk);
}

}  // namespace
}  // namespace devtest
