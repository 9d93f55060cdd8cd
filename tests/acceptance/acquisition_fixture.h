#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/camsim/camsim_control.h"
#include "recorded_codes.h"
#include "tavro/tavro518qx.h"

namespace acquisition_test {

// The capture window's first column: across the border of the still chart's first two bars
// (white, yellow at column 200), so that no frame is uniform.
constexpr int kChartX = 168;
constexpr int kWidth = 64;
constexpr int kHeight = 48;

// The simulator for the tests: still chart, frames as fast as they can be made.
inline tv::camsim::Config ChartCamera() {
  tv::camsim::Config config;
  config.rate = tv::camsim::Rate::kMax;
  config.scene = tv::camsim::Scene::StillBars();
  return config;
}

// A kWidth x kHeight capture window on the chart, from column kChartX and line y; 1 or 0.
inline int32_t SetChartWindow(uint32_t handle, int32_t y = 0) {
  return Tavro_SetCaptureWindowEx(handle, 1600, kChartX, kWidth, 1200, y, kHeight);
}

// Height x stride of a kWidth x kHeight image of that many bytes per pixel.
constexpr int32_t FrameBytes(int bytesPerPixel) {
  return kHeight * ((kWidth * bytesPerPixel + 3) & ~3);
}

// A camera opened through the library on the simulated camera, with an application window, a
// frame window, a kWidth x kHeight capture window on the chart from line windowY, no preview
// window and stored settings at their defaults; released at the end.
class OpenedCamera : public testing::Test {
 protected:
  explicit OpenedCamera(tv::camsim::Config config = ChartCamera(), int32_t windowY = 0)
      : config_(std::move(config)), windowY_(windowY) {}

  void SetUp() override {
    TvRegDeleteKey("Software\\Halvern\\Tavro518QXRQTSdk");
    tv::camsim::Configure(config_);
    window = TvCreateMessageWindow();
    frameWindow = TvCreateMessageWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_NE(frameWindow, nullptr);
    handle = Tavro_Initialize(window);
    ASSERT_NE(handle, 0u);
    ASSERT_EQ(Tavro_SetPreviewWindow(handle, nullptr, 0, 0, 0, 0), 1);
    ASSERT_EQ(SetChartWindow(handle, windowY_), 1);
    Codes();
  }

  // Releasing the camera stops its worker before the buffers go. A test that releases the
  // camera itself sets handle to 0.
  void TearDown() override {
    if (handle != 0) {
      EXPECT_EQ(Tavro_Release(handle), 1);
    }
    TvDestroyWindow(frameWindow);
    TvDestroyWindow(window);
  }

  std::vector<int32_t> Codes() { return acceptance::RecordedCodes(handle, window); }

  // The next message for the frame window, waiting generously.
  bool NextFrameMessage(TvMessage* message, int timeoutMs = 20000) {
    return TvGetMessage(message, frameWindow, timeoutMs) == 1;
  }
  // The record of the next frame-ready message; null (with a failure) when another came.
  const FRAMEINFO* NextFrameReady() {
    TvMessage message{};
    if (!NextFrameMessage(&message)) {
      ADD_FAILURE() << "no frame within the wait";
      return nullptr;
    }
    EXPECT_EQ(message.message, static_cast<uint32_t>(TAVRO_MSG_FRAME));
    EXPECT_EQ(message.lParam, 0) << "frame problem";
    return reinterpret_cast<const FRAMEINFO*>(message.wParam);
  }

  HWND window = nullptr;
  HWND frameWindow = nullptr;
  uint32_t handle = 0;
  // Frames go here; it outlives the camera, whose worker writes into it until released.
  std::vector<uint8_t> buffer = std::vector<uint8_t>(FrameBytes(8));

 private:
  tv::camsim::Config config_;
  int32_t windowY_;
};

// true when rows rows of rowBytes bytes, stride apart, hold two different byte values.
inline bool HasDetail(const uint8_t* pixels, int rows, int rowBytes, int stride) {
  for (int y = 0; y < rows; ++y) {
    const uint8_t* row = pixels + y * stride;
    if (std::any_of(row, row + rowBytes, [&](uint8_t b) { return b != pixels[0]; })) return true;
  }
  return false;
}
inline bool HasDetail(const std::vector<uint8_t>& frame, int bytesPerPixel) {
  return HasDetail(frame.data(), kHeight, kWidth * bytesPerPixel,
                   (kWidth * bytesPerPixel + 3) & ~3);
}

}  // namespace acquisition_test
