#pragma once
#include <array>
#include <cstdint>

#include "imaging/filters/filter_blocks.h"

namespace imaging {

// Position within the 2 x 2 cell of the raw sample at a stored row and column, for Bayer modes 0
// to 3 (mode taken modulo 4). The position named R is the sample the Bayer conversion treats as
// blue and the position named B its red; both G positions are green.
constexpr GrayCellPosition CellPositionAt(int32_t mode, int32_t row, int32_t column) {
  // [mode][row parity][column parity]
  constexpr GrayCellPosition kTable[4][2][2] = {
      {{kCellG1, kCellR}, {kCellB, kCellG2}},
      {{kCellB, kCellG2}, {kCellG1, kCellR}},
      {{kCellR, kCellG1}, {kCellG2, kCellB}},
      {{kCellG2, kCellB}, {kCellR, kCellG1}},
  };
  return kTable[mode & 3][row & 1][column & 1];
}

}  // namespace imaging
