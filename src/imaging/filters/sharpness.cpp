#include "imaging/filters/sharpness.h"

#include <algorithm>
#include <array>
#include <limits>

#include "imaging/filters/filter_blocks.h"
#include "imaging/filters/kernel_frame.h"
#include "imaging/row_bands.h"

namespace {

// The 4 x 4 box of a pixel reaches two samples back and one forward in each direction (rows
// y - 2 .. y + 1 and columns x - 2 .. x + 1).
constexpr int32_t kBoxWidth = 4;
constexpr int32_t kBoxBefore = 2;
constexpr int32_t kBorder = 2;
// Columns whose box sums are made from one set of column sums.
constexpr int32_t kRunColumns = 512;
constexpr int32_t kShortLaneMaximum = std::numeric_limits<int16_t>::max() / 16;

// Filters the frame's rows with the step table, in lanes of type Lane, which must hold 16 times
// the channel maximum.
template <typename Sample, int Channels, typename Lane>
void SharpenRows(const imaging::KernelFrame& frame, const int32_t* table, int32_t maximum) {
  const int32_t sourceStep = frame.sourceBpp / static_cast<int32_t>(sizeof(Sample));
  const int32_t destStep = frame.destBpp / static_cast<int32_t>(sizeof(Sample));
  const bool packed = sourceStep == Channels && destStep == Channels;
  const auto top = static_cast<Sample>(maximum);
  const int32_t lastColumn = frame.Width() - kBorder;  // exclusive
  // A run of columns goes through flat rows of channel values on the stack, one loop per step, so
  // that every step but the table lookup vectorises. The box sums are built from sums over the
  // box's four rows, one per channel of each column.
  // Rows go in bands over the frame workers, each with run rows of its own.
  constexpr int32_t kRunValues = kRunColumns * Channels;
  const auto sharpenBand = [&](int32_t firstBandRow, int32_t endBandRow) {
    std::array<Lane, (kRunColumns + kBoxWidth - 1) * Channels> columnSums;
    std::array<Lane, kRunValues> values, indices, steps;
    std::array<Sample, kRunValues> results;
    for (int32_t row = kBorder + firstBandRow; row < kBorder + endBandRow; ++row) {
      const Sample* line0 = frame.SourceRow<Sample>(row - 2);
      const Sample* line1 = frame.SourceRow<Sample>(row - 1);
      const Sample* centre = frame.SourceRow<Sample>(row);
      const Sample* line3 = frame.SourceRow<Sample>(row + 1);
      const auto columnSum = [&](int32_t at) {
        return std::min(line0[at], top) + std::min(line1[at], top) + std::min(centre[at], top) +
               std::min(line3[at], top);
      };
      Sample* out = frame.DestRow<Sample>(row);
      for (int32_t first = kBorder; first < lastColumn; first += kRunColumns) {
        const int32_t end = std::min(first + kRunColumns, lastColumn);
        const int32_t count = (end - first) * Channels;
        // Columns first - 2 .. end, the reach of the boxes of columns first .. end - 1.
        const int32_t summed = end - first + kBoxWidth - 1;
        const int32_t from = (first - kBoxBefore) * sourceStep;
        if (packed) {
          for (int32_t k = 0; k < summed * Channels; ++k) {
            columnSums[k] = static_cast<Lane>(columnSum(from + k));
          }
          for (int32_t k = 0; k < count; ++k)
            values[k] = std::min(centre[first * Channels + k], top);
        } else {
          for (int32_t i = 0; i < summed; ++i) {
            for (int32_t c = 0; c < Channels; ++c) {
              columnSums[i * Channels + c] =
                  static_cast<Lane>(columnSum(from + i * sourceStep + c));
            }
          }
          for (int32_t i = 0; i < end - first; ++i) {
            for (int32_t c = 0; c < Channels; ++c) {
              values[i * Channels + c] = std::min(centre[(first + i) * sourceStep + c], top);
            }
          }
        }
        // Value k of the run is channel k % Channels of column first + k / Channels; its box spans
        // column sums k .. k + 3 Channels in steps of Channels.
        for (int32_t k = 0; k < count; ++k) {
          const Lane box =
              static_cast<Lane>(columnSums[k] + columnSums[k + Channels] +
                                columnSums[k + 2 * Channels] + columnSums[k + 3 * Channels]);
          indices[k] = static_cast<Lane>(values[k] - (box >> 4) + maximum);
        }
        for (int32_t k = 0; k < count; ++k) steps[k] = static_cast<Lane>(table[indices[k]]);
        for (int32_t k = 0; k < count; ++k) {
          const Lane sum = static_cast<Lane>(values[k] + steps[k]);
          results[k] = static_cast<Sample>(
              std::clamp(sum, static_cast<Lane>(0), static_cast<Lane>(maximum)));
        }
        if (packed) {
          std::copy_n(results.data(), count, out + first * Channels);
        } else {
          for (int32_t i = 0; i < end - first; ++i) {
            for (int32_t c = 0; c < Channels; ++c) {
              out[(first + i) * destStep + c] = results[i * Channels + c];
            }
          }
        }
      }
    }
  };
  imaging::ForEachRowBand(frame.Height() - 2 * kBorder, int64_t{frame.Width()} * frame.destBpp,
                          sharpenBand);
}

template <typename Sample, int Channels>
int32_t ApplySharpen(const imaging::KernelFrame& frame, void* param1, void*) {
  const imaging::ValueBlock* const blockPointer = imaging::BlockOf<imaging::ValueBlock>(param1);
  if (blockPointer == nullptr) return 1;
  const imaging::ValueBlock& block = *blockPointer;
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

  // Sums of 16 values up to 2047 fit 16-bit lanes, twice as many to a vector as 32-bit ones: all
  // 8-bit pictures and 16-bit ones of up to 11 bits.
  if (sizeof(Sample) == 1 || maximum <= kShortLaneMaximum) {
    SharpenRows<Sample, Channels, int16_t>(frame, table.data(), maximum);
  } else if constexpr (sizeof(Sample) > 1) {
    SharpenRows<Sample, Channels, int32_t>(frame, table.data(), maximum);
  }
  return 1;
}

}  // namespace

const imaging::RasterKernel Sharpen8 = imaging::KernelEntry<ApplySharpen<uint8_t, 1>>;
const imaging::RasterKernel Sharpen16 = imaging::KernelEntry<ApplySharpen<uint16_t, 1>>;
const imaging::RasterKernel SharpenRgb24 = imaging::KernelEntry<ApplySharpen<uint8_t, 3>>;
const imaging::RasterKernel SharpenRgb48 = imaging::KernelEntry<ApplySharpen<uint16_t, 3>>;
