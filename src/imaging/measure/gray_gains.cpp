/*
 * Measures a raw grey frame and replaces the gains in the caller's GrayBlock. The bit depth picks
 * the sample type, and SumByCellPosition gathers sums and counts for each cell position. Gains are
 * written only after all checks pass, so a result of 0 leaves the block unchanged.
 */
#include "imaging/measure/gray_gains.h"

#include <algorithm>

#include "imaging/filters/filter_blocks.h"
#include "imaging/measure/cell_sums.h"

namespace {

template <typename Sample>
int32_t MeasureGains(const imaging::KernelFrame& frame, imaging::GrayBlock& block,
                     int32_t maximum) {
  if (frame.sourceBpp != sizeof(Sample)) return 0;
  const auto top = static_cast<Sample>(maximum);
  const imaging::CellSums cells = imaging::SumByCellPosition<Sample>(
      frame, block.mode, [top](Sample v) { return v != 0 && v != top; });
  // Must come before the divisions: an empty position has no mean. Zeros are not counted, so each
  // remaining mean is at least 1.
  if (cells.AnyEmpty()) return 0;

  const imaging::GrayCellPosition positions[4] = {imaging::kCellR, imaging::kCellG1,
                                                  imaging::kCellG2, imaging::kCellB};
  double brightest = 0.0;
  for (imaging::GrayCellPosition p : positions) brightest = std::max(brightest, cells.Mean(p));
  for (imaging::GrayCellPosition p : positions) {
    // With means of 100 and 80, the gains are 128 and 160; 128 means unchanged.
    block.gain[p] = static_cast<int32_t>(brightest / cells.Mean(p) * 128);
  }
  return 1;
}

// Samples are bytes at bit depth 8 and words at any other.
int32_t MeasureByBitDepth(const imaging::KernelFrame& frame, void* param1, void*) {
  imaging::GrayBlock* const blockPointer = imaging::BlockOf<imaging::GrayBlock>(param1);
  if (blockPointer == nullptr) return 0;
  imaging::GrayBlock& block = *blockPointer;
  if (block.bitDepth == 8) return MeasureGains<uint8_t>(frame, block, 255);
  return MeasureGains<uint16_t>(frame, block, imaging::GrayMaximum16(block.bitDepth));
}

}  // namespace

const imaging::RasterKernel MeasureGrayGains = imaging::KernelEntry<MeasureByBitDepth>;
