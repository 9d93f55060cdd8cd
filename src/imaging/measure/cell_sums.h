#pragma once
#include <array>
#include <cstdint>

#include "imaging/filters/filter_blocks.h"
#include "imaging/filters/gray_cell_position.h"
#include "imaging/filters/kernel_frame.h"

namespace imaging {

// Sums and counts of raw samples per position of the 2 x 2 cell (by GrayCellPosition).
struct CellSums {
  std::array<uint64_t, 4> sum{};
  std::array<uint64_t, 4> count{};

  bool AnyEmpty() const {
    return count[kCellR] == 0 || count[kCellG1] == 0 || count[kCellG2] == 0 || count[kCellB] == 0;
  }
  double Mean(GrayCellPosition position) const {
    return static_cast<double>(sum[position]) / static_cast<double>(count[position]);
  }
};

// Adds every source sample of the frame for which counted(sample) holds to its cell position,
// found from the mode and the sample's stored row and column.
template <typename Sample, typename Counted>
CellSums SumByCellPosition(const KernelFrame& frame, int32_t mode, Counted counted) {
  CellSums sums;
  const int32_t step = frame.sourceBpp / static_cast<int32_t>(sizeof(Sample));
  for (int32_t row = 0; row < frame.Height(); ++row) {
    // One row holds two positions, alternating from the rectangle's first column.
    uint64_t rowSum[2] = {0, 0};
    uint64_t rowCount[2] = {0, 0};
    const Sample* in = frame.SourceRow<Sample>(row);
    for (int32_t i = 0; i < frame.Width(); ++i) {
      const Sample v = in[i * step];
      const bool take = counted(v);
      rowSum[i & 1] += take ? v : 0;
      rowCount[i & 1] += take ? 1 : 0;
    }
    const int32_t storedRow = frame.rect.top + row;
    for (int32_t parity = 0; parity < 2; ++parity) {
      const GrayCellPosition position = CellPositionAt(mode, storedRow, frame.rect.left + parity);
      sums.sum[position] += rowSum[parity];
      sums.count[position] += rowCount[parity];
    }
  }
  return sums;
}

}  // namespace imaging
