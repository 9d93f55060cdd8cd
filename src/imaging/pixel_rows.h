#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "imaging/raster_kernel.h"
#include "imaging/row_bands.h"

// Plumbing shared by the format-changing kernels: little-endian word access, compile-time pixel
// steps and the walk over a clipped rectangle. A kernel supplies only what it does to one pixel.
namespace imaging {

static_assert(std::endian::native == std::endian::little, "16-bit samples are little-endian words");

// Words go through memcpy: pixel memory is bytes, and a word may sit at any even offset.
inline uint16_t LoadWord(const uint8_t* p) {
  uint16_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}
inline void StoreWord(uint8_t* p, uint16_t word) { std::memcpy(p, &word, sizeof word); }

// Calls body with the pixel step as a compile-time constant when it is one of Fixed, else with the
// plain value, so the usual formats get loops with constant strides.
template <int32_t... Fixed, typename Body>
inline void WithStep(int32_t step, Body&& body) {
  const bool matched =
      ((step == Fixed && (body(std::integral_constant<int32_t, Fixed>{}), true)) || ...);
  if (!matched) body(step);
}

// The pixel steps worth a loop of their own for a pixel of `bytes` used bytes: three-channel
// pixels come with and without a fourth byte or word.
template <int32_t bytes>
inline constexpr int32_t kPaddedStep = bytes % 3 == 0 ? bytes / 3 * 4 : bytes;

enum class RowOrder {
  kKept,        // destination row i takes source row top + i
  kTurnedOver,  // destination row i takes source row bottom - 1 - i
};

inline ptrdiff_t Offset(int32_t row, int32_t stride, int32_t column, int32_t step) {
  return static_cast<ptrdiff_t>(row) * stride + static_cast<ptrdiff_t>(column) * step;
}

// Rows first .. end - 1 of MapPixels, from the first pixel of the rectangle's top row and of the
// destination's. Everything the loops use is a parameter of this call: a byte store may alias
// anything reached through a reference, which would have the compiler reload it after every store.
template <RowOrder order, typename DestStep, typename SourceStep, typename Op>
void MapPixelRows(uint8_t* dest, int32_t destStride, DestStep destStep, const uint8_t* source,
                  int32_t sourceStride, SourceStep sourceStep, int32_t width, int32_t height,
                  int32_t first, int32_t end, Op op) {
  for (int32_t i = first; i < end; ++i) {
    const int32_t sourceRow = order == RowOrder::kKept ? i : height - 1 - i;
    uint8_t* out = dest + Offset(i, destStride, 0, destStep);
    const uint8_t* in = source + Offset(sourceRow, sourceStride, 0, sourceStep);
    for (int32_t j = 0; j < width; ++j) op(out + j * destStep, in + j * sourceStep);
  }
}

// Runs op(destPixel, sourcePixel) over every pixel of rect, writing from (x, y), each buffer
// stepped by its own pixel size, in row bands on the frame workers (a row reads and writes only
// its own pixels). DestBytes and SourceBytes are the bytes op writes and reads: a
// buffer whose pixels are smaller is left alone instead of being read or written past its rows.
template <int32_t DestBytes, int32_t SourceBytes, RowOrder order, typename Op>
int32_t MapPixels(uint8_t* dest, const uint8_t* source, const RECT* rect, int32_t x, int32_t y,
                  uint16_t destBytesPerPixel, uint16_t sourceBytesPerPixel, int32_t destStride,
                  int32_t sourceStride, Op op) {
  if (destBytesPerPixel < DestBytes || sourceBytesPerPixel < SourceBytes) return 1;
  const int32_t width = rect->right - rect->left;
  const int32_t height = rect->bottom - rect->top;
  WithStep<DestBytes, kPaddedStep<DestBytes>>(destBytesPerPixel, [&](auto destStep) {
    WithStep<SourceBytes, kPaddedStep<SourceBytes>>(sourceBytesPerPixel, [&](auto sourceStep) {
      ForEachRowBand(height, int64_t{width} * destStep, [&](int32_t first, int32_t end) {
        MapPixelRows<order>(dest + Offset(y, destStride, x, destStep), destStride, destStep,
                            source + Offset(rect->top, sourceStride, rect->left, sourceStep),
                            sourceStride, sourceStep, width, height, first, end, op);
      });
    });
  });
  return 1;
}

}  // namespace imaging
