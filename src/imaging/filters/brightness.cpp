#include "imaging/filters/brightness.h"

#include <cmath>

#include "imaging/filters/filter_blocks.h"
#include "imaging/filters/kernel_frame.h"

float BrightnessFactor(int32_t value) {
  const double magnitude = std::fabs(static_cast<double>(value));
  double factor = 1.0;
  if (value < 0) {
    factor = 1.0 - magnitude * 0.00392156862745098;
  } else if (value > 0) {
    factor = 1.0 + magnitude * 0.0392156862745098;
  }
  return static_cast<float>(factor);
}

namespace {

// One single-precision multiply per channel. Clamping before the conversion equals truncating
// and then clamping, and keeps out-of-range products away from the integer conversion.
template <typename Sample, int Channels>
int32_t ApplyBrightness(const imaging::KernelFrame& frame, void* param1, void*) {
  const ValueBlock* const blockPointer = BlockOf<ValueBlock>(param1);
  if (blockPointer == nullptr) return 1;
  const ValueBlock& block = *blockPointer;
  const float factor = BrightnessFactor(block.value);
  const auto top = static_cast<float>(imaging::ChannelMaximum<Sample>(block.bitDepth));
  imaging::MapSamples<Sample, Channels>(frame, [factor, top](Sample v) {
    const float product = static_cast<float>(v) * factor;
    const float clamped = product < 0.0f ? 0.0f : (product > top ? top : product);
    return static_cast<Sample>(static_cast<int32_t>(clamped));
  });
  return 1;
}

}  // namespace

const RasterKernel Brightness8 = imaging::KernelEntry<ApplyBrightness<uint8_t, 1>>;
const RasterKernel Brightness16 = imaging::KernelEntry<ApplyBrightness<uint16_t, 1>>;
const RasterKernel BrightnessRgb24 = imaging::KernelEntry<ApplyBrightness<uint8_t, 3>>;
const RasterKernel BrightnessRgb48 = imaging::KernelEntry<ApplyBrightness<uint16_t, 3>>;
