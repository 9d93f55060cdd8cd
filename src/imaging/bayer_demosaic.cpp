#include "imaging/bayer_demosaic.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "imaging/bayer_demosaic_avx2.h"
#include "imaging/bayer_layout.h"
#include "imaging/pixel_rows.h"
#include "imaging/row_bands.h"
#include "imaging/simd_path.h"

namespace imaging {
namespace {

// How samples of one depth are read and written, and the largest channel value.
template <typename Sample>
struct Depth;

// Sum is the type of the chunked path's column sums and blends, and Scale applies a gain factor
// to a blend: (blend x factor) >> 11, limited to kMax.
template <>
struct Depth<uint8_t> {
  static constexpr int32_t kMax = 255;
  // An 8-bit blend (at most 16 x 255) and a factor times 32 (at most 2047 x 32) both fit in
  // 16 bits, so the product's high half is (blend x factor) >> 11: one 16-bit multiply per lane.
  using Sum = uint16_t;
  static Sum Scale(int32_t blend, int32_t factor) {
    const uint32_t product =
        static_cast<uint32_t>(static_cast<uint16_t>(blend)) * static_cast<uint16_t>(factor << 5);
    return static_cast<Sum>(std::min<uint32_t>(product >> 16, kMax));
  }
  static int32_t Load(const uint8_t* p) { return *p; }
  static void Store(uint8_t* p, int32_t value) { *p = static_cast<uint8_t>(value); }
};

template <>
struct Depth<uint16_t> {
  static constexpr int32_t kMax = 1023;
  using Sum = int32_t;
  static Sum Scale(int32_t blend, int32_t factor) { return std::min((blend * factor) >> 11, kMax); }
  static int32_t Load(const uint8_t* p) { return LoadWord(p); }
  static void Store(uint8_t* p, int32_t value) { StoreWord(p, static_cast<uint16_t>(value)); }
};

// Red and blue scale factors in 1/2048 of the 16-weight blend, so 100 % gives 128. Gains outside
// 0 .. 1599 % (a stored setting may hold anything) are limited to what keeps the product of a
// blend of 16-bit samples and its factor inside 32 bits; negative gains act as 0.
constexpr int32_t kMaxGainFactor = 2047;

int32_t GainFactor(int32_t percent) {
  const double factor = std::trunc(percent * 1.28);
  return static_cast<int32_t>(std::clamp(factor, 0.0, static_cast<double>(kMaxGainFactor)));
}

struct GainFactors {
  int32_t red;
  int32_t blue;
};

// The 4 x 4 samples around output pixel (x, y): rows y - 2 .. y + 1 and columns x - 2 .. x + 1,
// each substituted at the frame's edges. Index = offset + 2.
enum NeighbourIndex : int { kBack2 = 0, kBack1 = 1, kHere = 2, kNext = 3 };

struct Neighbourhood {
  const uint8_t* row[4];
  ptrdiff_t column[4];  // byte offsets within a row
};

template <typename Sample>
inline int32_t At(const Neighbourhood& n, int rowIndex, int columnIndex) {
  return Depth<Sample>::Load(n.row[rowIndex] + n.column[columnIndex]);
}

// The 9:3:3:1 blend of the four samples of one colour nearest to the corner point. Along each axis
// they lie at offsets 0 and -2 when the pixel's own row (column) carries the colour, else at -1 and
// +1; the first of each pair is the nearer.
template <typename Sample>
inline int32_t Blend(const Neighbourhood& n, bool ownRow, bool ownColumn) {
  const int nearRow = ownRow ? kHere : kBack1;
  const int farRow = ownRow ? kBack2 : kNext;
  const int nearColumn = ownColumn ? kHere : kBack1;
  const int farColumn = ownColumn ? kBack2 : kNext;
  return 9 * At<Sample>(n, nearRow, nearColumn) +
         3 * (At<Sample>(n, nearRow, farColumn) + At<Sample>(n, farRow, nearColumn)) +
         At<Sample>(n, farRow, farColumn);
}

// redRow / redColumn: whether the sample's row / column carries red (else blue).
template <typename Sample>
inline void DemosaicPixel(const Neighbourhood& n, bool redRow, bool redColumn, GainFactors gains,
                          uint8_t* out) {
  constexpr int32_t kMax = Depth<Sample>::kMax;
  // The cell's two greens lie on the diagonal through (x, y) when the sample there is green.
  const int32_t greens = redRow != redColumn
                             ? At<Sample>(n, kBack1, kBack1) + At<Sample>(n, kHere, kHere)
                             : At<Sample>(n, kBack1, kHere) + At<Sample>(n, kHere, kBack1);
  const int32_t green = std::min(greens >> 1, kMax);
  const int32_t red = std::min((Blend<Sample>(n, redRow, redColumn) * gains.red) >> 11, kMax);
  const int32_t blue = std::min((Blend<Sample>(n, !redRow, !redColumn) * gains.blue) >> 11, kMax);
  Depth<Sample>::Store(out, blue);
  Depth<Sample>::Store(out + sizeof(Sample), green);
  Depth<Sample>::Store(out + 2 * sizeof(Sample), red);
}

// The kernel's arguments, seen as one frame: the source rectangle, written from (x, y).
struct Frame {
  const uint8_t* source;
  int32_t sourceStride;
  uint8_t* dest;
  int32_t destStride;
  int32_t left, top, width, height;
  int32_t x, y;
  BayerLayout layout;
  GainFactors gains;

  const uint8_t* SourceRow(int32_t row) const {
    return source + static_cast<ptrdiff_t>(top + row) * sourceStride;
  }
  uint8_t* DestRow(int32_t row) const {
    return dest + static_cast<ptrdiff_t>(y + row) * destStride;
  }
};

// A neighbour index outside 0 .. last moves four samples inwards, keeping its colour.
inline int32_t Substitute(int32_t index, int32_t last) {
  return index < 0 ? index + 4 : (index > last ? index - 4 : index);
}

// The reference path: frame pixel (i, j) from its neighbourhood, substituted at the edges (inside
// the frame substitution changes nothing). Used by the border, and for the interior of frames
// narrower than one chunk of the path below.
template <typename Sample, typename SourceStep, typename DestStep>
inline void ConvertPixel(const Frame& frame, int32_t i, int32_t j, SourceStep sourceStep,
                         DestStep destStep) {
  Neighbourhood n;
  for (int k = 0; k < 4; ++k) {
    n.row[k] = frame.SourceRow(Substitute(j + k - 2, frame.height - 1)) +
               static_cast<ptrdiff_t>(frame.left) * sourceStep;
    n.column[k] = static_cast<ptrdiff_t>(Substitute(i + k - 2, frame.width - 1)) * sourceStep;
  }
  DemosaicPixel<Sample>(n, frame.layout.IsRedRow(frame.top + j),
                        frame.layout.IsRedColumn(frame.left + i), frame.gains,
                        frame.DestRow(j) + static_cast<ptrdiff_t>(frame.x + i) * destStep);
}

// The interior runs in chunks of kChunk pixels through planar rows of Depth::Sum (16-bit lanes for
// 8-bit frames). The bilinear blend is separable: with V(c) = 3 S(c, near row) + S(c, far row) of
// one colour, the blend at a pixel is 3 V(near column) + V(far column), bit for bit the same sum as
// DemosaicPixel's. The chunk's columns are split by parity, so that within each half every pixel
// has the same colour class: the loops have constant trip counts, no branches and no selects, and
// vectorise at -O2.
constexpr int32_t kChunk = 64;
constexpr int32_t kColumnSlack = 8;
constexpr int32_t kPairs = kChunk / 2;
// Entries per parity of the split column rows: a chunk needs kPairs + 3 of them, and their last
// column stays within the kChunk + kColumnSlack columns from first - 2 that a chunk may read.
constexpr int32_t kSplitColumns = (kChunk + kColumnSlack) / 2;

template <typename Sample, typename SourceStep, typename DestStep>
void ConvertInteriorChunk(const Frame& frame, int32_t j, int32_t first, SourceStep sourceStep,
                          DestStep destStep) {
  using D = Depth<Sample>;
  using Sum = typename D::Sum;
  constexpr int32_t kMax = D::kMax;
  const bool redRow = frame.layout.IsRedRow(frame.top + j);
  const auto row = [&](int32_t offset) {
    return frame.SourceRow(Substitute(j + offset, frame.height - 1)) +
           static_cast<ptrdiff_t>(frame.left + first - 2) * sourceStep;
  };
  // Rows of the red and blue samples nearest the corner: the own row and two before it, or the
  // rows just before and after.
  const uint8_t* const redNear = redRow ? row(0) : row(-1);
  const uint8_t* const redFar = redRow ? row(-2) : row(1);
  const uint8_t* const blueNear = redRow ? row(-1) : row(0);
  const uint8_t* const blueFar = redRow ? row(1) : row(-2);
  const uint8_t* const above = row(-1);
  const uint8_t* const here = row(0);

  // Column u counts from first - 2, so pixel t (column first + t) is at u = t + 2 and pixel pair q
  // (pixels 2q, 2q + 1) at u = 2q + 2, 2q + 3. Even u carry one of red and blue, called E here,
  // odd u the other, O: red is E when pixel 0 sits in a red column.
  const bool redIsEven = frame.layout.IsRedColumn(frame.left + first);
  const uint8_t* const evenNear = redIsEven ? redNear : blueNear;
  const uint8_t* const evenFar = redIsEven ? redFar : blueFar;
  const uint8_t* const oddNear = redIsEven ? blueNear : redNear;
  const uint8_t* const oddFar = redIsEven ? blueFar : redFar;
  // The green pair of a pixel whose own sample is green lies on the diagonal (u - 1 above, u here),
  // else on the other one (u above, u - 1 here). Pixel 2q is green when its column's colour is red
  // in a blue row or blue in a red row; either way one of its greens comes from the odd columns of
  // one row (greensOdd) and one from the even columns of the other (greensEven).
  const bool evenPixelGreen = redIsEven != redRow;
  const uint8_t* const greensOdd = evenPixelGreen ? above : here;
  const uint8_t* const greensEven = evenPixelGreen ? here : above;

  // Split column rows: evenSums[m] and oddSums[m] are V at u = 2m and u = 2m + 1, oddGreens[m] and
  // evenGreens[m] the green samples there.
  Sum evenSums[kSplitColumns], oddSums[kSplitColumns];
  Sum oddGreens[kSplitColumns], evenGreens[kSplitColumns];
  for (int32_t m = 0; m < kSplitColumns; ++m) {
    const ptrdiff_t even = static_cast<ptrdiff_t>(2 * m) * sourceStep;
    const ptrdiff_t odd = even + sourceStep;
    evenSums[m] = static_cast<Sum>(3 * D::Load(evenNear + even) + D::Load(evenFar + even));
    oddSums[m] = static_cast<Sum>(3 * D::Load(oddNear + odd) + D::Load(oddFar + odd));
    oddGreens[m] = static_cast<Sum>(D::Load(greensOdd + odd));
    evenGreens[m] = static_cast<Sum>(D::Load(greensEven + even));
  }
  // Pixel 2q (u = 2q + 2) sits in an E column: its E blend is 3 E(2q + 2) + E(2q), its O blend
  // 3 O(2q + 1) + O(2q + 3). Pixel 2q + 1 (u = 2q + 3) sits in an O column: 3 O(2q + 3) + O(2q + 1)
  // and 3 E(2q + 2) + E(2q + 4).
  const int32_t evenFactor = redIsEven ? frame.gains.red : frame.gains.blue;
  const int32_t oddFactor = redIsEven ? frame.gains.blue : frame.gains.red;
  Sum evenColour[kChunk], oddColour[kChunk], green[kChunk];
  for (int32_t q = 0; q < kPairs; ++q) {
    const Sum nearEven = static_cast<Sum>(3 * evenSums[q + 1]);
    evenColour[2 * q] = D::Scale(static_cast<Sum>(nearEven + evenSums[q]), evenFactor);
    evenColour[2 * q + 1] = D::Scale(static_cast<Sum>(nearEven + evenSums[q + 2]), evenFactor);
    oddColour[2 * q] = D::Scale(static_cast<Sum>(3 * oddSums[q] + oddSums[q + 1]), oddFactor);
    oddColour[2 * q + 1] = D::Scale(static_cast<Sum>(3 * oddSums[q + 1] + oddSums[q]), oddFactor);
    green[2 * q] = std::min<Sum>(static_cast<Sum>(oddGreens[q] + evenGreens[q + 1]) >> 1, kMax);
    green[2 * q + 1] =
        std::min<Sum>(static_cast<Sum>(oddGreens[q + 1] + evenGreens[q + 1]) >> 1, kMax);
  }
  const Sum* const red = redIsEven ? evenColour : oddColour;
  const Sum* const blue = redIsEven ? oddColour : evenColour;
  uint8_t* out = frame.DestRow(j) + static_cast<ptrdiff_t>(frame.x + first) * destStep;
  const auto storePixel = [&](int32_t t) {
    uint8_t* pixel = out + static_cast<ptrdiff_t>(t) * destStep;
    D::Store(pixel, blue[t]);
    D::Store(pixel + sizeof(Sample), green[t]);
    D::Store(pixel + 2 * sizeof(Sample), red[t]);
  };
  // Tightly packed 8-bit pixels are laid out in 32-bit words, four pixels to three words, and the
  // chunk goes out with one copy: three byte stores per pixel do not vectorise, the shifts do.
  // Pixels with a fourth channel, which must keep its value, and 16-bit pixels, whose word stores
  // cost no more than this, are stored channel by channel.
  constexpr int32_t kPixelBytes = 3;
  if (sizeof(Sample) != 1 || destStep != kPixelBytes) {
    for (int32_t t = 0; t < kChunk; ++t) storePixel(t);
    return;
  }
  uint32_t pixels[kChunk];
  for (int32_t t = 0; t < kChunk; ++t) {
    pixels[t] = static_cast<uint32_t>(blue[t]) | static_cast<uint32_t>(green[t]) << 8 |
                static_cast<uint32_t>(red[t]) << 16;
  }
  uint32_t laidOut[kChunk / 4 * 3];
  for (int32_t g = 0; g < kChunk / 4; ++g) {
    const uint32_t* p = &pixels[4 * g];
    laidOut[3 * g] = p[0] | p[1] << 24;
    laidOut[3 * g + 1] = p[1] >> 8 | p[2] << 16;
    laidOut[3 * g + 2] = p[2] >> 16 | p[3] << 8;
  }
  static_assert(sizeof laidOut == kChunk * kPixelBytes);
  std::memcpy(out, laidOut, sizeof laidOut);
}

// The AVX2 path of interior row j of tightly packed pixels; false when it leaves the row to the
// plain path.
template <typename Sample>
bool ConvertVectorRow(const Frame& frame, int32_t j) {
#if defined(__x86_64__)
  const auto row = [&](int32_t offset) {
    return frame.SourceRow(Substitute(j + offset, frame.height - 1)) +
           static_cast<ptrdiff_t>(frame.left) * sizeof(Sample);
  };
  const avx2::DemosaicRow vectorRow{
      row(-2),
      row(-1),
      row(0),
      row(1),
      frame.DestRow(j) + static_cast<ptrdiff_t>(frame.x) * 3 * sizeof(Sample),
      frame.width,
      frame.layout.IsRedRow(frame.top + j),
      frame.layout.IsRedColumn(frame.left),
      frame.gains.red,
      frame.gains.blue};
  if constexpr (sizeof(Sample) == 1) {
    avx2::DemosaicRow8To24(vectorRow);
    return true;
  } else {
    return avx2::DemosaicRow16To48(vectorRow);
  }
#else
  return false;
#endif
}

// Columns 2 .. W - 3 of row j, any row of the frame: the rows a pixel reads are substituted at the
// frame's top and bottom (inside, substitution changes nothing), and these columns need no
// substitution of their own. Runs in chunks, on the vector path where vectorRows allows it.
template <typename Sample, typename SourceStep, typename DestStep>
void ConvertRow(const Frame& frame, int32_t j, SourceStep sourceStep, DestStep destStep,
                bool vectorRows) {
  if (vectorRows && ConvertVectorRow<Sample>(frame, j)) return;
  const int32_t end = frame.width - 2;
  // A chunk at column i reads columns i - 2 .. i + kChunk + kColumnSlack - 3.
  const int32_t lastChunk = frame.width - kChunk - kColumnSlack + 2;
  int32_t i = 2;
  for (; i <= lastChunk; i += kChunk) {
    ConvertInteriorChunk<Sample>(frame, j, i, sourceStep, destStep);
  }
  // One more chunk moved back to the last place it fits; the columns it repeats come out the
  // same. The few columns after it go pixel by pixel, as do rows narrower than a chunk.
  if (i > 2 && i < lastChunk + kChunk) {
    ConvertInteriorChunk<Sample>(frame, j, lastChunk, sourceStep, destStep);
    i = lastChunk + kChunk;
  }
  for (; i < end; ++i) ConvertPixel<Sample>(frame, i, j, sourceStep, destStep);
}

// Whether rows go through the AVX2 path: tightly packed pixels, wide enough.
template <typename Sample, typename SourceStep, typename DestStep>
bool UsesVectorRows(const Frame& frame, SourceStep sourceStep, DestStep destStep) {
  return ActiveSimdPath() == SimdPath::kAvx2 &&
         destStep == 3 * static_cast<int32_t>(sizeof(Sample)) &&
         sourceStep == static_cast<int32_t>(sizeof(Sample)) &&
         frame.width >= avx2::kMinDemosaicWidth;
}

template <typename Sample, typename SourceStep, typename DestStep>
void ConvertInterior(const Frame& frame, SourceStep sourceStep, DestStep destStep) {
  const bool vectorRows = UsesVectorRows<Sample>(frame, sourceStep, destStep);
  // Each row reads only the source, so the rows go in bands over the frame workers.
  ForEachRowBand(frame.height - 4, int64_t{frame.width} * destStep,
                 [&](int32_t first, int32_t end) {
                   for (int32_t j = 2 + first; j < 2 + end; ++j) {
                     ConvertRow<Sample>(frame, j, sourceStep, destStep, vectorRows);
                   }
                 });
}

// A pixel of the substituting per-pixel path costs about as much as this many of the rows' path:
// the weight by which the column bands are split over the frame workers.
constexpr int64_t kPixelPathWeight = 16;

template <typename Sample, typename SourceStep, typename DestStep>
void ConvertBorder(const Frame& frame, SourceStep sourceStep, DestStep destStep) {
  if (frame.width < 4 || frame.height < 4) return;  // a substitute would fall outside as well
  const auto convert = [&](int32_t i, int32_t j) {
    ConvertPixel<Sample>(frame, i, j, sourceStep, destStep);
  };
  // The row bands: their inner columns as rows of the interior are, with substituted rows.
  const bool vectorRows = UsesVectorRows<Sample>(frame, sourceStep, destStep);
  for (const int32_t j : {0, 1, frame.height - 2, frame.height - 1}) {
    for (const int32_t i : {0, 1, frame.width - 2, frame.width - 1}) convert(i, j);
    ConvertRow<Sample>(frame, j, sourceStep, destStep, vectorRows);
  }
  // The corners are done with the row bands; the column bands need only the rows in between.
  ForEachRowBand(frame.height - 4, 4 * kPixelPathWeight * destStep,
                 [&](int32_t first, int32_t end) {
                   for (int32_t j = 2 + first; j < 2 + end; ++j) {
                     for (const int32_t i : {0, 1, frame.width - 2, frame.width - 1}) convert(i, j);
                   }
                 });
}

// Unpacks the kernel arguments and runs pass(frame, sourceStep, destStep) with the usual pixel
// sizes as constants.
template <typename Sample, typename Pass>
int32_t RunPass(uint8_t* dest, const uint8_t* source, const RECT* rect, int32_t x, int32_t y,
                uint16_t destBytesPerPixel, uint16_t sourceBytesPerPixel, int32_t destStride,
                int32_t sourceStride, void* param1, Pass pass) {
  constexpr int32_t kSampleBytes = sizeof(Sample);
  constexpr int32_t kPixelBytes = 3 * kSampleBytes;
  const auto* const* block = static_cast<const BayerParameterBlock* const*>(param1);
  if (block == nullptr || *block == nullptr) return 1;
  if (destBytesPerPixel < kPixelBytes || sourceBytesPerPixel < kSampleBytes) return 1;
  const BayerParameterBlock& parameters = **block;
  const Frame frame{source,
                    sourceStride,
                    dest,
                    destStride,
                    rect->left,
                    rect->top,
                    rect->right - rect->left,
                    rect->bottom - rect->top,
                    x,
                    y,
                    BayerLayout(parameters.mode),
                    {GainFactor(parameters.redGain), GainFactor(parameters.blueGain)}};
  WithStep<kPixelBytes, kPaddedStep<kPixelBytes>>(destBytesPerPixel, [&](auto destStep) {
    WithStep<kSampleBytes>(sourceBytesPerPixel,
                           [&](auto sourceStep) { pass(frame, sourceStep, destStep); });
  });
  return 1;
}

}  // namespace

int32_t BayerInterior8(uint8_t* dest, const uint8_t* source, const RECT* rect, int32_t x, int32_t y,
                       uint16_t destBytesPerPixel, uint16_t sourceBytesPerPixel, int32_t destStride,
                       int32_t sourceStride, void* param1, void*) {
  return RunPass<uint8_t>(
      dest, source, rect, x, y, destBytesPerPixel, sourceBytesPerPixel, destStride, sourceStride,
      param1, [](const Frame& f, auto ss, auto ds) { ConvertInterior<uint8_t>(f, ss, ds); });
}

int32_t BayerBorder8(uint8_t* dest, const uint8_t* source, const RECT* rect, int32_t x, int32_t y,
                     uint16_t destBytesPerPixel, uint16_t sourceBytesPerPixel, int32_t destStride,
                     int32_t sourceStride, void* param1, void*) {
  return RunPass<uint8_t>(
      dest, source, rect, x, y, destBytesPerPixel, sourceBytesPerPixel, destStride, sourceStride,
      param1, [](const Frame& f, auto ss, auto ds) { ConvertBorder<uint8_t>(f, ss, ds); });
}

int32_t BayerInterior16(uint8_t* dest, const uint8_t* source, const RECT* rect, int32_t x,
                        int32_t y, uint16_t destBytesPerPixel, uint16_t sourceBytesPerPixel,
                        int32_t destStride, int32_t sourceStride, void* param1, void*) {
  return RunPass<uint16_t>(
      dest, source, rect, x, y, destBytesPerPixel, sourceBytesPerPixel, destStride, sourceStride,
      param1, [](const Frame& f, auto ss, auto ds) { ConvertInterior<uint16_t>(f, ss, ds); });
}

int32_t BayerBorder16(uint8_t* dest, const uint8_t* source, const RECT* rect, int32_t x, int32_t y,
                      uint16_t destBytesPerPixel, uint16_t sourceBytesPerPixel, int32_t destStride,
                      int32_t sourceStride, void* param1, void*) {
  return RunPass<uint16_t>(
      dest, source, rect, x, y, destBytesPerPixel, sourceBytesPerPixel, destStride, sourceStride,
      param1, [](const Frame& f, auto ss, auto ds) { ConvertBorder<uint16_t>(f, ss, ds); });
}

}  // namespace imaging
