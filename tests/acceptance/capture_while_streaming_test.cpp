// The capture window and device selection while the camera streams: neither may touch the
// sensor or the frame buffers under the running transfer.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <thread>

#include "capture_fixture.h"

namespace {

using capture_test::OpenCamera;
using tv::camsim::CameraAt;

// Whole sensor lines down to the window's last: 1600 x 240, a multiple of 1024.
constexpr uint32_t kSmallSamples = 1600 * 240;

// Cameras at slots 0 and 1, streaming a small window.
class Streaming : public OpenCamera {
 protected:
  Streaming() : OpenCamera({0, 1}) {}

  void SetUp() override {
    OpenCamera::SetUp();
    ASSERT_EQ(Tavro_SetCaptureWindowEx(handle, 1600, 0, 320, 1200, 0, 240), 1);
    ASSERT_EQ(Tavro_StartPreview(handle), 1);
    ASSERT_TRUE(FramesArrive());
  }

  void TearDown() override {
    EXPECT_EQ(Tavro_StopPreview(handle), 1);
    OpenCamera::TearDown();
  }

  // True when camera 0 delivers more frames within a generous wait.
  static bool FramesArrive() {
    const uint64_t before = CameraAt(0).FramesDelivered();
    for (int wait = 0; wait < 2000; ++wait) {
      if (CameraAt(0).FramesDelivered() > before + 2) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
};

TEST_F(Streaming, SelectingADeviceIsRefusedWithTwoAndChangesNothing) {
  EXPECT_EQ(Tavro_SetDeviceNumber(handle, 1), 0);
  EXPECT_EQ(Codes(), std::vector<int32_t>{ErrDeviceUnavailable});
  uint32_t value = 0;
  EXPECT_EQ(TvRegGetDword("Software\\Halvern\\Tavro518QXRQTSdk\\Camera_00\\Gain", "Global", &value),
            0)
      << "no settings saved";
  EXPECT_TRUE(CameraAt(1).Commands().empty());
  EXPECT_TRUE(FramesArrive());
}

TEST_F(Streaming, ANewWindowWaitsForTheNextStart) {
  EXPECT_EQ(Tavro_SetCaptureWindowEx(handle, 1600, 0, 640, 1200, 0, 480), 1);
  EXPECT_EQ(Tavro_Width(handle), 640);
  EXPECT_EQ(CameraAt(0).FrameSamples(), kSmallSamples);
  EXPECT_TRUE(FramesArrive());

  ASSERT_EQ(Tavro_StopPreview(handle), 1);
  ASSERT_EQ(Tavro_StartPreview(handle), 1);
  EXPECT_EQ(CameraAt(0).FrameSamples(), 1600u * 480u);
  EXPECT_TRUE(FramesArrive());
  EXPECT_TRUE(Codes().empty());
}

using Idle = OpenCamera;

// A window the driver refuses stays stored, and the next preparation refuses it too.
TEST_F(Idle, AWindowTheDriverRefusesFailsTheNextSnapshotWithSeven) {
  EXPECT_EQ(Tavro_SetCaptureWindowEx(handle, 1600, 0, 2, 1200, 0, 2), 0);
  EXPECT_EQ(Codes(), std::vector<int32_t>{ErrCaptureWindow});
  EXPECT_EQ(Tavro_SnapShot(handle, nullptr, 0, 0), 0);
  EXPECT_EQ(Codes(), (std::vector<int32_t>{ErrCaptureWindow, ErrNotAvailable}));
}

}  // namespace
