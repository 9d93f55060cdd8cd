#pragma once
#include <cstdint>

#include "imaging/raster_kernel.h"

// Nearest-neighbour scaling of the preview, turned over: destination row i of destRect takes
// stored source row sourceRect.bottom - 1 - trunc(i x sy), destination column j takes source
// column trunc(j x sx) counted from the source's first column, with sx and sy the single
// precision ratios of the rectangles' widths and heights. Source indices are clamped to the
// source's size and destination pixels outside the destination buffer are skipped, so no
// rectangle makes a read or write leave the buffers. ScaleNearest8 copies one byte per pixel,
// ScaleNearest24 three. Both return 1; the caller parameters are unused.
namespace imaging {

int32_t ScaleNearest8(uint8_t* dest, const uint8_t* source, const RECT* destRect,
                      const RECT* sourceRect, SIZE destSize, SIZE sourceSize,
                      uint16_t destBytesPerPixel, uint16_t sourceBytesPerPixel, int32_t destStride,
                      int32_t sourceStride, void* param1, void* param2);
int32_t ScaleNearest24(uint8_t* dest, const uint8_t* source, const RECT* destRect,
                       const RECT* sourceRect, SIZE destSize, SIZE sourceSize,
                       uint16_t destBytesPerPixel, uint16_t sourceBytesPerPixel, int32_t destStride,
                       int32_t sourceStride, void* param1, void* param2);

}  // namespace imaging
