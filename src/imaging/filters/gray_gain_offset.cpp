#include "imaging/filters/gray_gain_offset.h"

#include <algorithm>
#include <array>

#include "imaging/filters/filter_blocks.h"
#include "imaging/filters/gray_cell_position.h"
#include "imaging/filters/kernel_frame.h"
#include "imaging/row_bands.h"

namespace {

// The rule for one sample. Gains from the grey measurement may exceed 255, so the product is
// taken in 64 bits.
int32_t GainAndOffset(int64_t gain, int64_t offset, int32_t value, int32_t maximum) {
  return static_cast<int32_t>(std::clamp<int64_t>(offset + gain * value / 128, 0, maximum));
}

// Positions of the rectangle's even and odd columns in one of its rows: a sample's position
// follows from its stored row and column in the source buffer.
struct RowPositions {
  imaging::GrayCellPosition even;
  imaging::GrayCellPosition odd;
};

RowPositions PositionsOfRow(const imaging::KernelFrame& frame, int32_t mode, int32_t row) {
  const int32_t storedRow = frame.rect.top + row;
  return {imaging::CellPositionAt(mode, storedRow, frame.rect.left),
          imaging::CellPositionAt(mode, storedRow, frame.rect.left + 1)};
}

// Runs op(positions, in, out, sourceStep, destStep) for each row of a frame of Sample pixels, in
// row bands on the frame workers; a step counts samples.
template <typename Sample, typename RowOp>
void ForEachRow(const imaging::KernelFrame& frame, int32_t mode, RowOp op) {
  const int32_t sourceStep = frame.sourceBpp / static_cast<int32_t>(sizeof(Sample));
  const int32_t destStep = frame.destBpp / static_cast<int32_t>(sizeof(Sample));
  imaging::ForEachRowBand(frame.Height(), int64_t{frame.Width()} * frame.destBpp,
                          [&](int32_t first, int32_t end) {
                            for (int32_t row = first; row < end; ++row) {
                              op(PositionsOfRow(frame, mode, row), frame.SourceRow<Sample>(row),
                                 frame.DestRow<Sample>(row), sourceStep, destStep);
                            }
                          });
}

// The block, or null when there is none or a buffer's pixels are smaller than a sample.
template <typename Sample>
const imaging::GrayBlock* UsableBlock(const imaging::KernelFrame& frame, void* param1) {
  if (!frame.SourceHolds(sizeof(Sample)) || !frame.DestHolds(sizeof(Sample))) return nullptr;
  return imaging::BlockOf<imaging::GrayBlock>(param1);
}

// 16-bit samples: the rule computed per sample.
int32_t ApplyGrayGainOffset16(const imaging::KernelFrame& frame, void* param1, void*) {
  const imaging::GrayBlock* const block = UsableBlock<uint16_t>(frame, param1);
  if (block == nullptr) return 1;
  const int32_t maximum = imaging::GrayMaximum16(block->bitDepth);
  const int32_t width = frame.Width();
  ForEachRow<uint16_t>(frame, block->mode,
                       [&](RowPositions positions, const uint16_t* in, uint16_t* out,
                           int32_t sourceStep, int32_t destStep) {
                         const imaging::GrayCellPosition at[2] = {positions.even, positions.odd};
                         for (int32_t i = 0; i < width; ++i) {
                           const imaging::GrayCellPosition p = at[i & 1];
                           out[i * destStep] = static_cast<uint16_t>(GainAndOffset(
                               block->gain[p], block->offset[p], in[i * sourceStep], maximum));
                         }
                       });
  return 1;
}

// 8-bit samples: the rule for every value of each cell position, made once per call, and then
// one lookup per sample in the table of the sample's position.
int32_t ApplyGrayGainOffset8(const imaging::KernelFrame& frame, void* param1, void*) {
  const imaging::GrayBlock* const block = UsableBlock<uint8_t>(frame, param1);
  if (block == nullptr) return 1;
  std::array<std::array<uint8_t, 256>, 4> tables;
  for (int32_t p = 0; p < 4; ++p) {
    for (int32_t v = 0; v < 256; ++v) {
      tables[p][v] = static_cast<uint8_t>(GainAndOffset(block->gain[p], block->offset[p], v, 255));
    }
  }
  const int32_t width = frame.Width();
  ForEachRow<uint8_t>(frame, block->mode,
                      [&](RowPositions positions, const uint8_t* in, uint8_t* out,
                          int32_t sourceStep, int32_t destStep) {
                        const uint8_t* const even = tables[positions.even].data();
                        const uint8_t* const odd = tables[positions.odd].data();
                        // Column pairs, so that each lookup uses a fixed table.
                        int32_t i = 0;
                        for (; i + 1 < width; i += 2) {
                          out[i * destStep] = even[in[i * sourceStep]];
                          out[(i + 1) * destStep] = odd[in[(i + 1) * sourceStep]];
                        }
                        if (i < width) out[i * destStep] = even[in[i * sourceStep]];
                      });
  return 1;
}

}  // namespace

const imaging::RasterKernel GrayGainOffset8 = imaging::KernelEntry<ApplyGrayGainOffset8>;
const imaging::RasterKernel GrayGainOffset16 = imaging::KernelEntry<ApplyGrayGainOffset16>;
