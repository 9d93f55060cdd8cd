#include "imaging/row_expansion.h"

#include <cstddef>
#include <cstring>

namespace imaging {
namespace {

int32_t ExpandRows(uint8_t* dest, const uint8_t* source, const RECT* rect, int32_t x, int32_t y,
                   int32_t sampleBytes, uint16_t destBytesPerPixel, uint16_t sourceBytesPerPixel,
                   int32_t destStride) {
  // Pixels smaller than the sample would make the rows reach past their buffers.
  if (destBytesPerPixel < sampleBytes || sourceBytesPerPixel < sampleBytes) return 1;
  const ptrdiff_t pitch = static_cast<ptrdiff_t>(rect->right - rect->left) * sampleBytes;
  for (int32_t row = rect->bottom - rect->top - 1; row >= 0; --row) {
    // memmove copies overlapping bytes as if from the end backwards: a row's destination never
    // reaches below its own packed position, and every row after it has already moved.
    std::memmove(dest + static_cast<ptrdiff_t>(y + row) * destStride +
                     static_cast<ptrdiff_t>(x) * sampleBytes,
                 source + row * pitch, static_cast<size_t>(pitch));
  }
  return 1;
}

}  // namespace

int32_t ExpandRows8(uint8_t* dest, const uint8_t* source, const RECT* rect, int32_t x, int32_t y,
                    uint16_t destBytesPerPixel, uint16_t sourceBytesPerPixel, int32_t destStride,
                    int32_t, void*, void*) {
  return ExpandRows(dest, source, rect, x, y, 1, destBytesPerPixel, sourceBytesPerPixel,
                    destStride);
}

int32_t ExpandRows16(uint8_t* dest, const uint8_t* source, const RECT* rect, int32_t x, int32_t y,
                     uint16_t destBytesPerPixel, uint16_t sourceBytesPerPixel, int32_t destStride,
                     int32_t, void*, void*) {
  return ExpandRows(dest, source, rect, x, y, 2, destBytesPerPixel, sourceBytesPerPixel,
                    destStride);
}

}  // namespace imaging
