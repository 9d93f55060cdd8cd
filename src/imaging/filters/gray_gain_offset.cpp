#include "imaging/filters/gray_gain_offset.h"

#include <algorithm>

#include "imaging/filters/filter_blocks.h"
#include "imaging/filters/gray_cell_position.h"
#include "imaging/filters/kernel_frame.h"

namespace {

// A sample's position follows from its stored row and column in the source buffer. Gains from the
// grey measurement may exceed 255, so the product is taken in 64 bits.
template <typename Sample>
int32_t ApplyGrayGainOffset(const imaging::KernelFrame& frame, void* param1, void*) {
  if (!frame.SourceHolds(sizeof(Sample)) || !frame.DestHolds(sizeof(Sample))) return 1;
  const GrayBlock* const blockPointer = BlockOf<GrayBlock>(param1);
  if (blockPointer == nullptr) return 1;
  const GrayBlock& block = *blockPointer;
  const int32_t maximum = sizeof(Sample) == 1 ? 255 : imaging::GrayMaximum16(block.bitDepth);
  const int32_t sourceStep = frame.sourceBpp / static_cast<int32_t>(sizeof(Sample));
  const int32_t destStep = frame.destBpp / static_cast<int32_t>(sizeof(Sample));
  for (int32_t row = 0; row < frame.Height(); ++row) {
    // Positions of the rectangle's even and odd columns in this row.
    const int32_t storedRow = frame.rect.top + row;
    const GrayCellPosition first = imaging::CellPositionAt(block.mode, storedRow, frame.rect.left);
    const GrayCellPosition second =
        imaging::CellPositionAt(block.mode, storedRow, frame.rect.left + 1);
    const int64_t gain[2] = {block.gain[first], block.gain[second]};
    const int64_t offset[2] = {block.offset[first], block.offset[second]};
    const Sample* in = frame.SourceRow<Sample>(row);
    Sample* out = frame.DestRow<Sample>(row);
    for (int32_t i = 0; i < frame.Width(); ++i) {
      const int64_t value = offset[i & 1] + gain[i & 1] * in[i * sourceStep] / 128;
      out[i * destStep] = static_cast<Sample>(std::clamp<int64_t>(value, 0, maximum));
    }
  }
  return 1;
}

}  // namespace

const RasterKernel GrayGainOffset8 = imaging::KernelEntry<ApplyGrayGainOffset<uint8_t>>;
const RasterKernel GrayGainOffset16 = imaging::KernelEntry<ApplyGrayGainOffset<uint16_t>>;
