#include "imaging/filters/sharpness.h"

#include <algorithm>
#include <array>
#include <limits>

#include "imaging/filters/filter_blocks.h"
#include "imaging/filters/kernel_frame.h"

namespace {

// The box of a pixel reaches two samples back and one forward in each direction.
constexpr int32_t kBoxBefore = 2;
constexpr int32_t kBoxAfter = 1;
constexpr int32_t kBorder = 2;

template <typename Sample, int Channels>
int32_t ApplySharpen(const imaging::KernelFrame& frame, void* param1, void*) {
  const ValueBlock& block = BlockOf<ValueBlock>(param1);
  const int32_t strength = block.value;
  const int32_t maximum = imaging::ChannelMaximum<Sample>(block.bitDepth);
  constexpr size_t kPixelBytes = Channels * sizeof(Sample);
  if (!frame.SourceHolds(kPixelBytes) || !frame.DestHolds(kPixelBytes)) return 1;
  // T[k] = (k - M) S / 10 turns the per-pixel multiply and divide into one lookup; it covers every
  // difference v - mean of two values 0 .. M. Limiting an entry to -M .. M changes no clamped
  // result and keeps any strength from overflowing.
  constexpr size_t kCapacity = 2 * (static_cast<size_t>(std::numeric_limits<Sample>::max()) + 1);
  std::array<int32_t, kCapacity> table;
  for (int32_t k = 0; k <= 2 * maximum; ++k) {
    const int64_t step = static_cast<int64_t>(k - maximum) * strength / 10;
    table[k] = static_cast<int32_t>(std::clamp<int64_t>(step, -maximum, maximum));
  }

  const int32_t sourceStep = frame.sourceBpp / static_cast<int32_t>(sizeof(Sample));
  const int32_t destStep = frame.destBpp / static_cast<int32_t>(sizeof(Sample));
  const auto top = static_cast<Sample>(maximum);
  for (int32_t row = kBorder; row < frame.Height() - kBorder; ++row) {
    std::array<const Sample*, kBoxBefore + kBoxAfter + 1> box;
    for (int32_t r = 0; r < static_cast<int32_t>(box.size()); ++r) {
      box[r] = frame.SourceRow<Sample>(row - kBoxBefore + r);
    }
    const Sample* centre = box[kBoxBefore];
    Sample* out = frame.DestRow<Sample>(row);
    for (int32_t column = kBorder; column < frame.Width() - kBorder; ++column) {
      for (int32_t c = 0; c < Channels; ++c) {
        int32_t sum = 0;
        for (const Sample* line : box) {
          for (int32_t dx = -kBoxBefore; dx <= kBoxAfter; ++dx) {
            sum += std::min(line[(column + dx) * sourceStep + c], top);
          }
        }
        const int32_t mean = sum >> 4;
        const int32_t v = std::min(centre[column * sourceStep + c], top);
        const int32_t result = v + table[v - mean + maximum];
        out[column * destStep + c] = static_cast<Sample>(std::clamp(result, 0, maximum));
      }
    }
  }
  return 1;
}

}  // namespace

const RasterKernel Sharpen8 = imaging::KernelEntry<ApplySharpen<uint8_t, 1>>;
const RasterKernel Sharpen16 = imaging::KernelEntry<ApplySharpen<uint16_t, 1>>;
const RasterKernel SharpenRgb24 = imaging::KernelEntry<ApplySharpen<uint8_t, 3>>;
const RasterKernel SharpenRgb48 = imaging::KernelEntry<ApplySharpen<uint16_t, 3>>;
