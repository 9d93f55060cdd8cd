#pragma once
#include <cstdint>

// The AVX2 path of the demosaic's interior (bayer_demosaic.h): one output row at a time, tightly
// packed 24 or 48-bit pixels. Bit for bit the plain kernels' results; only called when
// ActiveSimdPath() is kAvx2.
namespace imaging::avx2 {

// Output row j of the interior and what it reads: source rows j - 2 .. j + 1 and the destination
// row, each pointing at the frame's column 0.
struct DemosaicRow {
  const uint8_t* above2;  // row j - 2
  const uint8_t* above;   // row j - 1
  const uint8_t* here;    // row j
  const uint8_t* below;   // row j + 1
  uint8_t* out;
  int32_t width;       // frame columns; the interior is columns 2 .. width - 3
  bool redRow;         // row j carries red (else blue)
  bool redColumnEven;  // even frame columns carry red (else blue)
  int32_t redFactor;   // gain factors in 1/2048 of the blend, 0 .. 2047
  int32_t blueFactor;
};

// The narrowest frame whose interior rows these functions convert.
inline constexpr int32_t kMinDemosaicWidth = 40;

// Converts columns 2 .. width - 3 of the row, 8-bit samples into 24-bit pixels.
void DemosaicRow8To24(const DemosaicRow& row);
// The same for 16-bit samples into 48-bit pixels. False when a sample of the four rows exceeds
// 4095, whose sums this path does not hold: the row is then left (perhaps part written) to the
// plain path.
bool DemosaicRow16To48(const DemosaicRow& row);

}  // namespace imaging::avx2
