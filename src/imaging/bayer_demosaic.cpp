#include "imaging/bayer_demosaic.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <type_traits>

#include "imaging/bayer_layout.h"
#include "imaging/pixel_rows.h"

namespace imaging {
namespace {

using pixel_rows::kPaddedStep;
using pixel_rows::WithStep;

// How samples of one depth are read and written, and the largest channel value.
template <typename Sample>
struct Depth;

template <>
struct Depth<uint8_t> {
  static constexpr int32_t kMax = 255;
  static int32_t Load(const uint8_t* p) { return *p; }
  static void Store(uint8_t* p, int32_t value) { *p = static_cast<uint8_t>(value); }
};

template <>
struct Depth<uint16_t> {
  static constexpr int32_t kMax = 1023;
  static int32_t Load(const uint8_t* p) { return pixel_rows::LoadWord(p); }
  static void Store(uint8_t* p, int32_t value) {
    pixel_rows::StoreWord(p, static_cast<uint16_t>(value));
  }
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

// Columns of one interior row, from the column that rows[] point at. Pixels come in pairs whose
// colour classes are fixed for the row, so each pair is straight-line code.
template <typename Sample, bool redRow, bool firstRedColumn, typename SourceStep, typename DestStep>
void InteriorSpan(const uint8_t* const rows[4], int32_t count, SourceStep sourceStep, uint8_t* out,
                  DestStep destStep, GainFactors gains) {
  const auto around = [&](int32_t i) {
    const ptrdiff_t at = static_cast<ptrdiff_t>(i) * sourceStep;
    return Neighbourhood{{rows[0] + at, rows[1] + at, rows[2] + at, rows[3] + at},
                         {-2 * sourceStep, -sourceStep, 0, sourceStep}};
  };
  int32_t i = 0;
  for (; i + 2 <= count; i += 2) {
    DemosaicPixel<Sample>(around(i), redRow, firstRedColumn, gains, out + i * destStep);
    DemosaicPixel<Sample>(around(i + 1), redRow, !firstRedColumn, gains, out + (i + 1) * destStep);
  }
  if (i < count)
    DemosaicPixel<Sample>(around(i), redRow, firstRedColumn, gains, out + i * destStep);
}

template <typename Sample, typename SourceStep, typename DestStep>
void ConvertInterior(const Frame& frame, SourceStep sourceStep, DestStep destStep) {
  const int32_t count = frame.width - 4;  // columns 2 .. W - 3
  if (count <= 0) return;
  const ptrdiff_t firstColumn = static_cast<ptrdiff_t>(frame.left + 2) * sourceStep;
  const bool firstRedColumn = frame.layout.IsRedColumn(frame.left + 2);
  for (int32_t j = 2; j < frame.height - 2; ++j) {
    const uint8_t* const rows[4] = {
        frame.SourceRow(j - 2) + firstColumn, frame.SourceRow(j - 1) + firstColumn,
        frame.SourceRow(j) + firstColumn, frame.SourceRow(j + 1) + firstColumn};
    uint8_t* out = frame.DestRow(j) + static_cast<ptrdiff_t>(frame.x + 2) * destStep;
    const bool redRow = frame.layout.IsRedRow(frame.top + j);
    const auto span = [&](auto row, auto column) {
      InteriorSpan<Sample, decltype(row)::value, decltype(column)::value>(
          rows, count, sourceStep, out, destStep, frame.gains);
    };
    if (redRow) {
      firstRedColumn ? span(std::true_type{}, std::true_type{})
                     : span(std::true_type{}, std::false_type{});
    } else {
      firstRedColumn ? span(std::false_type{}, std::true_type{})
                     : span(std::false_type{}, std::false_type{});
    }
  }
}

// A neighbour index outside 0 .. last moves four samples inwards, keeping its colour.
inline int32_t Substitute(int32_t index, int32_t last) {
  return index < 0 ? index + 4 : (index > last ? index - 4 : index);
}

template <typename Sample, typename SourceStep, typename DestStep>
void ConvertBorder(const Frame& frame, SourceStep sourceStep, DestStep destStep) {
  if (frame.width < 4 || frame.height < 4) return;  // a substitute would fall outside as well
  const auto convert = [&](int32_t i, int32_t j) {
    Neighbourhood n;
    for (int k = 0; k < 4; ++k) {
      n.row[k] = frame.SourceRow(Substitute(j + k - 2, frame.height - 1)) +
                 static_cast<ptrdiff_t>(frame.left) * sourceStep;
      n.column[k] = static_cast<ptrdiff_t>(Substitute(i + k - 2, frame.width - 1)) * sourceStep;
    }
    DemosaicPixel<Sample>(n, frame.layout.IsRedRow(frame.top + j),
                          frame.layout.IsRedColumn(frame.left + i), frame.gains,
                          frame.DestRow(j) + static_cast<ptrdiff_t>(frame.x + i) * destStep);
  };
  for (const int32_t j : {0, 1, frame.height - 2, frame.height - 1}) {
    for (int32_t i = 0; i < frame.width; ++i) convert(i, j);
  }
  // The corners are done with the row bands; the column bands need only the rows in between.
  for (int32_t j = 2; j < frame.height - 2; ++j) {
    for (const int32_t i : {0, 1, frame.width - 2, frame.width - 1}) convert(i, j);
  }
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
