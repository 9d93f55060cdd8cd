// Pausing the trigger-mode worker (while the camera dialog is open) and resuming it, with or
// without preparing the sensor again for settings reloaded meanwhile.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "acquisition_camera.h"
#include "device/command_packet.h"
#include "device/driver_probe.h"
#include "support/timing.h"

namespace {

using tavro::test::AcquisitionCamera;
using tv::camsim::CameraAt;

constexpr int kWidth = 64;
constexpr int kHeight = 48;

class TriggerPause : public testing::Test, public AcquisitionCamera {
 protected:
  TriggerPause() : AcquisitionCamera(kWidth, kHeight) {}
  void TearDown() override { camera.Close(); }

  camera::Acquisition& Acquiring() { return CTavroTestPeer::Acquiring(camera); }
  int32_t Run() { return camera::AcquisitionTestPeer::Run(camera).load(); }

  void StartTriggerMode() {
    ASSERT_EQ(
        camera.Trigger(frameWindow.get(), buffer.data(), static_cast<int32_t>(buffer.size()), 1),
        1);
  }
  // Waits until the worker has asked the camera for a frame, so that it sits in a shot.
  static void WaitForShot() {
    ASSERT_TRUE(devtest::WaitUntil(
        [] { return !devtest::CommandsWithCode(CameraAt(0), CMD_FRAME_REQUEST).empty(); }));
  }
  // The next frame-ready message, with its record's bit count.
  int32_t NextFrameBits() {
    TvMessage message{};
    EXPECT_TRUE(NextFrameMessage(&message)) << "no frame within the wait";
    EXPECT_EQ(message.lParam, 0) << "frame problem";
    tv::CsLock lock(camera::FramePipelineTestPeer::FrameLock(camera));
    return message.wParam != 0 ? reinterpret_cast<const FRAMEINFO*>(message.wParam)->nBitCount : 0;
  }
  // The pause holds: a trigger meanwhile reads no frame and announces none.
  void ExpectNoFrameFor(std::chrono::milliseconds time) {
    const uint64_t delivered = CameraAt(0).FramesDelivered();
    CameraAt(0).FireTrigger();
    std::this_thread::sleep_for(time);
    EXPECT_EQ(CameraAt(0).FramesDelivered(), delivered);
    TvMessage message{};
    EXPECT_FALSE(TvPeekMessage(&message, frameWindow.get()));
  }

  // Room for a frame at 64 bits per pixel.
  std::vector<uint8_t> buffer = std::vector<uint8_t>(kWidth * kHeight * 8);
};

// A pause ends the shot that waits for its trigger (it would wait 3 s) and returns with the
// worker between shots; the trigger that comes meanwhile is the camera's to hold, and is the
// first frame after the resume.
TEST_F(TriggerPause, EndsTheWaitingShotAndDeliversNothingUntilResumed) {
  ASSERT_NO_FATAL_FAILURE(StartTriggerMode());
  ASSERT_NO_FATAL_FAILURE(WaitForShot());
  const auto start = std::chrono::steady_clock::now();
  Acquiring().PauseTrigger();
  EXPECT_LT(std::chrono::steady_clock::now() - start,
            tavro::test::RealTimeBound(std::chrono::milliseconds(1000)));
  EXPECT_EQ(Run(), 2);
  ExpectNoFrameFor(std::chrono::milliseconds(100));

  EXPECT_EQ(Acquiring().ResumeTrigger(false), 1);
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(NextFrameBits(), 24);
  CameraAt(0).FireTrigger();
  EXPECT_EQ(NextFrameBits(), 24);
  EXPECT_TRUE(Codes().empty());
}

// Pausing and resuming again and again never lets a frame through a pause.
TEST_F(TriggerPause, RepeatedPausesEachHold) {
  ASSERT_NO_FATAL_FAILURE(StartTriggerMode());
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE(round);
    Acquiring().PauseTrigger();
    ExpectNoFrameFor(std::chrono::milliseconds(20));
    ASSERT_EQ(Acquiring().ResumeTrigger(false), 1);
    EXPECT_EQ(NextFrameBits(), 24);
  }
  EXPECT_TRUE(Codes().empty());
}

// Settings reloaded during the pause (the dialog's OK) reach the sensor and the image buffers
// when the resume prepares again: the frames come in the new colour mode.
TEST_F(TriggerPause, ResumeThatPreparesAgainDeliversTheNewColourMode) {
  ASSERT_NO_FATAL_FAILURE(StartTriggerMode());
  CameraAt(0).FireTrigger();
  EXPECT_EQ(NextFrameBits(), 24);
  Acquiring().PauseTrigger();
  CTavroTestPeer::SetColorModeIndex(camera, 4);
  ASSERT_EQ(Acquiring().ResumeTrigger(true), 1);
  EXPECT_TRUE(CameraAt(0).TriggerMode());
  EXPECT_TRUE(CameraAt(0).SixteenBitSamples());
  CameraAt(0).FireTrigger();
  EXPECT_EQ(NextFrameBits(), 48);
  {
    tv::CsLock lock(camera::FramePipelineTestPeer::FrameLock(camera));
    EXPECT_TRUE(tavro::test::HasDetail(*camera::FramePipelineTestPeer::Image48(camera)));
  }
  EXPECT_TRUE(Codes().empty());
}

// A preparation that fails on resume ends trigger mode as a failed start does.
TEST_F(TriggerPause, ResumeWhosePreparationFailsClosesTheCamera) {
  ASSERT_NO_FATAL_FAILURE(StartTriggerMode());
  Acquiring().PauseTrigger();
  CTavroTestPeer::SetWindowField(camera, &settings::CAPTUREWINDOW::nWidth, 1602);
  EXPECT_EQ(Acquiring().ResumeTrigger(true), 0);
  EXPECT_EQ(Codes(), (std::vector<int32_t>{ErrCaptureWindow, ErrNotAvailable}));
  EXPECT_EQ(Acquiring().Mode(), camera::Acquisition::kModeIdle);
  EXPECT_EQ(camera::AcquisitionTestPeer::Worker(camera), nullptr);
  EXPECT_FALSE(CameraAt(0).TriggerMode());
}

// A stop ends a paused worker; trigger mode can start again afterwards.
TEST_F(TriggerPause, StopEndsThePausedWorker) {
  ASSERT_NO_FATAL_FAILURE(StartTriggerMode());
  Acquiring().PauseTrigger();
  ASSERT_EQ(camera.StopPreview(), 1);
  EXPECT_EQ(Acquiring().Mode(), camera::Acquisition::kModeIdle);
  EXPECT_EQ(camera::AcquisitionTestPeer::Worker(camera), nullptr);

  ASSERT_NO_FATAL_FAILURE(StartTriggerMode());
  CameraAt(0).FireTrigger();
  EXPECT_EQ(NextFrameBits(), 24);
  EXPECT_TRUE(Codes().empty());
}

}  // namespace
