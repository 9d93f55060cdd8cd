#include "imaging/filters/brightness.h"

#include <cmath>

#include "imaging/filters/channel_table.h"
#include "imaging/filters/filter_blocks.h"
#include "imaging/filters/kernel_frame.h"

float imaging::BrightnessFactor(int32_t value) {
  const double magnitude = std::fabs(static_cast<double>(value));
  double factor = 1.0;
  if (value < 0) {
    factor = 1.0 - magnitude * 0.00392156862745098;
  } else if (value > 0) {
    factor = 1.0 + magnitude * 0.0392156862745098;
  }
  return static_cast<float>(factor);
}

// The single-precision product depends on the value alone, so it is made once for every value a
// sample can hold (16-bit values above the bit depth scale like any other) and the picture is then
// one table lookup per channel. Clamping before the conversion equals truncating and then
// clamping, and keeps out-of-range products away from the integer conversion.
int32_t imaging::FillBrightnessTable(ChannelTable& table, const ValueBlock& block,
                                     size_t sampleBytes) {
  const float factor = BrightnessFactor(block.value);
  const int32_t maximum = sampleBytes == 1 ? 255 : ChannelMaximum16(block.bitDepth);
  const auto top = static_cast<float>(maximum);
  const int32_t values = sampleBytes == 1 ? 256 : 65536;
  for (int32_t v = 0; v < values; ++v) {
    const float product = static_cast<float>(v) * factor;
    const float clamped = product < 0.0f ? 0.0f : (product > top ? top : product);
    table[v] = static_cast<uint16_t>(clamped);
  }
  table[values] = static_cast<uint16_t>(maximum);
  return values;
}

namespace {

template <typename Sample, int Channels>
int32_t ApplyBrightness(const imaging::KernelFrame& frame, void* param1, void*) {
  const imaging::ValueBlock* const blockPointer = imaging::BlockOf<imaging::ValueBlock>(param1);
  if (blockPointer == nullptr) return 1;
  imaging::ChannelTable table;
  const int32_t entries = imaging::FillBrightnessTable(table, *blockPointer, sizeof(Sample));
  imaging::ApplyChannelTable<Sample, Channels>(frame, table, entries);
  return 1;
}

}  // namespace

const imaging::RasterKernel Brightness8 = imaging::KernelEntry<ApplyBrightness<uint8_t, 1>>;
const imaging::RasterKernel Brightness16 = imaging::KernelEntry<ApplyBrightness<uint16_t, 1>>;
const imaging::RasterKernel BrightnessRgb24 = imaging::KernelEntry<ApplyBrightness<uint8_t, 3>>;
const imaging::RasterKernel BrightnessRgb48 = imaging::KernelEntry<ApplyBrightness<uint16_t, 3>>;
