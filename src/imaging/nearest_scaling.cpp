/*
 * Scales by walking the destination and fetching one source pixel for each written position,
 * without blending. Both entry points lead to one template that differs only in the bytes copied
 * per pixel. It first rejects sizes it cannot handle, then derives the ratios and the visible part
 * of the destination rectangle, and last runs the copy loops. Rows and columns are counted from
 * the rectangle's own corner throughout, so clipping does not shift the picture.
 */
#include "imaging/nearest_scaling.h"

#include <algorithm>
#include <cstddef>

#include "imaging/pixel_rows.h"

namespace imaging {
namespace {

// trunc(position), limited to 0 .. last.
inline int32_t SourceIndex(float position, int32_t last) {
  // Tested first, so that negative positions, which a source rectangle with swapped edges
  // produces, also end at 0.
  if (position < 1.0f) return 0;
  // Compared as float before the conversion, because converting a value too large for int32_t is
  // undefined.
  if (position >= static_cast<float>(last)) return last;
  return static_cast<int32_t>(position);
}

template <int32_t pixelBytes>
int32_t ScaleNearest(uint8_t* dest, const uint8_t* source, const RECT* destRect,
                     const RECT* sourceRect, SIZE destSize, SIZE sourceSize,
                     uint16_t destBytesPerPixel, uint16_t sourceBytesPerPixel, int32_t destStride,
                     int32_t sourceStride) {
  // Shorter pixels would let the copy run past the end of a row, so nothing is written; the result
  // is 1 all the same.
  if (destBytesPerPixel < pixelBytes || sourceBytesPerPixel < pixelBytes) return 1;
  const int32_t width = destRect->right - destRect->left;
  const int32_t height = destRect->bottom - destRect->top;
  if (width <= 0 || height <= 0 || sourceSize.cx <= 0 || sourceSize.cy <= 0) return 1;
  // The test above keeps the divisor positive. A source 100 wide shown 40 wide gives 2.5, so
  // column 3 reads trunc(7.5) = 7.
  const float xScale = static_cast<float>(sourceRect->right - sourceRect->left) / width;
  const float yScale = static_cast<float>(sourceRect->bottom - sourceRect->top) / height;
  const int32_t lastColumn = sourceSize.cx - 1;
  const int32_t lastRow = sourceSize.cy - 1;
  // Only the part of the destination rectangle that lies inside the destination is written.
  const int32_t firstI = std::max(0, -destRect->top);
  // For top = -5, height = 20 and a destination of 10 rows, i runs from 5 to 14 and fills rows 0
  // to 9.
  const int32_t endI = std::min(height, destSize.cy - destRect->top);
  const int32_t firstJ = std::max(0, -destRect->left);
  const int32_t endJ = std::min(width, destSize.cx - destRect->left);

  // Only a step equal to pixelBytes becomes a compile-time constant; a four-byte pixel in the
  // three-byte version runs the same loops with a run-time step.
  WithStep<pixelBytes>(destBytesPerPixel, [&](auto destStep) {
    WithStep<pixelBytes>(sourceBytesPerPixel, [&](auto sourceStep) {
      const auto copy = [&](uint8_t* out, const uint8_t* in, int32_t j) {
        const uint8_t* pixel =
            in + static_cast<ptrdiff_t>(SourceIndex(j * xScale, lastColumn)) * sourceStep;
        for (int32_t b = 0; b < pixelBytes; ++b) out[j * destStep + b] = pixel[b];
      };
      for (int32_t i = firstI; i < endI; ++i) {
        // The rectangle may reach beyond the source, so the turned row needs its own clamp: with
        // bottom = 8 and 6 source rows, i = 0 gives 7, limited to 5.
        const int32_t storedRow =
            std::clamp(sourceRect->bottom - 1 - SourceIndex(i * yScale, lastRow), 0, lastRow);
        const uint8_t* in = source + static_cast<ptrdiff_t>(storedRow) * sourceStride;
        uint8_t* out = dest + Offset(destRect->top + i, destStride, destRect->left, destStep);
        int32_t j = firstJ;
        for (; j + 4 <= endJ; j += 4) {
          copy(out, in, j);
          copy(out, in, j + 1);
          copy(out, in, j + 2);
          copy(out, in, j + 3);
        }
        // Takes the up to three columns left over from the groups of four.
        for (; j < endJ; ++j) copy(out, in, j);
      }
    });
  });
  return 1;
}

}  // namespace

int32_t ScaleNearest8(uint8_t* dest, const uint8_t* source, const RECT* destRect,
                      const RECT* sourceRect, SIZE destSize, SIZE sourceSize,
                      uint16_t destBytesPerPixel, uint16_t sourceBytesPerPixel, int32_t destStride,
                      int32_t sourceStride, void*, void*) {
  return ScaleNearest<1>(dest, source, destRect, sourceRect, destSize, sourceSize,
                         destBytesPerPixel, sourceBytesPerPixel, destStride, sourceStride);
}

int32_t ScaleNearest24(uint8_t* dest, const uint8_t* source, const RECT* destRect,
                       const RECT* sourceRect, SIZE destSize, SIZE sourceSize,
                       uint16_t destBytesPerPixel, uint16_t sourceBytesPerPixel, int32_t destStride,
                       int32_t sourceStride, void*, void*) {
  return ScaleNearest<3>(dest, source, destRect, sourceRect, destSize, sourceSize,
                         destBytesPerPixel, sourceBytesPerPixel, destStride, sourceStride);
}

}  // namespace imaging
