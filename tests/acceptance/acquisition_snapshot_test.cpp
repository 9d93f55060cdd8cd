// Snapshots, capture mode and the copy of the current image, through the exports.
#include <gtest/gtest.h>

#include <unistd.h>

#include <numeric>

#include "acquisition_fixture.h"
#include "platform/child_process.h"

namespace {

using acquisition_test::ChartCamera;
using acquisition_test::FrameBytes;
using acquisition_test::HasDetail;
using acquisition_test::kHeight;
using acquisition_test::kWidth;
using acquisition_test::OpenedCamera;

constexpr int32_t kColourFrame = FrameBytes(3);

class Snapshots : public OpenedCamera {};

TEST_F(Snapshots, InIdleAndCaptureModeDeliverTheChart) {
  ASSERT_EQ(Tavro_SnapShot(handle, buffer.data(), kColourFrame, 1), 1);
  ASSERT_TRUE(HasDetail(buffer, 3));
  const std::vector<uint8_t> idleFrame(buffer.begin(), buffer.begin() + kColourFrame);

  ASSERT_EQ(Tavro_Capture(handle), 1);
  for (int shot = 0; shot < 3; ++shot) {
    std::fill(buffer.begin(), buffer.end(), 0);
    ASSERT_EQ(Tavro_SnapShot(handle, buffer.data(), kColourFrame, 1), 1);
    // A still chart gives the same frame every time.
    EXPECT_TRUE(std::equal(idleFrame.begin(), idleFrame.end(), buffer.begin()));
  }
  EXPECT_TRUE(Codes().empty());
  // Capture mode stays until it is closed.
  EXPECT_EQ(Tavro_StartPreview(handle), 0);
  EXPECT_EQ(Codes(), std::vector<int32_t>{ErrNotAvailable});
  EXPECT_EQ(Tavro_Close(handle), 1);
  EXPECT_EQ(Tavro_StartPreview(handle), 1);
  EXPECT_EQ(Tavro_StopPreview(handle), 1);
}

TEST_F(Snapshots, WithoutBufferTheFrameIsStillProcessed) {
  ASSERT_EQ(Tavro_SnapShot(handle, nullptr, 0, 0), 1);
  ASSERT_EQ(Tavro_GetImage(handle, buffer.data(), kColourFrame, 1), 1);
  EXPECT_TRUE(HasDetail(buffer, 3));
  EXPECT_TRUE(Codes().empty());
}

TEST_F(Snapshots, ABufferOneByteShortFailsWithFiveRecordedTwice) {
  EXPECT_EQ(Tavro_SnapShot(handle, buffer.data(), kColourFrame - 1, 1), 0);
  EXPECT_EQ(Codes(), (std::vector<int32_t>{ErrResource, ErrResource}));
  EXPECT_EQ(Tavro_GetImage(handle, buffer.data(), kColourFrame - 1, 1), 0);
  EXPECT_EQ(Codes(), (std::vector<int32_t>{ErrResource, ErrResource}));
  EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](uint8_t b) { return b == 0; }));
}

// Row order 1 is memory order, the top of the picture first; 0 the last memory row first.
class SnapshotRowOrder : public OpenedCamera {
 protected:
  // The still chart's bright bars end at line 800 and its dark grey ramp starts: the frame shows
  // both, the bars on top.
  SnapshotRowOrder() : OpenedCamera(ChartCamera(), 800 - kHeight / 2) {}
};

TEST_F(SnapshotRowOrder, OneGivesTheTopFirstAndZeroTheBottomFirst) {
  ASSERT_EQ(Tavro_SetColorMode(handle, 8), 1);
  std::vector<uint8_t> topDown(FrameBytes(1)), bottomUp(FrameBytes(1));
  ASSERT_EQ(Tavro_SnapShot(handle, topDown.data(), FrameBytes(1), 1), 1);
  ASSERT_EQ(Tavro_GetImage(handle, bottomUp.data(), FrameBytes(1), 0), 1);
  ASSERT_TRUE(HasDetail(topDown, 1));
  auto rowSum = [](const std::vector<uint8_t>& frame, int row) {
    return std::accumulate(frame.begin() + row * kWidth, frame.begin() + (row + 1) * kWidth, 0);
  };
  EXPECT_GT(rowSum(topDown, 0), 2 * rowSum(topDown, kHeight - 1));
  for (int row = 0; row < kHeight; ++row) {
    EXPECT_TRUE(std::equal(topDown.begin() + row * kWidth, topDown.begin() + (row + 1) * kWidth,
                           bottomUp.begin() + (kHeight - 1 - row) * kWidth))
        << "row " << row;
  }
}

// A window the driver refuses fails every preparation, and no frame reaches the images or the
// buffer (the guard bytes after the frame stay as they are).
TEST_F(Snapshots, AWindowTheDriverRefusesFailsTheSnapshotWithSeven) {
  EXPECT_EQ(Tavro_SetCaptureWindowEx(handle, 1600, 0, 2, 1200, 0, 2), 0);
  EXPECT_EQ(Codes(), std::vector<int32_t>{ErrCaptureWindow});
  std::fill(buffer.begin(), buffer.end(), 0xA5);
  EXPECT_EQ(Tavro_SnapShot(handle, buffer.data(), 2 * 8, 1), 0);
  EXPECT_EQ(Codes(), (std::vector<int32_t>{ErrCaptureWindow, ErrNotAvailable}));
  EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](uint8_t b) { return b == 0xA5; }));
  EXPECT_EQ(Tavro_StartPreview(handle), 0);
  EXPECT_EQ(Codes(), (std::vector<int32_t>{ErrCaptureWindow, ErrNotAvailable}));
}

// A camera of another process previews the device: the shared table refuses it here.
TEST_F(Snapshots, ADeviceHeldByAnotherProcessIsRefusedWithOneThenTwo) {
  int ready[2], done[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(done), 0);
  const pid_t child = tavro::test::StartChild([&] {
    const HWND childWindow = TvCreateMessageWindow();
    const uint32_t camera = Tavro_Initialize(childWindow);
    Tavro_SetPreviewWindow(camera, nullptr, 0, 0, 0, 0);
    const char started = Tavro_StartPreview(camera) == 1 ? 'y' : 'n';
    char go = 0;
    const bool told = write(ready[1], &started, 1) == 1 && read(done[0], &go, 1) == 1;
    Tavro_Release(camera);
    return told && started == 'y' ? 0 : 1;
  });
  ASSERT_GT(child, 0);
  char started = 0;
  ASSERT_EQ(read(ready[0], &started, 1), 1);
  EXPECT_EQ(started, 'y');

  EXPECT_EQ(Tavro_StartPreview(handle), 0);
  EXPECT_EQ(Tavro_GetLastError(handle), ErrNotAvailable);
  EXPECT_EQ(Tavro_GetLastError(handle), ErrDeviceUnavailable);
  EXPECT_EQ(Tavro_GetLastError(handle), 0);
  // Posted as they were recorded.
  for (const int32_t code : {ErrDeviceUnavailable, ErrNotAvailable}) {
    TvMessage message{};
    ASSERT_EQ(TvPeekMessage(&message, window), 1);
    EXPECT_EQ(message.lParam, code);
  }
  EXPECT_EQ(Tavro_SnapShot(handle, nullptr, 0, 0), 0);
  EXPECT_EQ(Codes(), (std::vector<int32_t>{ErrDeviceUnavailable, ErrNotAvailable}));

  const char go = 'g';
  EXPECT_EQ(write(done[1], &go, 1), 1);
  EXPECT_EQ(tavro::test::WaitChild(child), 0);
  for (int fd : {ready[0], ready[1], done[0], done[1]}) close(fd);
  // Released with the other camera.
  EXPECT_EQ(Tavro_SnapShot(handle, buffer.data(), kColourFrame, 1), 1);
  EXPECT_TRUE(HasDetail(buffer, 3));
}

TEST_F(Snapshots, AnUnknownHandleDoesNothing) {
  const uint32_t unknown = handle + 1;
  EXPECT_EQ(Tavro_SnapShot(unknown, buffer.data(), kColourFrame, 1), 0);
  EXPECT_EQ(Tavro_Capture(unknown), 0);
  EXPECT_EQ(Tavro_GetImage(unknown, buffer.data(), kColourFrame, 1), 0);
  EXPECT_EQ(Tavro_Close(unknown), 0);
  EXPECT_TRUE(Codes().empty());
  EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](uint8_t b) { return b == 0; }));
}

}  // namespace
