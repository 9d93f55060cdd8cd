#include "imaging/filters/gamma.h"

#include <algorithm>
#include <cmath>

#include "imaging/filters/channel_table.h"
#include "imaging/filters/filter_blocks.h"

double imaging::GammaExponent(int32_t value) {
  const double g = static_cast<double>(value);
  return value <= 100 ? g / 100.0 : (g - 100.0) / 10.0 + 1.0;
}

namespace {

// T[i] = trunc(pow(i / divisor, g) * (N - 1)) for i < N, and entry N the maximum N - 1.
void FillGammaTable(imaging::ChannelTable& table, int32_t entries, double divisor,
                    double exponent) {
  const double maximum = static_cast<double>(entries - 1);
  for (int32_t i = 0; i < entries; ++i) {
    // The limit only matters for a negative exponent, where pow(0, g) is infinite.
    const double mapped = std::pow(static_cast<double>(i) / divisor, exponent) * maximum;
    table[i] = static_cast<uint16_t>(std::min(mapped, maximum));
  }
  table[entries] = static_cast<uint16_t>(maximum);
}

enum class ExponentLimit { kNone, kKeepBlack };

// 8-bit channels divide by 255, 16-bit channels by N = 2^b (not N - 1).
template <typename Sample, int Channels, ExponentLimit limit>
int32_t ApplyGamma(const imaging::KernelFrame& frame, void* param1, void*) {
  const imaging::ValueBlock* const blockPointer = imaging::BlockOf<imaging::ValueBlock>(param1);
  if (blockPointer == nullptr) return 1;
  const imaging::ValueBlock& block = *blockPointer;
  double exponent = imaging::GammaExponent(block.value);
  if (limit == ExponentLimit::kKeepBlack) exponent = std::clamp(exponent, 0.001, 99.999);
  const int32_t entries = imaging::ChannelMaximum<Sample>(block.bitDepth) + 1;
  const double divisor = sizeof(Sample) == 1 ? 255.0 : static_cast<double>(entries);
  imaging::ChannelTable table;
  FillGammaTable(table, entries, divisor, exponent);
  imaging::ApplyChannelTable<Sample, Channels>(frame, table, entries);
  return 1;
}

}  // namespace

const imaging::RasterKernel Gamma8 =
    imaging::KernelEntry<ApplyGamma<uint8_t, 1, ExponentLimit::kNone>>;
const imaging::RasterKernel Gamma16 =
    imaging::KernelEntry<ApplyGamma<uint16_t, 1, ExponentLimit::kNone>>;
const imaging::RasterKernel GammaRgb24 =
    imaging::KernelEntry<ApplyGamma<uint8_t, 3, ExponentLimit::kKeepBlack>>;
const imaging::RasterKernel GammaRgb48 =
    imaging::KernelEntry<ApplyGamma<uint16_t, 3, ExponentLimit::kNone>>;
