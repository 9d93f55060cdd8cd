#pragma once
#include <cstdint>

// Which colour each raw sample carries. The Bayer mode (0 to 3) places red at one of the four
// positions of a 2 x 2 cell, counted from the first sample of stored row 0; blue sits diagonally
// opposite and green fills the other two:
//
//   mode 0: even rows G B G B ..., odd rows R G R G ...
//   mode 1: even rows R G R G ..., odd rows G B G B ...
//   mode 2: even rows B G B G ..., odd rows G R G R ...
//   mode 3: even rows G R G R ..., odd rows B G B G ...
//
// Only the low two bits of a mode are used, so no stored value selects anything else.
namespace imaging {

// The mode to use on a raw frame that was mirrored before conversion: vertical mirroring swaps
// 0 and 1, 2 and 3; horizontal mirroring swaps 0 and 2, 1 and 3 (both: 0 and 3, 1 and 2).
constexpr int32_t RemapBayerMode(int32_t mode, bool mirrorV, bool mirrorH) {
  return (mode & 3) ^ (mirrorV ? 1 : 0) ^ (mirrorH ? 2 : 0);
}

// The mode of a window cut out of a frame of that mode from column x, line y: an odd column
// shifts the layout as a horizontal mirror does, an odd line as a vertical one.
constexpr int32_t CroppedBayerMode(int32_t mode, int32_t x, int32_t y) {
  return (mode & 3) ^ (y & 1) ^ ((x & 1) << 1);
}

struct BayerLayout {
  explicit constexpr BayerLayout(int32_t mode)
      : redRowParity(((mode & 3) & 1) ^ 1), redColumnParity((mode & 3) >> 1) {}

  // Rows and columns whose samples include red; the others include blue.
  constexpr bool IsRedRow(int32_t row) const { return (row & 1) == redRowParity; }
  constexpr bool IsRedColumn(int32_t column) const { return (column & 1) == redColumnParity; }

  int32_t redRowParity;
  int32_t redColumnParity;
};

}  // namespace imaging
