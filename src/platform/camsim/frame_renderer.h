#pragma once
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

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

// The whole sensor as it reads out at one response and sample width: every sample scaled,
// clipped at full scale and laid out as the frame carries it. Made once per change of exposure,
// gain or sample width, so a frame is only copied out of it.
class ExposedMosaic {
 public:
  ExposedMosaic(const Mosaic& mosaic, uint32_t response, bool sixteenBit);

  bool Matches(uint32_t response, bool sixteenBit) const {
    return response == response_ && sixteenBit == sixteenBit_;
  }
  int BytesPerSample() const { return sixteenBit_ ? 2 : 1; }
  const uint8_t* Sample(int line, int column) const {
    return bytes_.data() + (size_t(line) * kSensorWidth + column) * BytesPerSample();
  }

 private:
  uint32_t response_;
  bool sixteenBit_;
  std::vector<uint8_t> bytes_;
};

// Reads frames out of the sensor as the camera does: the wire carries only a frame's sample
// count, so the sensor sends whole lines from its first line on until the count is filled. The
// scene is scaled by the sensor's response and clipped at full scale; lines below the sensor's
// last line read as 0.
class FrameRenderer {
 public:
  explicit FrameRenderer(std::shared_ptr<const Mosaic> mosaic) : mosaic_(std::move(mosaic)) {}

  // Lines read out (the last one perhaps in part) for a frame of that many samples.
  static uint32_t Lines(uint32_t samples) {
    return static_cast<uint32_t>((uint64_t{samples} + kSensorWidth - 1) / kSensorWidth);
  }
  // The scene at the frame's response and sample width.
  std::shared_ptr<const ExposedMosaic> Expose(const FrameSetup& frame) const {
    return std::make_shared<const ExposedMosaic>(*mosaic_, frame.response, frame.sixteenBit);
  }
  // Writes the first `samples` samples of the frame (1 or 2 bytes each) to out, from the scene
  // exposed as the frame is.
  void Render(const FrameSetup& frame, const ExposedMosaic& exposed, uint8_t* out,
              uint32_t samples) const;

 private:
  std::shared_ptr<const Mosaic> mosaic_;
};

}  // namespace tv::camsim
