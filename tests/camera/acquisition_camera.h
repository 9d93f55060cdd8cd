#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "imaging/dib_image.h"
#include "simulated_camera.h"

namespace tavro::test {

// Where a small capture window starts on the simulated sensor: across the border of the still
// chart's first two bars (white, yellow at column 200), so that no frame of it is uniform.
constexpr int kChartX = 168;

// The simulated camera for acquisition tests: still chart, frames as fast as they can be made.
inline tv::camsim::Config ChartCamera() {
  tv::camsim::Config config;
  config.rate = tv::camsim::Rate::kMax;
  config.scene = tv::camsim::Scene::StillBars();
  return config;
}

// An initialised camera on a simulated camera with a width x height capture window from column
// kChartX of the first line, its
// application window and a frame window, and settings that give a bright picture with neutral
// colours: global gain 512 at exposure value 2 (the simulator's unit response), Bayer gains
// 100 %, the sensor's Bayer mode 3 and a 1 ms poll interval. No preview window is configured.
class AcquisitionCamera : public SimulatedCamera {
 public:
  AcquisitionCamera(int width, int height, const tv::camsim::Config& config) {
    // Init makes a driver of its own, which probes the slots of this configuration.
    tv::camsim::Configure(config);
    camera.Init(window.get());
    CTavroTestPeer::SetWindowField(camera, &settings::CAPTUREWINDOW::nTotalH, width);
    CTavroTestPeer::SetWindowField(camera, &settings::CAPTUREWINDOW::nWidth, width);
    CTavroTestPeer::SetWindowField(camera, &settings::CAPTUREWINDOW::nTotalV, height);
    CTavroTestPeer::SetWindowField(camera, &settings::CAPTUREWINDOW::nHeight, height);
    CTavroTestPeer::SetWindowField(camera, &settings::CAPTUREWINDOW::nStartH, kChartX);
    CTavroTestPeer::SetWindowField(camera, &settings::CAPTUREWINDOW::nStartV, 0);
    CTavroTestPeer::SetSubSample(camera, 0);
    CTavroTestPeer::Preview(camera).Place(nullptr, {0, 0, 0, 0});
    camera::FramePipelineTestPeer::Analog(camera).nGlobalGain = 512;
    camera::FramePipelineTestPeer::Analog(camera).nExposure = 2;
    camera::FramePipelineTestPeer::Analog(camera).nMirrorH =
        camera::FramePipelineTestPeer::Analog(camera).nMirrorV = 0;
    camera::FramePipelineTestPeer::Filter(camera).nBayerGainRed =
        camera::FramePipelineTestPeer::Filter(camera).nBayerGainGreen = 100;
    camera::FramePipelineTestPeer::Filter(camera).nBayerGainBlue = 100;
    camera::FramePipelineTestPeer::Filter(camera).nBayerMode = 3;
    camera.SetWaitTime(1);
    CTavroTestPeer::SetColorModeIndex(camera, 2);
    Codes();
  }
  AcquisitionCamera(int width, int height) : AcquisitionCamera(width, height, ChartCamera()) {}
  // A test whose buffers take frames closes the camera before they go (in TearDown).
  ~AcquisitionCamera() { camera.Close(); }

  // The next message for the frame window, waiting generously; false when none came.
  bool NextFrameMessage(TvMessage* message, int timeoutMs = 20000) {
    return TvGetMessage(message, frameWindow.get(), timeoutMs) == 1;
  }

  MessageWindow frameWindow;
};

// true when the pixels (row padding left out) hold at least two different byte values: a black,
// white or otherwise uniform frame never passes.
inline bool HasDetail(const CDibImage& image) {
  if (image.Bits() == nullptr) return false;
  const uint8_t first = image.Bits()[0];
  const int rowBytes = image.Width() * image.BytesPerPixel();
  for (int y = 0; y < image.Height(); ++y) {
    const uint8_t* row = image.Bits() + static_cast<std::ptrdiff_t>(y) * image.Stride();
    if (std::any_of(row, row + rowBytes, [first](uint8_t b) { return b != first; })) return true;
  }
  return false;
}

// The image's pixel memory as it is laid out, padding included.
inline std::vector<uint8_t> PixelMemory(const CDibImage& image) {
  return std::vector<uint8_t>(image.Bits(), image.Bits() + image.PixelBytes());
}

}  // namespace tavro::test
