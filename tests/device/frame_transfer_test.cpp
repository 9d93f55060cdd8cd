/*
 * Exercises buffer allocation, the background frame transfer and single shots against a simulated
 * camera. StartTransfer starts a thread that fills the ring at nWrite; WaitFrame points nRead at
 * the newest frame, TakeFrame copies it out, and StopTransfer ends the thread and reports a failed
 * run. These calls and the thread share the fields of m_xfer, which the tests read to see where
 * the engine stands. Buffers must exist before a start and cannot be replaced until the stop.
 * Free-running fixtures check the flow of frames, triggered ones fix the moment at which each
 * frame arrives.
 */
#include <gtest/gtest.h>

#include <future>
#include <vector>

#include "driver_probe.h"
#include "platform/clock/clock.h"
#include "support/test_clock.h"

namespace devtest {
namespace {

using tv::camsim::CameraAt;
using tv::camsim::Fault;

// Copies the bytes, so a later frame written to the same buffer does not change what the test
// kept.
std::vector<uint8_t> Contents(const uint8_t* data, int bytes) {
  return std::vector<uint8_t>(data, data + bytes);
}

// The samples field is the expected size of one buffer after rounding.
struct AllocationCase {
  int rawWidth, cropX, width, rawLines, cropY, height, count;
  int samples;
};

class Allocation : public ::testing::TestWithParam<AllocationCase> {};

// The used lines are cropY + height, not rawLines: 10 + 1028 = 1038 lines of 1339 make 1,389,882
// samples, rounded up to 1358 * 1024 = 1,390,592. Counting all 1040 lines would give 1,392,640.
TEST_P(Allocation, SizesRingAndStagingFromTheUsedLines) {
  ConfigureSimulator();
  const AllocationCase& c = GetParam();
  LibProbe driver;
  ASSERT_EQ(driver.SetDeviceIndex(0), device::kOk);
  ASSERT_EQ(driver.AllocateFrameBuffers(c.rawWidth, c.cropX, c.width, c.rawLines, c.cropY, c.height,
                                        c.count),
            device::kOk);
  EXPECT_EQ(driver.m_nTransferPixels, c.samples);
  // Two bytes per sample are reserved, so a later change to 16-bit samples still fits.
  EXPECT_EQ(driver.m_nBufferBytes, 2 * c.samples);
  EXPECT_EQ(driver.m_nRingSize, c.count);
  ASSERT_NE(driver.m_pStaging, nullptr);
  ASSERT_NE(driver.m_pRing, nullptr);
  for (int i = 0; i < c.count; ++i) {
    const uint8_t* block = driver.m_pRing[i].pData;
    ASSERT_NE(block, nullptr);
    // The first and last bytes stand for the whole block: it is cleared and reaches its full
    // length.
    EXPECT_EQ(block[0], 0);
    EXPECT_EQ(block[2 * c.samples - 1], 0);
  }
  EXPECT_EQ(CameraAt(0).FrameSamples(), static_cast<uint32_t>(c.samples));
  EXPECT_EQ(driver.m_nCopyWidth, c.width);
  EXPECT_EQ(driver.m_nCopyHeight, c.height);
}

INSTANTIATE_TEST_SUITE_P(
    Geometries, Allocation,
    ::testing::Values(AllocationCase{1600, 0, 1600, 1200, 0, 1200, 4, 1920000},
                      AllocationCase{1000, 0, 1000, 3, 0, 3, 4, 3072},
                      // 1339 x 1038 used samples, rounded up to whole 1024-sample blocks
                      AllocationCase{1339, 50, 1280, 1040, 10, 1028, 2, 1390592}));

TEST(AllocationRefusal, KeepsTheBuffersItHad) {
  struct Refusal {
    int rawWidth, cropX, width, rawLines, cropY, height, count;
    int code;
  };
  // The geometry codes tell lines from columns: cropY 10 + height 95 = 105 exceeds 100 lines,
  // cropX 10 + width 95 = 105 exceeds a line of 100.
  const Refusal refusals[] = {
      {1000, 0, 1000, 3, 0, 3, 1, device::kTooFewBuffers},
      {100, 0, 100, 100, 10, 95, 4, device::kBadFrameHeight},
      {100, 0, 100, 0, 0, 0, 4, device::kBadFrameHeight},
      {0, 0, 0, 10, 0, 10, 4, device::kBadLineGeometry},
      {100, 0, 101, 10, 0, 10, 4, device::kBadLineGeometry},
      // a window reaching outside the line or before the frame
      {100, 10, 95, 10, 0, 10, 4, device::kBadLineGeometry},
      {100, -1, 50, 10, 0, 10, 4, device::kBadLineGeometry},
      {100, 0, 100, 10, -1, 5, 4, device::kBadFrameHeight},
  };
  LibProbe driver;
  ASSERT_EQ(driver.AllocateFrameBuffers(1000, 0, 1000, 3, 0, 3, 4), device::kOk);
  const uint8_t* staging = driver.m_pStaging;
  const FrameBuffer* ring = driver.m_pRing;
  const uint8_t* first = ring[0].pData;
  for (const Refusal& r : refusals) {
    // The arguments have to be checked before anything is released or stored, or a refusal would
    // leave the driver with sizes that do not match its buffers.
    EXPECT_EQ(driver.AllocateFrameBuffers(r.rawWidth, r.cropX, r.width, r.rawLines, r.cropY,
                                          r.height, r.count),
              r.code);
    EXPECT_EQ(driver.m_pStaging, staging);
    EXPECT_EQ(driver.m_pRing, ring);
    EXPECT_EQ(driver.m_pRing[0].pData, first);
    EXPECT_EQ(driver.m_nTransferPixels, 3072);
    EXPECT_EQ(driver.m_nRingSize, 4);
    EXPECT_EQ(driver.m_nCopyWidth, 1000);
  }
}

// A new driver counts as stopped, so stopping it is no error and WaitFrame returns at once instead
// of waiting for a frame.
TEST(EngineIdle, StopAndWaitReportNothingRunning) {
  LibProbe driver;
  EXPECT_EQ(driver.StopTransfer(), device::kOk);
  EXPECT_EQ(driver.WaitFrame(), device::kWaitIdle);
  EXPECT_EQ(driver.m_xfer.bStopped.load(), 1);
}

TEST(EngineIdle, StartWithoutFrameBuffersIsRefused) {
  ConfigureSimulator();
  LibProbe driver;
  ASSERT_EQ(driver.SetDeviceIndex(0), device::kOk);
  EXPECT_EQ(driver.StartTransfer(), device::kNoFrameMemory);
  EXPECT_EQ(driver.WaitFrame(), device::kWaitIdle);
}

// The device is opened on the thread, so StartTransfer still returns kOk and the failure shows up
// later in nEndCode. WaitFrame then reports idle and StopTransfer kOk, which means neither of them
// tells the caller about the missing device.
TEST(EngineIdle, ThreadThatCannotOpenTheDeviceEndsAndLeavesTheEngineIdle) {
  ConfigureSimulator({0});
  LibProbe driver;
  ASSERT_EQ(driver.SetDeviceIndex(5), device::kOk);  // no camera there
  ASSERT_EQ(driver.AllocateFrameBuffers(64, 0, 64, 48, 0, 48, 4), device::kOk);
  ASSERT_EQ(driver.StartTransfer(), device::kOk);
  // The thread ends by itself at a moment the test cannot know, so the end code is read only once
  // bStopped is set.
  ASSERT_TRUE(WaitUntil([&] { return driver.m_xfer.bStopped.load() == 1; }));
  EXPECT_EQ(driver.m_xfer.nEndCode.load(), device::kNoDevice);
  EXPECT_EQ(driver.m_xfer.nWrite.load(), 0);
  EXPECT_EQ(driver.WaitFrame(), device::kWaitIdle);
  EXPECT_EQ(driver.StopTransfer(), device::kOk);
  EXPECT_EQ(driver.StartTransfer(), device::kOk);  // nothing is left over from the run
  ASSERT_TRUE(WaitUntil([&] { return driver.m_xfer.bStopped.load() == 1; }));
  EXPECT_EQ(driver.StopTransfer(), device::kOk);
}

// With exposure value 2 and gain 512 the camera shows the scene at its own level.
constexpr uint8_t kSceneLevel8 = 400 >> 2;

// A free-running camera (frames as fast as they can be made) on slot 0 with a small frame.
class FreeRunning : public ::testing::Test {
 protected:
  // The window is 64 samples wide, but whole sensor lines are transferred: 76,800 / 48 = 1600
  // samples per line.
  void SetUp() override {
    ASSERT_EQ(driver.SetFrameGeometry(0, 0, 64, 48, 0), 0);  // 48 sensor lines: 76,800 samples
    ASSERT_EQ(driver.SetExposure(2), 1);
  }
  SimulatedCameras cameras;
  ModelProbe driver;
};

TEST_F(FreeRunning, SecondStartIsRefusedUntilStopped) {
  ASSERT_EQ(driver.StartTransfer(), device::kOk);
  EXPECT_EQ(driver.StartTransfer(), device::kAlreadyRunning);
  // Waiting for three frames makes sure that the stop meets a thread in the middle of its work.
  ASSERT_TRUE(WaitUntil([&] { return CameraAt(0).FramesDelivered() >= 3; }));
  EXPECT_EQ(driver.StopTransfer(), device::kOk);
  EXPECT_EQ(driver.WaitFrame(), device::kWaitIdle);
  EXPECT_EQ(CameraAt(0).OpenHandles(), 0);
  // This stop follows at once and may come before the new run has delivered a frame.
  EXPECT_EQ(driver.StartTransfer(), device::kOk);
  EXPECT_EQ(driver.StopTransfer(), device::kOk);
}

TEST_F(FreeRunning, ConsumerTakesFrameAfterFrame) {
  ASSERT_EQ(driver.StartTransfer(), device::kOk);
  std::vector<uint8_t> frame(driver.FrameCopyBytes());
  int taken = 0;
  // WaitFrame may return kWaitAgain without a frame, so it is asked repeatedly; the limit on
  // passes ends the test if frames stay away.
  for (int pass = 0; pass < 2000 && taken < 5; ++pass) {
    const int r = driver.WaitFrame();
    ASSERT_TRUE(r == device::kWaitFrameReady || r == device::kWaitAgain) << r;
    if (r != device::kWaitFrameReady) continue;
    ASSERT_EQ(driver.TakeFrame(frame.data(), frame.size()), device::kOk);
    ++taken;
    // The scene level 400 becomes 400 >> 2 = 100 in 8-bit samples, at the first and the last byte
    // of the window.
    EXPECT_EQ(frame[0], kSceneLevel8);
    EXPECT_EQ(frame.back(), kSceneLevel8);
  }
  EXPECT_EQ(taken, 5);
  EXPECT_EQ(driver.StopTransfer(), device::kOk);
}

// A failed run is reported until it is stopped: WaitFrame gives kWaitFailed, the first
// StopTransfer returns the error and clears bFailed, and from then on both calls behave as on an
// idle engine.
TEST_F(FreeRunning, FailedFrameReadEndsTheRunWithNineteen) {
  CameraAt(0).InjectFault(Fault::kFailFrameRead);
  ASSERT_EQ(driver.StartTransfer(), device::kOk);
  ASSERT_TRUE(WaitUntil([&] { return driver.m_xfer.bStopped.load() == 1; }));
  // The failed read still advanced the ring and signalled once.
  EXPECT_EQ(driver.m_xfer.nWrite.load(), 1);
  EXPECT_EQ(driver.WaitFrame(), device::kWaitFailed);
  EXPECT_EQ(driver.StopTransfer(), device::kFrameReadFailed);
  EXPECT_EQ(driver.m_xfer.bFailed.load(), 0);
  EXPECT_EQ(driver.WaitFrame(), device::kWaitIdle);
  EXPECT_EQ(driver.StopTransfer(), device::kOk);
}

// The run has to go on after the short read, so five more deliveries are awaited and bStopped is
// checked before the stop is requested.
TEST_F(FreeRunning, OneShortReadPerRunIsAbsorbed) {
  CameraAt(0).InjectFault(Fault::kShortFrameRead);
  ASSERT_EQ(driver.StartTransfer(), device::kOk);
  ASSERT_TRUE(WaitUntil([&] { return CameraAt(0).FramesDelivered() >= 5; }));
  EXPECT_EQ(driver.m_xfer.bStopped.load(), 0);
  EXPECT_EQ(driver.StopTransfer(), device::kOk);
}

// The thread writes into these buffers, so replacing them during a run would leave it writing to
// released memory.
TEST_F(FreeRunning, AllocationUnderARunningTransferIsRefused) {
  ASSERT_EQ(driver.StartTransfer(), device::kOk);
  const FrameBuffer* ring = driver.m_pRing;
  EXPECT_EQ(driver.AllocateFrameBuffers(32, 0, 32, 32, 0, 32, 2), device::kAlreadyRunning);
  EXPECT_EQ(driver.m_pRing, ring);
  EXPECT_EQ(driver.m_nTransferPixels, 76800);
  EXPECT_EQ(driver.StopTransfer(), device::kOk);
}

TEST(EngineLifetime, DestroyingTheDriverStopsARunningTransfer) {
  ConfigureSimulator();
  {
    LibProbe driver;
    ASSERT_EQ(driver.SetDeviceIndex(0), device::kOk);
    ASSERT_EQ(driver.AllocateFrameBuffers(64, 0, 64, 48, 0, 48, 4), device::kOk);
    ASSERT_EQ(driver.StartTransfer(), device::kOk);
    // Leaving the block below destroys the driver while its thread is at work; the destructor has
    // to end the thread and close its handle before the check after the block.
    ASSERT_TRUE(WaitUntil([&] { return CameraAt(0).FramesDelivered() >= 2; }));
  }
  EXPECT_EQ(CameraAt(0).OpenHandles(), 0);
}

// Frames only on a trigger, so the test decides when each frame arrives. The moving chart
// differs from frame to frame, so each buffer shows which frame it holds.
class Triggered : public ::testing::Test {
 protected:
  // Trigger mode is set before the start, since a camera running freely would fill the ring before
  // the test asks for a frame.
  void SetUp() override {
    // Whole lines: a copy-out is the ring buffer as it is.
    ASSERT_EQ(driver.SetFrameGeometry(0, 0, 1600, 48, 0), 0);
    // An hour: far longer than a test waits or moves the clock.
    driver.SetTriggerWait(3600000);
    ASSERT_EQ(driver.SetTriggerMode(1), 1);
    ASSERT_EQ(driver.StartTransfer(), device::kOk);
    // The thread has asked for its first frame and waits for the trigger.
    ASSERT_TRUE(
        WaitUntil([] { return CommandsWithCode(CameraAt(0), CMD_FRAME_REQUEST).size() == 1; }));
  }
  void TearDown() override {
    // The driver's destructor would have to wait for a read that needs a trigger, possibly for the
    // whole hour, so a run still active is stopped here with triggers.
    if (driver.m_xfer.bStopped.load() == 0) StopWithTriggers();
  }

  // Fires one trigger and waits until the frame has reached the ring.
  void DeliverFrame() {
    // Both values are noted before the trigger, because the frame may arrive before the next
    // statement runs.
    const uint64_t before = CameraAt(0).FramesDelivered();
    const int written = driver.m_xfer.nWrite.load();
    CameraAt(0).FireTrigger();
    ASSERT_TRUE(WaitUntil([&] {
      // The camera counts a frame as delivered before the thread has moved nWrite on, so the count
      // alone would let the test look at the ring too early.
      return CameraAt(0).FramesDelivered() > before && driver.m_xfer.nWrite.load() != written;
    }));
  }

  // The thread sees the stop only after its read, which waits for a trigger.
  int StopWithTriggers() {
    // StopTransfer blocks until the thread ends, so it runs on a thread of its own while this one
    // supplies the triggers.
    auto stop = std::async(std::launch::async, [this] { return driver.StopTransfer(); });
    // One trigger may not be enough: the read it completes can finish before the stop is
    // requested, and the next read then waits for another one.
    while (stop.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) {
      CameraAt(0).FireTrigger();
    }
    return stop.get();
  }

  // Call this while the thread waits for a trigger; otherwise the bytes may change during the
  // copy.
  std::vector<uint8_t> Buffer(int index) const {
    return Contents(driver.m_pRing[index].pData, driver.m_xfer.nBytes);
  }

  SimulatedCameras cameras{{0}, tv::camsim::Scene::MovingBars()};
  ModelProbe driver;
};

// The three frames go into buffers 0, 1 and 2. WaitFrame goes straight to 2, so a slow consumer
// skips older frames, and TakeFrame then moves nRead to 3.
TEST_F(Triggered, WaitFrameHandsOutTheNewestFrame) {
  for (int i = 0; i < 3; ++i) DeliverFrame();
  ASSERT_EQ(driver.WaitFrame(), device::kWaitFrameReady);
  EXPECT_EQ(driver.m_xfer.nRead.load(), 2);
  EXPECT_NE(Buffer(2), Buffer(1));
  EXPECT_NE(Buffer(1), Buffer(0));
  std::vector<uint8_t> frame(driver.FrameCopyBytes());
  ASSERT_EQ(driver.TakeFrame(frame.data(), frame.size()), device::kOk);
  EXPECT_EQ(frame, Buffer(2));
  EXPECT_EQ(driver.m_xfer.nRead.load(), 3);
  EXPECT_EQ(StopWithTriggers(), device::kOk);
}

TEST_F(Triggered, WaitFrameAsksAgainOnAFrameEventThenHandsTheFrameOut) {
  auto trigger = std::async(std::launch::async, [] {
    // The delay lets WaitFrame start waiting first. A frame that was already in the ring would
    // make the first call return kWaitFrameReady.
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    CameraAt(0).FireTrigger();
  });
  EXPECT_EQ(driver.WaitFrame(), device::kWaitAgain);
  EXPECT_EQ(driver.WaitFrame(), device::kWaitFrameReady);
  EXPECT_EQ(driver.m_xfer.nRead.load(), 0);
  trigger.get();
}

// With the consumer on buffer 1, the frames go to 2, 3, 0 and then 2 again. Buffer 1 is passed
// over, so its contents stay unchanged while they may be copied.
TEST_F(Triggered, RingSkipsTheBufferTheConsumerHolds) {
  DeliverFrame();  // into 0
  DeliverFrame();  // into 1
  ASSERT_EQ(driver.WaitFrame(), device::kWaitFrameReady);
  ASSERT_EQ(driver.m_xfer.nRead.load(), 1);
  const std::vector<uint8_t> held = Buffer(1);
  DeliverFrame();  // into 2
  DeliverFrame();  // into 3
  EXPECT_EQ(driver.m_xfer.nWrite.load(), 0);
  const std::vector<uint8_t> before = Buffer(0);
  DeliverFrame();  // into 0; the next one must not go to the held buffer 1
  // Buffer 0 is overwritten although its frame was never taken; protection covers just the buffer
  // that nRead names.
  EXPECT_NE(Buffer(0), before);
  EXPECT_EQ(driver.m_xfer.nWrite.load(), 2);
  DeliverFrame();  // into 2
  EXPECT_EQ(driver.m_xfer.nWrite.load(), 3);
  EXPECT_EQ(Buffer(1), held);
  EXPECT_EQ(StopWithTriggers(), device::kOk);
}

// Each run may drop one short frame. The good frame in between does not renew that allowance, so
// the second short read ends the run.
TEST_F(Triggered, SecondShortReadOfARunEndsItWithNineteen) {
  // The thread already waits inside its first read, and the fault takes effect when the trigger
  // completes that read.
  CameraAt(0).InjectFault(Fault::kShortFrameRead);
  const std::size_t requests = CommandsWithCode(CameraAt(0), CMD_FRAME_REQUEST).size();
  CameraAt(0).FireTrigger();
  // The short frame is dropped and the same buffer asked for again, with no frame event.
  ASSERT_TRUE(WaitUntil(
      [&] { return CommandsWithCode(CameraAt(0), CMD_FRAME_REQUEST).size() == requests + 1; }));
  EXPECT_EQ(driver.m_xfer.nWrite.load(), 0);
  EXPECT_EQ(driver.m_xfer.bStopped.load(), 0);
  DeliverFrame();
  EXPECT_EQ(driver.m_xfer.nWrite.load(), 1);
  ASSERT_EQ(driver.WaitFrame(), device::kWaitFrameReady);

  CameraAt(0).InjectFault(Fault::kShortFrameRead);
  CameraAt(0).FireTrigger();
  ASSERT_TRUE(WaitUntil([&] { return driver.m_xfer.bStopped.load() == 1; }));
  // The fatal read moves the ring from 1 to 2 as a good frame would, whereas the dropped one left
  // nWrite at 0.
  EXPECT_EQ(driver.m_xfer.nWrite.load(), 2);
  EXPECT_EQ(driver.WaitFrame(), device::kWaitFailed);
  EXPECT_EQ(driver.StopTransfer(), device::kFrameReadFailed);
  EXPECT_EQ(driver.WaitFrame(), device::kWaitIdle);
  EXPECT_EQ(driver.StopTransfer(), device::kOk);
}

// Without triggers the thread waits inside its frame read, so the stop lasts until a trigger
// comes; the consumer's wait ends as soon as the stop is asked for.
TEST_F(Triggered, StopEndsAWaitingWaitFrameBeforeTheThreadHasEnded) {
  auto waiting = std::async(std::launch::async, [this] { return driver.WaitFrame(); });
  // Still pending after 20 ms means that WaitFrame is really waiting when the stop is requested.
  EXPECT_EQ(waiting.wait_for(std::chrono::milliseconds(20)), std::future_status::timeout);
  auto stop = std::async(std::launch::async, [this] { return driver.StopTransfer(); });
  // One second is well below the six after which WaitFrame gives up by itself, so the stop must
  // have ended the wait.
  ASSERT_EQ(waiting.wait_for(std::chrono::seconds(1)), std::future_status::ready);
  EXPECT_EQ(waiting.get(), device::kWaitIdle);
  EXPECT_EQ(stop.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout)
      << "the thread still waits for its trigger";
  while (stop.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) {
    CameraAt(0).FireTrigger();
  }
  EXPECT_EQ(stop.get(), device::kOk);
  EXPECT_EQ(driver.WaitFrame(), device::kWaitIdle);
}

// The frame wait gives up after six seconds of silence, passed on the test clock.
TEST_F(Triggered, WaitFrameGivesUpAfterSixSecondsWithoutAFrame) {
  tavro::test::TestClock clock;
  // Taken after the test clock is in place, so both tick readings come from the same clock.
  const uint32_t startTick = tv::GetTickCount();
  uint32_t waitedMs = 0;
  // Time moves in steps of 100 ms while WaitFrame runs, so the six seconds pass without a real
  // wait of that length.
  EXPECT_EQ(clock.WhileAdvancing(std::chrono::milliseconds(100),
                                 [&] {
                                   const int waited = driver.WaitFrame();
                                   // Read as soon as WaitFrame returns, before the clock can move
                                   // further. The unsigned difference stays right even if the tick
                                   // count wraps around.
                                   waitedMs = tv::GetTickCount() - startTick;
                                   return waited;
                                 }),
            device::kWaitFailed);
  EXPECT_GE(waitedMs, static_cast<uint32_t>(device::kFrameWaitMs));
  // The thread's read has an hour for its trigger, so the silence that ends the consumer's wait
  // does not end the run.
  EXPECT_EQ(driver.m_xfer.bStopped.load(), 0);  // the run itself goes on
  EXPECT_EQ(StopWithTriggers(), device::kOk);
}

// ShootFrame reads one frame into the staging buffer without starting a transfer.
class SingleShot : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(driver.SetFrameGeometry(0, 0, 64, 48, 0), 0);
    ASSERT_EQ(driver.SetExposure(2), 1);
  }
  SimulatedCameras cameras;
  ModelProbe driver;
};

TEST_F(SingleShot, KeepsItsHandleBetweenShots) {
  ASSERT_EQ(driver.ShootFrame(), device::kOk);
  EXPECT_EQ(driver.m_pStaging[0], kSceneLevel8);
  // Byte 3071 lies in the second 1600-sample line, outside the 64-sample window; the uniform scene
  // gives it the same level.
  EXPECT_EQ(driver.m_pStaging[3071], kSceneLevel8);
  const tv::DeviceHandle kept = driver.m_hShot;
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(CameraAt(0).OpenHandles(), 1);
  ASSERT_EQ(driver.ShootFrame(), device::kOk);
  // The second shot uses the handle of the first, so the camera still counts one open handle.
  EXPECT_EQ(driver.m_hShot, kept);
  EXPECT_EQ(CameraAt(0).OpenHandles(), 1);
  driver.CloseShotHandle();
  EXPECT_EQ(driver.m_hShot, nullptr);
  EXPECT_EQ(CameraAt(0).OpenHandles(), 0);

  // A new shot opens the device again after the close, and ResetDefaults has to release that
  // handle as well.
  ASSERT_EQ(driver.ShootFrame(), device::kOk);
  driver.ResetDefaults();
  EXPECT_EQ(CameraAt(0).OpenHandles(), 0);
}

// A single shot has no allowance for a short frame, unlike a running transfer. The handle is
// closed on failure, so the second pass has to open the device anew.
TEST_F(SingleShot, FailedReadClosesTheHandle) {
  for (Fault fault : {Fault::kFailFrameRead, Fault::kShortFrameRead}) {
    CameraAt(0).InjectFault(fault);
    EXPECT_EQ(driver.ShootFrame(), device::kFrameReadFailed);
    EXPECT_EQ(driver.m_hShot, nullptr);
    EXPECT_EQ(CameraAt(0).OpenHandles(), 0);
  }
}

// An open that is refused once and a camera that is gone give the same code, and m_hShot stays
// null, so the next shot tries to open again.
TEST_F(SingleShot, DeviceThatCannotBeOpenedGivesTen) {
  CameraAt(0).InjectFault(Fault::kRefuseOpen);
  EXPECT_EQ(driver.ShootFrame(), device::kNoDevice);
  EXPECT_EQ(driver.m_hShot, nullptr);
  CameraAt(0).Unplug();
  EXPECT_EQ(driver.ShootFrame(), device::kNoDevice);
}

}  // namespace
}  // namespace devtest
