// A camera released by one application thread while another is in the middle of calls on it:
// the release unregisters the handle at once, the calls in progress finish on a camera that is
// still whole, and every call after the release fails as for an unknown handle. Frame messages a
// released camera had announced are never left pointing at freed memory. Run under the
// sanitizer builds, a use after free or a data race in any of this is reported.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "output_fixture.h"
#include "support/test_clock.h"

namespace {

using acquisition_test::ChartCamera;
using acquisition_test::FrameBytes;
using acquisition_test::kHeight;
using acquisition_test::kWidth;
using acquisition_test::SetChartWindow;
using output_acceptance::TestFilePath;

constexpr int kRounds = 200;
constexpr int32_t kColourFrame = FrameBytes(3);
// Calls that must fail after the release before a round ends: one of each kind.
constexpr int kCallKinds = 7;

// One call of kind on handle, with the frame buffer and files of the round.
int32_t Call(int kind, uint32_t handle, HWND frameWindow, std::vector<uint8_t>& frame,
             const std::string& still, const std::string& clip) {
  switch (kind) {
    case 0:
      return Tavro_SnapShot(handle, frame.data(), kColourFrame, 1);
    case 1:
      return Tavro_CallBackPreview(handle, frameWindow, frame.data(), kColourFrame, 1);
    case 2:
      return Tavro_StopPreview(handle);
    case 3:
      return Tavro_SetFilterValue(handle, 1, 10);  // brightness
    case 4:
      return Tavro_SaveImage(handle, still.c_str(), 0);
    case 5:
      return Tavro_Record(handle, clip.c_str(), 50, 0);
    default:
      return Tavro_StopPreview(handle);
  }
}

class ReleaseRace : public testing::Test {
 protected:
  void SetUp() override {
    TvRegDeleteKey("Software\\Halvern\\Tavro518QXRQTSdk");
    tv::camsim::Configure(ChartCamera());
    window = TvCreateMessageWindow();
    frameWindow = TvCreateMessageWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_NE(frameWindow, nullptr);
  }
  void TearDown() override {
    TvDestroyWindow(frameWindow);
    TvDestroyWindow(window);
  }
  uint32_t OpenCamera() {
    const uint32_t handle = Tavro_Initialize(window);
    EXPECT_NE(handle, 0u);
    EXPECT_EQ(Tavro_SetPreviewWindow(handle, nullptr, 0, 0, 0, 0), 1);
    EXPECT_EQ(SetChartWindow(handle), 1);
    EXPECT_EQ(Tavro_SetColorMode(handle, 24), 1);
    return handle;
  }
  // Drops what the round left in both queues.
  void Drain() {
    TvMessage message{};
    while (TvPeekMessage(&message, window)) {
    }
    while (TvPeekMessage(&message, frameWindow)) {
    }
  }

  // Opens a camera, starts a thread that calls on it one kind after the other, releases it from
  // this thread after a random moment, and checks what the calls after the release returned.
  void RaceOneRelease(int round, std::minstd_rand& random) {
    const std::string still = TestFilePath(".bmp");
    const std::string clip = TestFilePath(".avi");
    const uint32_t handle = OpenCamera();
    ASSERT_NE(handle, 0u);
    std::atomic<bool> released{false};
    std::atomic<int> failuresAfterRelease{0};
    std::atomic<int> successesAfterRelease{0};
    const int firstKind = static_cast<int>(random() % kCallKinds);
    std::thread caller([&] {
      // The caller's frame buffer goes when this thread ends, right after its last call: by
      // then nothing of the library may write into it any more.
      std::vector<uint8_t> frame(kColourFrame);
      int afterRelease = 0;
      for (int kind = firstKind; afterRelease < kCallKinds; kind = (kind + 1) % kCallKinds) {
        const bool wasReleased = released.load();
        const int32_t result = Call(kind, handle, frameWindow, frame, still, clip);
        if (!wasReleased) continue;
        ++afterRelease;
        (result == 0 ? failuresAfterRelease : successesAfterRelease)++;
      }
    });
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000));
    EXPECT_EQ(Tavro_Release(handle), 1);
    released = true;
    caller.join();
    EXPECT_EQ(successesAfterRelease.load(), 0) << "round " << round;
    EXPECT_EQ(failuresAfterRelease.load(), kCallKinds) << "round " << round;
    EXPECT_EQ(Tavro_Release(handle), 0);
    Drain();
  }

  HWND window = nullptr;
  HWND frameWindow = nullptr;
};

TEST_F(ReleaseRace, CallsOnAnotherThreadFinishWholeAndFailOnceTheHandleIsReleased) {
  std::minstd_rand random(7);
  // The device protocol's pauses (sensor start-up, frame geometry) pass on the test clock.
  tavro::test::TestClock clock;
  clock.WhileAdvancing(std::chrono::milliseconds(200), [&] {
    for (int round = 0; round < kRounds && !HasFailure(); ++round) RaceOneRelease(round, random);
  });
}

// Frame announcements still queued when the camera goes are withdrawn, or point at records that
// are still there: reading every one that is left is safe.
TEST_F(ReleaseRace, FrameMessagesLeftAtAReleaseAreSafeToRead) {
  std::vector<uint8_t> frame(kColourFrame);
  const uint32_t handle = OpenCamera();
  ASSERT_NE(handle, 0u);
  ASSERT_EQ(Tavro_CallBackPreview(handle, frameWindow, frame.data(), kColourFrame, 1), 1);
  // A few frames announced and not read.
  TvMessage first{};
  ASSERT_EQ(TvGetMessage(&first, frameWindow, 20000), 1);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(Tavro_Release(handle), 1);
  TvMessage message{};
  while (TvPeekMessage(&message, frameWindow)) {
    if (message.message != TAVRO_MSG_FRAME || message.wParam == 0) continue;
    const auto* info = reinterpret_cast<const FRAMEINFO*>(message.wParam);
    EXPECT_EQ(info->nSize, static_cast<int32_t>(sizeof(FRAMEINFO)));
    EXPECT_EQ(info->nWidth, kWidth);
    EXPECT_EQ(info->pBuffer, frame.data());
  }
  Drain();
}

}  // namespace
