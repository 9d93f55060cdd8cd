// Continuous acquisition through the exports: frames and their records, the frame rate, frames
// that do not fit, a stream that stops, and trigger mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "acquisition_fixture.h"
#include "support/test_clock.h"

namespace {

using acquisition_test::ChartCamera;
using acquisition_test::FrameBytes;
using acquisition_test::HasDetail;
using acquisition_test::kHeight;
using acquisition_test::kWidth;
using acquisition_test::OpenedCamera;
using acquisition_test::SetChartWindow;
using tv::camsim::CameraAt;

constexpr int32_t kColourFrame = FrameBytes(3);

class Preview : public OpenedCamera {
 protected:
  // The stream stopping by itself: the frame problem with 13 (after any frames still on their
  // way, when framesBefore), then the error notification, and 13 recorded once.
  void ExpectStreamStopped(bool framesBefore = true) {
    TvMessage message{};
    do {
      ASSERT_TRUE(NextFrameMessage(&message)) << "no frame problem";
    } while (framesBefore && message.wParam != 0);
    EXPECT_EQ(message.wParam, 0u) << "a frame was announced";
    EXPECT_EQ(message.lParam, ErrStreamStopped);
    // The frame problem goes out before the code is recorded; the error notification after it.
    TvMessage error{};
    ASSERT_EQ(TvGetMessage(&error, window, 20000), 1);
    EXPECT_EQ(error.message, static_cast<uint32_t>(TAVRO_MSG_ERROR));
    EXPECT_EQ(error.lParam, ErrStreamStopped);
    EXPECT_EQ(Tavro_GetLastError(handle), ErrStreamStopped);
    EXPECT_TRUE(Codes().empty());
  }
};

TEST_F(Preview, EveryFrameIsAnnouncedWithItsRecord) {
  ASSERT_EQ(Tavro_CallBackPreview(handle, frameWindow, buffer.data(), kColourFrame, 1), 1);
  for (int frame = 0; frame < 3; ++frame) {
    const FRAMEINFO* info = NextFrameReady();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->nSize, 32);
    EXPECT_EQ(info->nWidth, kWidth);
    EXPECT_EQ(info->nHeight, kHeight);
    EXPECT_EQ(info->nBitCount, 24);
    EXPECT_EQ(info->dwReserved, 0u);
    EXPECT_EQ(info->pBuffer, buffer.data());
  }
  ASSERT_EQ(Tavro_StopPreview(handle), 1);
  EXPECT_TRUE(HasDetail(buffer, 3));
  EXPECT_TRUE(Codes().empty());
}

// Frames come as fast as the simulator makes them; the record carries the last measurement,
// made over windows of just over a second.
TEST_F(Preview, TheRecordCarriesTheMeasuredFrameRate) {
  ASSERT_EQ(Tavro_CallBackPreview(handle, frameWindow, nullptr, 0, 0), 1);
  int32_t rate = 0;
  for (int frame = 0; frame < 100000 && rate == 0; ++frame) {
    const FRAMEINFO* info = NextFrameReady();
    ASSERT_NE(info, nullptr);
    rate = info->nFrameRate;
  }
  EXPECT_GT(rate, 0);
  ASSERT_EQ(Tavro_StopPreview(handle), 1);
}

TEST_F(Preview, RowOrderZeroDeliversTheLastRowFirst) {
  std::vector<uint8_t> current(kColourFrame);
  ASSERT_EQ(Tavro_CallBackPreview(handle, frameWindow, buffer.data(), kColourFrame, 0), 1);
  ASSERT_NE(NextFrameReady(), nullptr);
  ASSERT_EQ(Tavro_StopPreview(handle), 1);
  ASSERT_EQ(Tavro_GetImage(handle, current.data(), kColourFrame, 1), 1);
  ASSERT_TRUE(HasDetail(current, 3));
  const int stride = kColourFrame / kHeight;
  for (int row = 0; row < kHeight; ++row) {
    EXPECT_TRUE(std::equal(buffer.begin() + row * stride, buffer.begin() + (row + 1) * stride,
                           current.begin() + (kHeight - 1 - row) * stride))
        << "row " << row;
  }
}

// Each frame: the frame window hears of the problem, the application window gets the code,
// nothing is announced, and preview goes on.
TEST_F(Preview, ABufferOneByteShortReportsEveryFrameAndPreviewGoesOn) {
  ASSERT_EQ(Tavro_CallBackPreview(handle, frameWindow, buffer.data(), kColourFrame - 1, 1), 1);
  for (int frame = 0; frame < 3; ++frame) {
    TvMessage problem{};
    ASSERT_TRUE(NextFrameMessage(&problem));
    EXPECT_EQ(problem.message, static_cast<uint32_t>(TAVRO_MSG_FRAME));
    EXPECT_EQ(problem.wParam, 0u) << "a frame was announced";
    EXPECT_EQ(problem.lParam, ErrResource);
    TvMessage error{};
    ASSERT_EQ(TvGetMessage(&error, window, 20000), 1);
    EXPECT_EQ(error.message, static_cast<uint32_t>(TAVRO_MSG_ERROR));
    EXPECT_EQ(error.lParam, ErrResource);
  }
  ASSERT_EQ(Tavro_StopPreview(handle), 1);
  TvMessage message{};
  while (TvPeekMessage(&message, frameWindow)) EXPECT_EQ(message.lParam, ErrResource);
  while (TvPeekMessage(&message, window)) EXPECT_EQ(message.lParam, ErrResource);
  while (const int32_t code = Tavro_GetLastError(handle)) EXPECT_EQ(code, ErrResource);
}

TEST_F(Preview, AnUnpluggedCameraStopsTheStreamWithThirteenAndAStopAndStartRecover) {
  ASSERT_EQ(Tavro_CallBackPreview(handle, frameWindow, buffer.data(), kColourFrame, 1), 1);
  ASSERT_NE(NextFrameReady(), nullptr);
  CameraAt(0).Unplug();
  ExpectStreamStopped();
  // The worker has ended: nothing more comes.
  TvMessage message{};
  EXPECT_FALSE(NextFrameMessage(&message, 500));

  EXPECT_EQ(Tavro_StopPreview(handle), 1);
  CameraAt(0).Replug();
  // The stop ended the frame target with the worker; the new start names it again.
  ASSERT_EQ(Tavro_CallBackPreview(handle, frameWindow, buffer.data(), kColourFrame, 1), 1);
  ASSERT_NE(NextFrameReady(), nullptr);
  ASSERT_EQ(Tavro_StopPreview(handle), 1);
  EXPECT_TRUE(HasDetail(buffer, 3));
  EXPECT_TRUE(Codes().empty());
}

// A stream that stopped by itself is not taken for a running one: the next start begins it
// afresh and frames come again, to the frame target given before.
TEST_F(Preview, AStartAfterTheStreamStoppedByItselfBringsFramesAgain) {
  ASSERT_EQ(Tavro_CallBackPreview(handle, frameWindow, buffer.data(), kColourFrame, 1), 1);
  ASSERT_NE(NextFrameReady(), nullptr);
  CameraAt(0).InjectFault(tv::camsim::Fault::kFailFrameRead);
  ExpectStreamStopped();

  ASSERT_EQ(Tavro_StartPreview(handle), 1);
  ASSERT_NE(NextFrameReady(), nullptr);
  EXPECT_TRUE(Codes().empty());
  ASSERT_EQ(Tavro_StopPreview(handle), 1);
}

// Unplugged, the fresh start cannot bring frames: its stream stops again with 13, reported once;
// replugged, a start brings frames again.
TEST_F(Preview, AStartWhileTheCameraIsUnpluggedStopsAgainWithThirteen) {
  ASSERT_EQ(Tavro_CallBackPreview(handle, frameWindow, buffer.data(), kColourFrame, 1), 1);
  ASSERT_NE(NextFrameReady(), nullptr);
  CameraAt(0).Unplug();
  ExpectStreamStopped();

  for (int start = 0; start < 2; ++start) {
    ASSERT_EQ(Tavro_StartPreview(handle), 1);
    ExpectStreamStopped(/*framesBefore=*/false);
    TvMessage message{};
    EXPECT_FALSE(NextFrameMessage(&message, 300));
  }
  EXPECT_EQ(Tavro_StopPreview(handle), 1);

  CameraAt(0).Replug();
  ASSERT_EQ(Tavro_CallBackPreview(handle, frameWindow, buffer.data(), kColourFrame, 1), 1);
  ASSERT_NE(NextFrameReady(), nullptr);
  ASSERT_EQ(Tavro_StopPreview(handle), 1);
  EXPECT_TRUE(Codes().empty());
}

// A preview window that would overflow a coordinate or take more than 256 megapixels is refused
// with 4, as any window that cannot be made; the camera then previews in a sane one.
TEST_F(Preview, AWindowTooLargeOrPastTheCoordinatesIsRefusedWithFour) {
  const HWND parent = TvCreateWindow(nullptr, 0, 0, 200, 100, "parent");
  ASSERT_NE(parent, nullptr);
  struct Placement {
    int32_t left, top, width, height;
  };
  const Placement refused[] = {{INT32_MAX, 0, 10, 10},   {0, INT32_MAX, 10, 10},
                               {0, 0, 100000, 100000},   {0, 0, 60000, 60000},
                               {INT32_MAX - 5, 0, 6, 1}, {0, 0, 16001, 16000}};
  for (const Placement& p : refused) {
    ASSERT_EQ(Tavro_SetPreviewWindow(handle, parent, p.left, p.top, p.width, p.height), 1);
    EXPECT_EQ(Tavro_Preview(handle), 0)
        << p.left << "," << p.top << " " << p.width << "x" << p.height;
    EXPECT_EQ(Codes(), std::vector<int32_t>{ErrWindowOrPreset});
  }
  ASSERT_EQ(Tavro_SetPreviewWindow(handle, parent, INT32_MAX - 64, 0, 64, 48), 1);
  ASSERT_EQ(Tavro_CallBackPreview(handle, frameWindow, buffer.data(), kColourFrame, 1), 1);
  ASSERT_NE(NextFrameReady(), nullptr);
  ASSERT_EQ(Tavro_StopPreview(handle), 1);
  EXPECT_TRUE(Codes().empty());
  TvDestroyWindow(parent);
}

TEST_F(Preview, APreviewThatCannotStartClosesTheCameraAndAddsEight) {
  ASSERT_EQ(Tavro_Capture(handle), 1);
  EXPECT_EQ(Tavro_CallBackPreview(handle, frameWindow, buffer.data(), kColourFrame, 1), 0);
  EXPECT_EQ(Codes(), (std::vector<int32_t>{ErrNotAvailable, ErrAcquisition}));
  // Closed: preview can start now.
  EXPECT_EQ(Tavro_Preview(handle), 1);
  EXPECT_EQ(Tavro_StopPreview(handle), 1);
}

// Release closes the camera: the worker ends, the device is free for the next camera.
TEST_F(Preview, ReleaseDuringPreviewStopsTheWorkerAndFreesTheDevice) {
  ASSERT_EQ(Tavro_CallBackPreview(handle, frameWindow, buffer.data(), kColourFrame, 1), 1);
  ASSERT_NE(NextFrameReady(), nullptr);
  ASSERT_EQ(Tavro_Release(handle), 1);
  handle = 0;
  TvMessage message{};
  while (TvPeekMessage(&message, frameWindow)) {
  }
  EXPECT_FALSE(NextFrameMessage(&message, 500)) << "a frame after the release";

  handle = Tavro_Initialize(window);
  ASSERT_NE(handle, 0u);
  ASSERT_EQ(Tavro_SetPreviewWindow(handle, nullptr, 0, 0, 0, 0), 1);
  ASSERT_EQ(SetChartWindow(handle), 1);
  Codes();
  EXPECT_EQ(Tavro_CallBackPreview(handle, frameWindow, buffer.data(), kColourFrame, 1), 1);
  ASSERT_NE(NextFrameReady(), nullptr);
  EXPECT_TRUE(Codes().empty());
}

class Triggered : public OpenedCamera {
 protected:
  Triggered() : OpenedCamera(Periodic()) {}
  static tv::camsim::Config Periodic() {
    tv::camsim::Config config = ChartCamera();
    config.triggerPeriodMs = 20;
    return config;
  }
};

TEST_F(Triggered, EveryTriggerDeliversAFrameWithRateZero) {
  ASSERT_EQ(Tavro_Trigger(handle, frameWindow, buffer.data(), kColourFrame, 1), 1);
  for (int frame = 0; frame < 3; ++frame) {
    const FRAMEINFO* info = NextFrameReady();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->nFrameRate, 0);
    EXPECT_EQ(info->pBuffer, buffer.data());
  }
  // A second trigger start would leave two workers running.
  EXPECT_EQ(Tavro_Trigger(handle, frameWindow, buffer.data(), kColourFrame, 1), 0);
  EXPECT_EQ(Codes(), std::vector<int32_t>{ErrNotAvailable});
  ASSERT_EQ(Tavro_StopPreview(handle), 1);
  EXPECT_TRUE(HasDetail(buffer, 3));
}

// A camera that fails every shot, or is unplugged, in trigger mode: the fault is reported once
// and the worker ends, as in preview; a stop and a new start recover.
struct TriggerFaultCase {
  const char* name;
  void (*fault)();
  void (*repair)();
};
const TriggerFaultCase kTriggerFaults[] = {
    {"FailingReads",
     [] { CameraAt(0).InjectFault(tv::camsim::Fault::kFailFrameRead, tv::camsim::kAlways); },
     [] { CameraAt(0).ClearFaults(); }},
    {"Unplugged", [] { CameraAt(0).Unplug(); }, [] { CameraAt(0).Replug(); }},
};

class TriggerFault : public Triggered, public testing::WithParamInterface<TriggerFaultCase> {};

TEST_P(TriggerFault, IsReportedOnceAndEndsTheWorker) {
  ASSERT_EQ(Tavro_Trigger(handle, frameWindow, buffer.data(), kColourFrame, 1), 1);
  ASSERT_NE(NextFrameReady(), nullptr);
  GetParam().fault();
  TvMessage message{};
  do {
    ASSERT_TRUE(NextFrameMessage(&message)) << "no frame problem";
  } while (message.wParam != 0);
  EXPECT_EQ(message.lParam, ErrStreamStopped);
  TvMessage error{};
  ASSERT_EQ(TvGetMessage(&error, window, 20000), 1);
  EXPECT_EQ(error.lParam, ErrStreamStopped);
  EXPECT_EQ(Tavro_GetLastError(handle), ErrStreamStopped);
  EXPECT_TRUE(Codes().empty());
  // With the failing reads cleared the camera is still in trigger mode and triggered every
  // 20 ms: a worker still shooting would deliver frames.
  if (std::string(GetParam().name) == "FailingReads") GetParam().repair();
  EXPECT_FALSE(NextFrameMessage(&message, 500)) << "the worker still runs";
  EXPECT_TRUE(Codes().empty());

  // Still in trigger mode: another start is refused with a code.
  EXPECT_EQ(Tavro_Trigger(handle, frameWindow, buffer.data(), kColourFrame, 1), 0);
  EXPECT_EQ(Codes(), std::vector<int32_t>{ErrNotAvailable});
  ASSERT_EQ(Tavro_StopPreview(handle), 1);
  if (std::string(GetParam().name) == "Unplugged") GetParam().repair();
  ASSERT_EQ(Tavro_Trigger(handle, frameWindow, buffer.data(), kColourFrame, 1), 1);
  ASSERT_NE(NextFrameReady(), nullptr);
  ASSERT_EQ(Tavro_StopPreview(handle), 1);
  EXPECT_TRUE(Codes().empty());
}

INSTANTIATE_TEST_SUITE_P(Faults, TriggerFault, testing::ValuesIn(kTriggerFaults),
                         [](const auto& info) { return std::string(info.param.name); });

// One failed shot is passed over, as the transfer engine passes over one short frame.
TEST_F(Triggered, OneFailedShotIsPassedOver) {
  ASSERT_EQ(Tavro_Trigger(handle, frameWindow, buffer.data(), kColourFrame, 1), 1);
  ASSERT_NE(NextFrameReady(), nullptr);
  CameraAt(0).InjectFault(tv::camsim::Fault::kFailFrameRead);
  for (int frame = 0; frame < 3; ++frame) ASSERT_NE(NextFrameReady(), nullptr);
  ASSERT_EQ(Tavro_StopPreview(handle), 1);
  EXPECT_TRUE(Codes().empty());
}

class Untriggered : public OpenedCamera {
 protected:
  // Polls until the camera has been asked for `count` frames since its log was cleared.
  static bool FrameRequestsReach(std::size_t count) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
      const std::vector<tv::camsim::Packet> commands = CameraAt(0).Commands();
      const auto requests = std::count_if(commands.begin(), commands.end(),
                                          [](const tv::camsim::Packet& p) { return p[0] == 0x02; });
      if (requests >= static_cast<std::ptrdiff_t>(count)) return true;
      if (std::chrono::steady_clock::now() > giveUp) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
};

// Each shot waits the trigger wait of three seconds, passed here on the test clock, and gives up
// without a frame or an error; the worker then shoots again, and a trigger brings a frame.
TEST_F(Untriggered, TriggerModeWaitsForATriggerWithoutErrors) {
  tavro::test::TestClock clock;
  CameraAt(0).ClearCommands();
  const uint32_t startTick = clock.Ticks();
  ASSERT_EQ(Tavro_Trigger(handle, frameWindow, buffer.data(), kColourFrame, 1), 1);
  EXPECT_EQ(CameraAt(0).TriggerWaitMs(), 3000u);
  // The fourth frame request comes after three shots gave up.
  ASSERT_TRUE(
      clock.WhileAdvancing(std::chrono::milliseconds(300), [] { return FrameRequestsReach(4); }));
  EXPECT_GE(clock.Ticks() - startTick, 3u * 3000u);
  TvMessage message{};
  EXPECT_FALSE(TvPeekMessage(&message, frameWindow));
  EXPECT_TRUE(Codes().empty());

  CameraAt(0).FireTrigger();
  ASSERT_NE(NextFrameReady(), nullptr);
  EXPECT_TRUE(HasDetail(buffer, 3));
  EXPECT_TRUE(Codes().empty());
}

}  // namespace
