// Application threads calling the exports while the camera's own threads run: reads and saves
// of the current frame during preview and recording, filter changes from another thread, the
// frame window going away under the worker, and cameras opened and released on threads of
// their own. Each test meets the library's threads at their shared buffers, windows, handle
// registry and settings store, so a sanitizer build of it shows any unguarded access.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "output_fixture.h"

namespace {

using acquisition_test::ChartCamera;
using acquisition_test::FrameBytes;
using acquisition_test::HasDetail;
using acquisition_test::kHeight;
using acquisition_test::kWidth;
using acquisition_test::OpenedCamera;
using acquisition_test::SetChartWindow;
using output_acceptance::TestFilePath;

constexpr int32_t kColourFrame = FrameBytes(3);
constexpr int kReads = 40;

class ConcurrentCalls : public OpenedCamera {
 protected:
  // Takes count frame-ready messages; false when one does not come or a problem is announced.
  bool TakeFrames(int count) {
    for (int i = 0; i < count; ++i) {
      TvMessage message{};
      if (!NextFrameMessage(&message) || message.message != TAVRO_MSG_FRAME ||
          message.lParam != 0) {
        return false;
      }
    }
    return true;
  }
};

TEST_F(ConcurrentCalls, ReadsAndSavesOnOtherThreadsDuringPreviewGetWholeFrames) {
  ASSERT_EQ(Tavro_CallBackPreview(handle, frameWindow, buffer.data(), kColourFrame, 1), 1);
  ASSERT_TRUE(TakeFrames(1));

  std::atomic<int> readsTaken{0};
  std::atomic<int> readsWithDetail{0};
  std::thread reader([&] {
    std::vector<uint8_t> frame(kColourFrame);
    for (int i = 0; i < kReads; ++i) {
      if (Tavro_GetImage(handle, frame.data(), kColourFrame, 1) == 1) ++readsTaken;
      if (HasDetail(frame, 3)) ++readsWithDetail;
    }
  });
  const std::string path = TestFilePath(".bmp");
  std::atomic<int> saves{0};
  std::thread saver([&] {
    for (int i = 0; i < 5; ++i) saves += Tavro_SaveImage(handle, path.c_str(), 0);
  });
  // Filters changed from a third thread while frames are being processed with them.
  for (int value = -20; value <= 20; value += 5) {
    EXPECT_EQ(Tavro_SetBrightness(handle, value), 1);
    EXPECT_EQ(Tavro_SetContrast(handle, value), 1);
  }
  reader.join();
  saver.join();

  EXPECT_EQ(readsTaken.load(), kReads);
  EXPECT_EQ(readsWithDetail.load(), kReads);
  EXPECT_EQ(saves.load(), 5);
  EXPECT_EQ(output_test::ReadBytes(path).size(), 14u + 40u + static_cast<uint32_t>(kColourFrame));
  EXPECT_TRUE(TakeFrames(2)) << "preview goes on";
  EXPECT_EQ(Tavro_StopPreview(handle), 1);
  EXPECT_TRUE(Codes().empty());
}

TEST_F(ConcurrentCalls, ARecordingStoppedWhileAnotherThreadReadsIsFinished) {
  const std::string path = TestFilePath(".avi");
  ASSERT_EQ(Tavro_Record(handle, path.c_str(), 600000, 0), 1);
  ASSERT_TRUE(output_acceptance::WaitForFrames(path, 2));

  std::atomic<int> readsTaken{0};
  std::thread reader([&] {
    std::vector<uint8_t> frame(kColourFrame);
    for (int i = 0; i < kReads; ++i) {
      readsTaken += Tavro_GetImage(handle, frame.data(), kColourFrame, 0);
    }
  });
  reader.join();
  ASSERT_EQ(Tavro_StopPreview(handle), 1);

  EXPECT_EQ(readsTaken.load(), kReads);
  EXPECT_GE(output_acceptance::CompleteAviFrames(path), 2);
  EXPECT_TRUE(Codes().empty());
}

TEST_F(ConcurrentCalls, AFrameWindowDestroyedDuringPreviewLeavesTheWorkerRunning) {
  ASSERT_EQ(Tavro_CallBackPreview(handle, frameWindow, buffer.data(), kColourFrame, 1), 1);
  ASSERT_TRUE(TakeFrames(1));
  ASSERT_EQ(TvDestroyWindow(frameWindow), 1);
  frameWindow = nullptr;

  // The worker keeps processing and posting to the window it was given; posts to a destroyed
  // window are dropped. New frames keep reaching the image the application reads.
  const uint64_t before = tv::camsim::CameraAt(0).FramesDelivered();
  std::vector<uint8_t> frame(kColourFrame);
  bool moved = false;
  for (int wait = 0; wait < 2000 && !moved; ++wait) {
    ASSERT_EQ(Tavro_GetImage(handle, frame.data(), kColourFrame, 1), 1);
    moved = tv::camsim::CameraAt(0).FramesDelivered() > before + 2;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(moved);
  EXPECT_EQ(Tavro_StopPreview(handle), 1);
  EXPECT_TRUE(Codes().empty());
}

TEST_F(ConcurrentCalls, AParentWindowDestroyedDuringPreviewTakesThePreviewWindowHarmlessly) {
  HWND parent = TvCreateWindow(nullptr, 0, 0, 200, 100, "parent");
  ASSERT_NE(parent, nullptr);
  ASSERT_EQ(Tavro_SetPreviewWindow(handle, parent, 0, 0, kWidth, kHeight), 1);
  ASSERT_EQ(Tavro_CallBackPreview(handle, frameWindow, buffer.data(), kColourFrame, 1), 1);
  ASSERT_TRUE(TakeFrames(2));
  // The worker is drawing into the child window while its parent, and with it the child, goes.
  ASSERT_EQ(TvDestroyWindow(parent), 1);
  EXPECT_TRUE(TakeFrames(3)) << "frames are still processed and announced";
  EXPECT_EQ(Tavro_StopPreview(handle), 1);
  EXPECT_EQ(Tavro_Close(handle), 1);
  EXPECT_TRUE(Codes().empty());
}

TEST_F(ConcurrentCalls, APreviewStartedOnOneThreadIsReleasedOnAnother) {
  ASSERT_EQ(Tavro_CallBackPreview(handle, frameWindow, buffer.data(), kColourFrame, 1), 1);
  ASSERT_TRUE(TakeFrames(2));
  int32_t released = 0;
  std::thread releaser([&] { released = Tavro_Release(handle); });
  releaser.join();
  EXPECT_EQ(released, 1);
  EXPECT_EQ(Tavro_Release(handle), 0) << "the handle is gone";
  handle = 0;
}

// How long the two-thread control test runs: 2 s, or TAVRO_STRESS_SECONDS for a longer manual
// run.
std::chrono::seconds StressDuration() {
  const char* seconds = std::getenv("TAVRO_STRESS_SECONDS");
  return std::chrono::seconds(seconds != nullptr ? std::max(1, std::atoi(seconds)) : 2);
}

// The simulated camera with an external trigger every 2 ms, so that trigger mode delivers.
tv::camsim::Config TriggeredChart() {
  tv::camsim::Config config = ChartCamera();
  config.triggerPeriodMs = 2;
  return config;
}

// One thread starts and stops preview, the other takes snapshots, captures, closes, triggers and
// stops, on the same camera. Each call's checks and acts run whole, so every call returns and
// the camera works afterwards; a deadlock ends the test process.
TEST(ControlCalls, TwoThreadsStartingAndStoppingOnOneHandleNeitherBlockNorBreakIt) {
  TvRegDeleteKey("Software\\Halvern\\Tavro518QXRQTSdk");
  tv::camsim::Configure(TriggeredChart());
  HWND window = TvCreateMessageWindow();
  HWND frameWindow = TvCreateMessageWindow();
  const uint32_t handle = Tavro_Initialize(window);
  ASSERT_NE(handle, 0u);
  ASSERT_EQ(Tavro_SetPreviewWindow(handle, nullptr, 0, 0, 0, 0), 1);
  ASSERT_EQ(SetChartWindow(handle), 1);
  ASSERT_EQ(Tavro_SetWaitTime(handle, 1), 1);
  // Both threads' buffers outlive the camera.
  std::vector<uint8_t> previewFrames(kColourFrame), triggerFrames(kColourFrame),
      snapshot(kColourFrame);

  const auto end = std::chrono::steady_clock::now() + StressDuration();
  std::atomic<int> previewsStarted{0}, snapshotsTaken{0}, triggersStarted{0};
  std::atomic<int> running{2};
  // Each thread goes round at least a few times, however slow the build.
  std::thread previewer([&] {
    for (int round = 0; round < 3 || std::chrono::steady_clock::now() < end; ++round) {
      previewsStarted +=
          Tavro_CallBackPreview(handle, frameWindow, previewFrames.data(), kColourFrame, 1);
      std::this_thread::yield();
      Tavro_StopPreview(handle);
    }
    --running;
  });
  std::thread controller([&] {
    for (int round = 0; round < 3 || std::chrono::steady_clock::now() < end; ++round) {
      snapshotsTaken += Tavro_SnapShot(handle, snapshot.data(), kColourFrame, round % 2);
      Tavro_Capture(handle);
      snapshotsTaken += Tavro_SnapShot(handle, snapshot.data(), kColourFrame, 1);
      Tavro_Close(handle);
      triggersStarted += Tavro_Trigger(handle, frameWindow, triggerFrames.data(), kColourFrame, 0);
      Tavro_GetImage(handle, snapshot.data(), kColourFrame, 0);
      Tavro_StopPreview(handle);
      // Messages would pile up unread; the error history keeps the newest 20 codes itself.
      TvMessage message{};
      while (TvPeekMessage(&message, frameWindow) || TvPeekMessage(&message, window)) {
      }
    }
    --running;
  });
  // A deadlock never ends; one that has not ended long after the end time is one.
  const auto deadline = end + std::chrono::seconds(30);
  while (running > 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (running > 0) {
    std::fprintf(stderr, "control calls on one handle deadlocked\n");
    std::abort();
  }
  previewer.join();
  controller.join();

  // Which calls found the camera in a mode that lets them work depends on the timing; some did.
  EXPECT_GT(previewsStarted + snapshotsTaken + triggersStarted, 0);
  for (int32_t code = Tavro_GetLastError(handle); code != 0; code = Tavro_GetLastError(handle)) {
    // A call refused in the mode the other thread left (1), a snapshot's frame lost to a stop
    // of the other thread (8).
    EXPECT_TRUE(code == ErrNotAvailable || code == ErrAcquisition) << code;
  }
  // The camera still works, in every mode.
  EXPECT_EQ(Tavro_Close(handle), 1);
  EXPECT_EQ(Tavro_SnapShot(handle, snapshot.data(), kColourFrame, 1), 1);
  EXPECT_EQ(Tavro_Trigger(handle, frameWindow, triggerFrames.data(), kColourFrame, 0), 1);
  EXPECT_EQ(Tavro_StopPreview(handle), 1);
  TvMessage message{};
  while (TvPeekMessage(&message, frameWindow)) {
  }
  ASSERT_EQ(Tavro_CallBackPreview(handle, frameWindow, previewFrames.data(), kColourFrame, 1), 1);
  EXPECT_EQ(TvGetMessage(&message, frameWindow, 20000), 1);
  EXPECT_EQ(message.message, static_cast<uint32_t>(TAVRO_MSG_FRAME));
  EXPECT_EQ(Tavro_Release(handle), 1);
  TvDestroyWindow(frameWindow);
  TvDestroyWindow(window);
}

// Two cameras, each opened, streamed and released by a thread of its own, while the main thread
// looks up handles that do not exist: the handle registry, the settings store, the shared device
// table and the device name space are all met from several threads. Both cameras are opened
// before either streams, since opening a camera starts up the sensor of device 0.
class CamerasOnTheirOwnThreads : public testing::Test {
 protected:
  void SetUp() override {
    TvRegDeleteKey("Software\\Halvern\\Tavro518QXRQTSdk");
    tv::camsim::Config config = ChartCamera();
    config.slots = {0, 1};
    tv::camsim::Configure(config);
  }
};

// Opens a camera on device, waits at opened until the other camera is open too, streams until
// three frames arrived and releases it; the number of steps that worked (five when all did).
int StreamAndRelease(int device, std::latch& opened) {
  HWND window = TvCreateMessageWindow();
  HWND frameWindow = TvCreateMessageWindow();
  std::vector<uint8_t> frame(kColourFrame);
  int steps = 0;
  const uint32_t handle = Tavro_Initialize(window);
  if (handle != 0) {
    steps += Tavro_SetDeviceNumber(handle, device);
    steps += SetChartWindow(handle);
  }
  opened.arrive_and_wait();
  if (handle != 0) {
    steps += Tavro_CallBackPreview(handle, frameWindow, frame.data(), kColourFrame, 1);
    int frames = 0;
    TvMessage message{};
    while (frames < 3 && TvGetMessage(&message, frameWindow, 20000) == 1) {
      if (message.message == TAVRO_MSG_FRAME && message.lParam == 0) ++frames;
    }
    steps += frames == 3 ? 1 : 0;
    steps += Tavro_Release(handle);
  }
  TvDestroyWindow(frameWindow);
  TvDestroyWindow(window);
  return steps;
}

TEST_F(CamerasOnTheirOwnThreads, StreamAndReleaseWhileUnknownHandlesAreLookedUp) {
  std::latch opened(2);
  int steps0 = 0, steps1 = 0;
  std::atomic<bool> done{false};
  std::thread first([&] { steps0 = StreamAndRelease(0, opened); });
  std::thread second([&] { steps1 = StreamAndRelease(1, opened); });
  std::thread joiner([&] {
    first.join();
    second.join();
    done = true;
  });
  int lookups = 0, refused = 0;
  while (!done) {
    ++lookups;
    if (Tavro_GetWaitTime(0xFFFFFFF0u) == -1) ++refused;
    std::this_thread::yield();
  }
  joiner.join();
  EXPECT_EQ(steps0, 5);
  EXPECT_EQ(steps1, 5);
  EXPECT_EQ(refused, lookups);
}

}  // namespace
