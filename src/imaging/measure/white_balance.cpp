/*
 * Sums the samples of a raw Bayer frame by cell position and turns the sums into red and blue
 * gains relative to green. One template serves both sample widths, and the two kernels at the end
 * wrap it. Every test that returns 0 comes before the first write to the block, so a refused
 * measurement leaves the earlier gains whole.
 */
#include "imaging/measure/white_balance.h"

#include <algorithm>

#include "imaging/filters/filter_blocks.h"
#include "imaging/measure/cell_sums.h"

namespace {

template <typename Sample>
int32_t MeasureWhiteBalance(const imaging::KernelFrame& frame, void* param1, void*) {
  if (!frame.SourceHolds(sizeof(Sample))) return 0;
  auto* const blockPointer = imaging::BlockOf<imaging::BayerParameterBlock>(param1);
  if (blockPointer == nullptr) return 0;
  imaging::BayerParameterBlock& block = *blockPointer;
  const imaging::CellSums cells =
      imaging::SumByCellPosition<Sample>(frame, block.mode, [](Sample) { return true; });
  // Cell position R holds the blue samples and B the red ones; G1 and G2 are green.
  const uint64_t greenSum = cells.sum[imaging::kCellG1] + cells.sum[imaging::kCellG2];
  const uint64_t greenCount = cells.count[imaging::kCellG1] + cells.count[imaging::kCellG2];
  const uint64_t redSum = cells.sum[imaging::kCellB];
  const uint64_t blueSum = cells.sum[imaging::kCellR];
  // A sum above 0 implies a count above 0, so none of the divisions below can divide by zero.
  if (greenSum == 0 || redSum == 0 || blueSum == 0) return 0;  // also catches empty classes

  const double g = static_cast<double>(greenSum) / static_cast<double>(greenCount);
  const double r = cells.Mean(imaging::kCellB);
  const double b = cells.Mean(imaging::kCellR);
  const double h = (g + b) + r;
  const double k = h / g / 3;
  // Limited before the conversion, which equals limiting the truncated value.
  const double limit = imaging::kMaxWhiteBalanceGain;
  // The sum h cancels out, leaving 100 x g / b. With g = 120 and r = 20 the red ratio is 600,
  // which is stored as 400.
  block.blueGain = static_cast<int32_t>(std::min(h / b / 3 * 100 / k, limit));
  block.redGain = static_cast<int32_t>(std::min(h / r / 3 * 100 / k, limit));
  block.greenGain = 100;
  return 1;
}

}  // namespace

const imaging::RasterKernel MeasureWhiteBalance8 =
    imaging::KernelEntry<MeasureWhiteBalance<uint8_t>>;
const imaging::RasterKernel MeasureWhiteBalance16 =
    imaging::KernelEntry<MeasureWhiteBalance<uint16_t>>;
