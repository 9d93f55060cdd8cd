#pragma once
#include <chrono>
#include <cstdint>
#include <memory>

#include "platform/camsim/scene_mosaic.h"

namespace tv::camsim {

// How the sensor answers light: proportional to the exposure lines (1252 - exposure value) and
// to the global gain, as a 16.16 fixed-point factor that is exactly 1 at exposure value 2 and
// gain 512, the settings of a fresh camera.
uint32_t SensorResponse(uint32_t exposureValue, uint32_t globalGain);

// Read-out time of a frame: 1920 clocks of 1/36 MHz per line, twice that at half clock.
std::chrono::nanoseconds FrameTime(uint32_t lines, bool halfClock);

// What one frame is made of, fixed when its read-out starts.
struct FrameSetup {
  uint32_t samples = 0;      // the programmed sample count
  bool sixteenBit = false;   // little-endian 16-bit words, else bytes holding bits 2..9
  bool subSampling = false;  // only every fourth line pair of the sensor is read out
  uint32_t response = 0;     // SensorResponse of the frame
  int shift = 0;             // columns the scene has moved, even so the Bayer phase stays
};

// Reads frames out of the sensor: lines of the readout window's width, first line first, the
// scene scaled by the sensor's response and clipped at full scale; lines below the sensor's last
// line read as 0.
class FrameRenderer {
 public:
  FrameRenderer(std::shared_ptr<const Mosaic> mosaic, ReadoutWindow window)
      : mosaic_(std::move(mosaic)), window_(window) {}

  uint32_t Lines(uint32_t samples) const {
    return static_cast<uint32_t>((uint64_t{samples} + window_.width - 1) / window_.width);
  }
  // Writes the first `samples` samples of the frame (1 or 2 bytes each) to out.
  void Render(const FrameSetup& frame, uint8_t* out, uint32_t samples) const;

 private:
  std::shared_ptr<const Mosaic> mosaic_;
  ReadoutWindow window_;
};

}  // namespace tv::camsim
