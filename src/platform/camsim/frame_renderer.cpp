/*
 * Turns a scene mosaic into frame bytes in two stages. ExposedMosaic scales the whole sensor area
 * once for a given response and sample width; Render then copies lines out of it, applying shift
 * and sub-sampling, so it can serve many frames.
 */
#include "platform/camsim/frame_renderer.h"

#include <algorithm>
#include <cstring>

namespace tv::camsim {
namespace {

constexpr uint32_t kFrameLines = 1252;
constexpr uint32_t kFreshExposureLines = kFrameLines - 2;
constexpr uint32_t kFreshGain = 512;
constexpr long long kLineClocks = 1920;
constexpr long long kClockHz = 36'000'000;

// The response is a 16-bit fixed-point factor with 65536 as one: level 600 at 131072 gives 1200,
// clipped to 1023.
inline uint32_t Scaled(uint16_t level, uint32_t response) {
  return std::min<uint32_t>((level * response) >> 16, kFullScale);
}

void ScaleRun8(const uint16_t* source, uint8_t* out, int count, uint32_t response) {
  for (int i = 0; i < count; ++i) out[i] = static_cast<uint8_t>(Scaled(source[i], response) >> 2);
}

// Low byte first: 1023 becomes FF 03.
void ScaleRun16(const uint16_t* source, uint8_t* out, int count, uint32_t response) {
  for (int i = 0; i < count; ++i) {
    const uint32_t v = Scaled(source[i], response);
    out[2 * i] = static_cast<uint8_t>(v);
    out[2 * i + 1] = static_cast<uint8_t>(v >> 8);
  }
}

}  // namespace

// A larger exposure value means fewer exposed lines, and from 1252 on the result is 0 instead of
// wrapping. Value 2 with gain 512 gives 65536, with gain 256 half that. The shifted product needs
// 64 bits.
uint32_t SensorResponse(uint32_t exposureValue, uint32_t globalGain) {
  const uint64_t lines = exposureValue < kFrameLines ? kFrameLines - exposureValue : 0;
  return static_cast<uint32_t>((lines * globalGain << 16) / (kFreshExposureLines * kFreshGain));
}

// 1252 lines at full clock are 2,403,840 clocks, about 66.8 ms. Multiplying before dividing keeps
// the fraction of a microsecond.
std::chrono::nanoseconds FrameTime(uint32_t lines, bool halfClock) {
  const long long clocks = lines * kLineClocks * (halfClock ? 2 : 1);
  return std::chrono::nanoseconds(clocks * 1'000'000'000 / kClockHz);
}

ExposedMosaic::ExposedMosaic(const Mosaic& mosaic, uint32_t response, bool sixteenBit)
    : response_(response), sixteenBit_(sixteenBit), bytes_(mosaic.size() * BytesPerSample()) {
  const int count = static_cast<int>(mosaic.size());
  (sixteenBit ? ScaleRun16 : ScaleRun8)(mosaic.data(), bytes_.data(), count, response);
}

// Fills exactly the requested samples in lines of 1600; the last line may be partial.
void FrameRenderer::Render(const FrameSetup& frame, const ExposedMosaic& exposed, uint8_t* out,
                           uint32_t samples) const {
  const size_t bytesPerSample = exposed.BytesPerSample();
  const int firstColumn = frame.shift % kSensorWidth;
  uint32_t done = 0;
  for (uint32_t line = 0; done < samples; ++line) {
    const int count = static_cast<int>(std::min<uint32_t>(kSensorWidth, samples - done));
    uint8_t* target = out + size_t{done} * bytesPerSample;
    const uint32_t sensorLine = frame.subSampling ? (line / 2) * 8 + (line & 1) : line;
    if (sensorLine >= uint32_t(kSensorHeight)) {
      std::memset(target, 0, size_t(count) * bytesPerSample);
    } else {
      // A moved chart wraps around: the line's end first, then its start.
      const int first = std::min(count, kSensorWidth - firstColumn);
      std::memcpy(target, exposed.Sample(int(sensorLine), firstColumn), first * bytesPerSample);
      std::memcpy(target + first * bytesPerSample, exposed.Sample(int(sensorLine), 0),
                  (count - first) * bytesPerSample);
    }
    done += count;
  }
}

}  // namespace tv::camsim
