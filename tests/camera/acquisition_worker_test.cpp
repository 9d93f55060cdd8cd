// The acquisition worker: frames of the preview and trigger loops, their delivery to the frame
// target and the frame notifications, and how a stopped stream is reported and recovered from.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "acquisition_camera.h"
#include "camera/color_mode.h"
#include "device/command_packet.h"
#include "device/driver_probe.h"
#include "platform/clock/clock.h"
#include "platform/window/window.h"
#include "support/test_clock.h"

namespace {

using tavro::test::AcquisitionCamera;
using tavro::test::ChartCamera;
using tavro::test::HasDetail;
using tavro::test::MessageWindow;
using tavro::test::PixelMemory;
using tavro::test::TakeMessages;
using tv::camsim::CameraAt;

constexpr int kWidth = 64;
constexpr int kHeight = 48;
// Room for the largest frame of these tests: 96 x 72 at 64 bits per pixel.
constexpr std::size_t kBufferBytes = 96 * 72 * 8;

class Worker : public testing::Test, public AcquisitionCamera {
 protected:
  Worker() : Worker(ChartCamera()) {}
  explicit Worker(const tv::camsim::Config& config) : AcquisitionCamera(kWidth, kHeight, config) {}
  // The worker writes into buffer until it is stopped.
  void TearDown() override { camera.Close(); }

  // Waits for the next frame-ready message, skipping nothing: any other frame message fails.
  void NextFrameReady() {
    TvMessage message{};
    ASSERT_TRUE(NextFrameMessage(&message)) << "no frame within the wait";
    ASSERT_EQ(message.message, static_cast<uint32_t>(TAVRO_MSG_FRAME));
    ASSERT_EQ(message.lParam, 0) << "frame problem " << message.lParam;
    const auto* record = reinterpret_cast<const FRAMEINFO*>(message.wParam);
    ASSERT_TRUE(record >= &camera::AcquisitionTestPeer::FrameRecords(camera).front() &&
                record <= &camera::AcquisitionTestPeer::FrameRecords(camera).back())
        << "the message points at one of the camera's frame records";
  }
  // Waits for a frame problem message with that code, frame-ready messages before it skipped.
  void NextFrameProblem(int32_t code) {
    TvMessage message{};
    do {
      ASSERT_TRUE(NextFrameMessage(&message)) << "no frame problem " << code;
    } while (message.wParam != 0);
    EXPECT_EQ(message.lParam, code);
  }
  // The output image's size in bytes for the current colour mode at width x height.
  int32_t Size() const { return static_cast<int32_t>(buffer.size()); }

  std::vector<uint8_t> buffer = std::vector<uint8_t>(kBufferBytes);
};

struct ModeCase {
  int32_t bits;
  int32_t bytesPerPixel;
};

class WorkerColourMode : public Worker, public testing::WithParamInterface<ModeCase> {};

TEST_P(WorkerColourMode, CallBackPreviewAnnouncesEveryFrameWithItsRecord) {
  ASSERT_EQ(camera.SetColorMode(GetParam().bits), 1);
  ASSERT_EQ(camera.CallBackPreview(frameWindow.get(), buffer.data(), Size(), 1), 1);
  EXPECT_TRUE(CTavroTestPeer::Device(camera).IsDeviceSlotHeld(0));
  for (int frame = 0; frame < 3; ++frame) NextFrameReady();
  {
    tv::CsLock lock(camera::FramePipelineTestPeer::FrameLock(camera));
    const FRAMEINFO& info = camera::AcquisitionTestPeer::NewestFrameRecord(camera);
    EXPECT_EQ(info.nSize, 32);
    EXPECT_EQ(info.nWidth, kWidth);
    EXPECT_EQ(info.nHeight, kHeight);
    EXPECT_EQ(info.nBitCount, GetParam().bits);
    EXPECT_EQ(info.dwReserved, 0u);
    EXPECT_EQ(info.pBuffer, buffer.data());
    const CDibImage& image = *camera.ImageForMode();
    ASSERT_TRUE(HasDetail(image));
    ASSERT_EQ(image.Stride(), (kWidth * GetParam().bytesPerPixel + 3) & ~3);
    const std::vector<uint8_t> pixels = PixelMemory(image);
    EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), buffer.begin()));
    EXPECT_EQ(camera::AcquisitionTestPeer::FrameReady(camera), 1);
    EXPECT_EQ(camera::RecorderTestPeer::NewFrame(camera), 1);
  }
  EXPECT_TRUE(Codes().empty());
  ASSERT_EQ(camera.StopPreview(), 1);
  EXPECT_FALSE(CTavroTestPeer::Device(camera).IsDeviceSlotHeld(0));
}

INSTANTIATE_TEST_SUITE_P(EveryMode, WorkerColourMode,
                         testing::Values(ModeCase{8, 1}, ModeCase{16, 2}, ModeCase{24, 3},
                                         ModeCase{32, 4}, ModeCase{48, 6}, ModeCase{64, 8}),
                         [](const auto& info) { return std::to_string(info.param.bits); });

TEST_F(Worker, RowOrderZeroDeliversTheLastMemoryRowFirst) {
  ASSERT_EQ(camera.CallBackPreview(frameWindow.get(), buffer.data(), Size(), 0), 1);
  NextFrameReady();
  tv::CsLock lock(camera::FramePipelineTestPeer::FrameLock(camera));
  const CDibImage& image = *camera::FramePipelineTestPeer::Image24(camera);
  ASSERT_TRUE(HasDetail(image));
  const int stride = image.Stride();
  for (int row = 0; row < kHeight; ++row) {
    EXPECT_TRUE(std::equal(buffer.begin() + row * stride, buffer.begin() + (row + 1) * stride,
                           image.Bits() + (kHeight - 1 - row) * stride))
        << "row " << row;
  }
}

// Announcements nobody reads replace each other: the frame window holds one at a time, every
// replaced one is counted as dropped, and the stop withdraws the last.
TEST_F(Worker, AFrameWindowNeverReadHoldsOneAnnouncementAndCountsTheRestAsDropped) {
  {
    // The rate measurement's frame count then counts every frame of this test's preview.
    tv::CsLock lock(camera::FramePipelineTestPeer::FrameLock(camera));
    camera::AcquisitionTestPeer::FrameCount(camera) = 0;
    camera::AcquisitionTestPeer::RateTime(camera) = tv::TimeGetTime();
  }
  ASSERT_EQ(camera.CallBackPreview(frameWindow.get(), buffer.data(), Size(), 1), 1);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_EQ(camera.StopPreview(), 1);
  int32_t announced = 0;
  {
    tv::CsLock lock(camera::FramePipelineTestPeer::FrameLock(camera));
    announced = camera::AcquisitionTestPeer::FrameCount(camera);
  }
  ASSERT_GT(announced, 10) << "frames at the maximum rate";
  EXPECT_EQ(tv::DroppedMessageCount(frameWindow.get()), static_cast<uint64_t>(announced - 1));
  EXPECT_TRUE(TakeMessages(frameWindow.get()).empty());
  EXPECT_TRUE(Codes().empty());
}

// Every frame is refused by the copy: the frame window hears of it, the application window gets
// the code, no frame is announced, and preview goes on.
TEST_F(Worker, ABufferOneByteShortReportsFiveForEveryFrameAndPreviewGoesOn) {
  const int32_t required = kHeight * ((kWidth * 3 + 3) & ~3);
  ASSERT_EQ(camera.CallBackPreview(frameWindow.get(), buffer.data(), required - 1, 1), 1);
  for (int frame = 0; frame < 3; ++frame) {
    TvMessage message{};
    ASSERT_TRUE(NextFrameMessage(&message));
    EXPECT_EQ(message.wParam, 0u) << "a frame was announced";
    EXPECT_EQ(message.lParam, ErrResource);
  }
  EXPECT_EQ(camera::AcquisitionTestPeer::Run(camera).load(), 1);
  EXPECT_EQ(camera::AcquisitionTestPeer::Mode(camera).load(), CTavro::kModePreview);
  ASSERT_EQ(camera.StopPreview(), 1);

  const std::vector<TvMessage> problems = TakeMessages(frameWindow.get());
  const std::vector<TvMessage> errors = TakeMessages(window.get());
  EXPECT_TRUE(std::all_of(problems.begin(), problems.end(), [](const TvMessage& m) {
    return m.wParam == 0 && m.lParam == ErrResource;
  }));
  // One error notification per frame problem: the three read above and the rest.
  EXPECT_EQ(errors.size(), problems.size() + 3);
  EXPECT_TRUE(std::all_of(errors.begin(), errors.end(), [](const TvMessage& m) {
    return m.message == TAVRO_MSG_ERROR && m.lParam == ErrResource;
  }));
  for (int32_t code = camera.TakeLastError(); code != 0; code = camera.TakeLastError()) {
    EXPECT_EQ(code, ErrResource);
  }
  EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](uint8_t b) { return b == 0; }));
}

// The stream ends with the unplugged camera: both windows hear 13 and the worker ends, the mode
// stays preview. A stop and a new start recover once the camera is back.
TEST_F(Worker, AnUnpluggedCameraEndsTheWorkerWithThirteenAndAStopAndStartRecover) {
  ASSERT_EQ(camera.CallBackPreview(frameWindow.get(), nullptr, 0, 0), 1);
  NextFrameReady();
  CameraAt(0).Unplug();
  NextFrameProblem(ErrStreamStopped);
  ASSERT_TRUE(camera::AcquisitionTestPeer::WorkerDone(camera).Wait(20000));
  EXPECT_EQ(camera::AcquisitionTestPeer::Run(camera).load(), 0);
  EXPECT_EQ(camera::AcquisitionTestPeer::Mode(camera).load(), CTavro::kModePreview);
  EXPECT_EQ(Codes(), std::vector<int32_t>{ErrStreamStopped});

  ASSERT_EQ(camera.StopPreview(), 1);
  CameraAt(0).Replug();
  TakeMessages(frameWindow.get());
  // The stop ended the frame target with the worker; the new start names it again.
  ASSERT_EQ(camera.CallBackPreview(frameWindow.get(), nullptr, 0, 0), 1);
  NextFrameReady();
  tv::CsLock lock(camera::FramePipelineTestPeer::FrameLock(camera));
  EXPECT_TRUE(HasDetail(*camera::FramePipelineTestPeer::Image24(camera)));
}

TEST_F(Worker, AFrameThatDoesNotFitTheRawImageIsDroppedWithEightAndPreviewGoesOn) {
  ASSERT_EQ(camera.SetColorMode(16), 1);
  ASSERT_EQ(camera.CallBackPreview(frameWindow.get(), buffer.data(), Size(), 1), 1);
  NextFrameReady();
  // The 16-bit transfer goes on until the next start; its frames do not fit the 8-bit raw image.
  ASSERT_EQ(camera.SetColorMode(8), 1);
  NextFrameProblem(ErrAcquisition);
  NextFrameProblem(ErrAcquisition);
  EXPECT_EQ(camera::AcquisitionTestPeer::Run(camera).load(), 1);
  ASSERT_EQ(camera.StopPreview(), 1);
  for (int32_t code = camera.TakeLastError(); code != 0; code = camera.TakeLastError()) {
    EXPECT_EQ(code, ErrAcquisition);
  }
}

TEST_F(Worker, CallBackPreviewDuringPreviewReplacesTheFrameTarget) {
  ASSERT_EQ(camera.CallBackPreview(frameWindow.get(), buffer.data(), Size(), 1), 1);
  NextFrameReady();
  std::vector<uint8_t> second(kBufferBytes);
  ASSERT_EQ(camera.CallBackPreview(frameWindow.get(), second.data(), Size(), 1), 1);
  TakeMessages(frameWindow.get());
  NextFrameReady();
  {
    tv::CsLock lock(camera::FramePipelineTestPeer::FrameLock(camera));
    EXPECT_EQ(camera::AcquisitionTestPeer::NewestFrameRecord(camera).pBuffer, second.data());
    ASSERT_TRUE(HasDetail(*camera::FramePipelineTestPeer::Image24(camera)));
    const std::vector<uint8_t> pixels =
        PixelMemory(*camera::FramePipelineTestPeer::Image24(camera));
    EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), second.begin()));
  }
  ASSERT_EQ(camera.StopPreview(), 1);
  EXPECT_TRUE(Codes().empty());
}

// Images and frame buffers are sized by a preparation only, never under a running transfer.
TEST_F(Worker, ACaptureWindowChangedDuringPreviewTakesEffectAtTheNextStart) {
  ASSERT_EQ(camera.CallBackPreview(frameWindow.get(), buffer.data(), Size(), 1), 1);
  NextFrameReady();
  ASSERT_EQ(camera.SetCaptureWindowEx(1600, 0, 96, 1200, 0, 72), 1);
  TakeMessages(frameWindow.get());
  NextFrameReady();
  {
    tv::CsLock lock(camera::FramePipelineTestPeer::FrameLock(camera));
    EXPECT_EQ(camera::AcquisitionTestPeer::NewestFrameRecord(camera).nWidth, kWidth);
    EXPECT_EQ(camera::AcquisitionTestPeer::NewestFrameRecord(camera).nHeight, kHeight);
  }
  ASSERT_EQ(camera.StopPreview(), 1);
  ASSERT_EQ(camera.CallBackPreview(frameWindow.get(), buffer.data(), Size(), 1), 1);
  TakeMessages(frameWindow.get());
  NextFrameReady();
  tv::CsLock lock(camera::FramePipelineTestPeer::FrameLock(camera));
  EXPECT_EQ(camera::AcquisitionTestPeer::NewestFrameRecord(camera).nWidth, 96);
  EXPECT_EQ(camera::AcquisitionTestPeer::NewestFrameRecord(camera).nHeight, 72);
  EXPECT_EQ(camera::FramePipelineTestPeer::Image24(camera)->Width(), 96);
  EXPECT_TRUE(Codes().empty());
}

// The shared device table refuses a device that a camera object is previewing, whoever it is.
TEST_F(Worker, ADeviceAnotherCameraPreviewsIsRefusedWithTwoThenOne) {
  ASSERT_EQ(camera.StartPreview(), 1);
  MessageWindow otherWindow;
  CTavro other;
  other.Init(otherWindow.get());
  while (other.TakeLastError() != 0) {
  }
  EXPECT_EQ(other.StartPreview(), 0);
  EXPECT_EQ(other.TakeLastError(), ErrNotAvailable);
  EXPECT_EQ(other.TakeLastError(), ErrDeviceUnavailable);
  EXPECT_EQ(other.TakeLastError(), 0);

  ASSERT_EQ(camera.StopPreview(), 1);
  EXPECT_EQ(other.SnapShot(nullptr, 0, 0), 1);
}

class TriggeredWorker : public Worker {
 protected:
  TriggeredWorker() : Worker(Triggering()) {}
  static tv::camsim::Config Triggering() {
    tv::camsim::Config config = ChartCamera();
    config.triggerPeriodMs = 20;
    return config;
  }
};

TEST_F(TriggeredWorker, EveryTriggerDeliversAFrameWithoutRate) {
  // A rate left by an earlier preview must not reach the trigger records.
  camera::AcquisitionTestPeer::FrameRate(camera) = 123;
  ASSERT_EQ(camera.Trigger(frameWindow.get(), buffer.data(), Size(), 1), 1);
  EXPECT_TRUE(CameraAt(0).TriggerMode());
  EXPECT_EQ(CameraAt(0).TriggerWaitMs(), 3000u);
  // Trigger mode does not hold the device in the shared table.
  EXPECT_FALSE(CTavroTestPeer::Device(camera).IsDeviceSlotHeld(0));
  for (int frame = 0; frame < 3; ++frame) NextFrameReady();
  {
    tv::CsLock lock(camera::FramePipelineTestPeer::FrameLock(camera));
    EXPECT_EQ(camera::AcquisitionTestPeer::NewestFrameRecord(camera).nFrameRate, 0);
    EXPECT_EQ(camera::AcquisitionTestPeer::NewestFrameRecord(camera).nBitCount, 24);
    EXPECT_EQ(camera::AcquisitionTestPeer::NewestFrameRecord(camera).pBuffer, buffer.data());
    ASSERT_TRUE(HasDetail(*camera::FramePipelineTestPeer::Image24(camera)));
    const std::vector<uint8_t> pixels =
        PixelMemory(*camera::FramePipelineTestPeer::Image24(camera));
    EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), buffer.begin()));
    // Only the preview loop feeds the recorder.
    EXPECT_EQ(camera::RecorderTestPeer::NewFrame(camera), 0);
  }
  ASSERT_EQ(camera.StopPreview(), 1);
  EXPECT_FALSE(CameraAt(0).TriggerMode());
  EXPECT_TRUE(Codes().empty());
}

// No trigger within the trigger wait is no error: the loop waits again.
TEST_F(Worker, TriggerModeWithoutTriggersWaitsWithoutErrors) {
  tavro::test::TestClock clock;
  CameraAt(0).ClearCommands();
  const uint32_t start = clock.Ticks();
  ASSERT_EQ(camera.Trigger(frameWindow.get(), buffer.data(), Size(), 1), 1);
  // Three shots each sit out the 3000 ms trigger wait on the test clock; the worker then asks for
  // a fourth frame.
  const auto fourthRequest = [] {
    return devtest::WaitUntil(
        [] { return devtest::CommandsWithCode(CameraAt(0), CMD_FRAME_REQUEST).size() >= 4; });
  };
  ASSERT_TRUE(clock.WhileAdvancing(std::chrono::milliseconds(300), fourthRequest));
  EXPECT_GE(clock.Ticks() - start, 9000u);
  TvMessage message{};
  EXPECT_FALSE(TvPeekMessage(&message, frameWindow.get()));
  EXPECT_TRUE(Codes().empty());
  EXPECT_EQ(camera::AcquisitionTestPeer::Run(camera).load(), 1);

  CameraAt(0).FireTrigger();
  NextFrameReady();
  EXPECT_TRUE(Codes().empty());
}

}  // namespace
