#include "imaging/filters/gamma.h"

#include <algorithm>
#include <cmath>

#include "imaging/filters/filter_blocks.h"
#include "imaging/filters/kernel_frame.h"

double imaging::GammaExponent(int32_t value) {
  const double g = static_cast<double>(value);
  return value <= 100 ? g / 100.0 : (g - 100.0) / 10.0 + 1.0;
}

// T[i] = trunc(pow(i / divisor, g) * (N - 1)) for i < N, and entry N the maximum N - 1. 8-bit
// channels divide by 255, 16-bit channels by N = 2^b (not N - 1).
int32_t imaging::FillGammaTable(ChannelTable& table, const ValueBlock& block, size_t sampleBytes,
                                bool keepBlack) {
  double exponent = GammaExponent(block.value);
  if (keepBlack) exponent = std::clamp(exponent, 0.001, 99.999);
  const int32_t entries = (sampleBytes == 1 ? 255 : ChannelMaximum16(block.bitDepth)) + 1;
  const double divisor = sampleBytes == 1 ? 255.0 : static_cast<double>(entries);
  const double maximum = static_cast<double>(entries - 1);
  for (int32_t i = 0; i < entries; ++i) {
    // The limit only matters for a negative exponent, where pow(0, g) is infinite.
    const double mapped = std::pow(static_cast<double>(i) / divisor, exponent) * maximum;
    table[i] = static_cast<uint16_t>(std::min(mapped, maximum));
  }
  table[entries] = static_cast<uint16_t>(maximum);
  return entries;
}

namespace {

template <typename Sample, int Channels, bool keepBlack>
int32_t ApplyGamma(const imaging::KernelFrame& frame, void* param1, void*) {
  const imaging::ValueBlock* const blockPointer = imaging::BlockOf<imaging::ValueBlock>(param1);
  if (blockPointer == nullptr) return 1;
  imaging::ChannelTable table;
  const int32_t entries = imaging::FillGammaTable(table, *blockPointer, sizeof(Sample), keepBlack);
  imaging::ApplyChannelTable<Sample, Channels>(frame, table, entries);
  return 1;
}

}  // namespace

const imaging::RasterKernel Gamma8 = imaging::KernelEntry<ApplyGamma<uint8_t, 1, false>>;
const imaging::RasterKernel Gamma16 = imaging::KernelEntry<ApplyGamma<uint16_t, 1, false>>;
const imaging::RasterKernel GammaRgb24 = imaging::KernelEntry<ApplyGamma<uint8_t, 3, true>>;
const imaging::RasterKernel GammaRgb48 = imaging::KernelEntry<ApplyGamma<uint16_t, 3, false>>;
