#pragma once
#include <cstdint>

// The calling contract of every pixel kernel. The raster-operation framework of CDibImage clips a
// rectangle against both images, converts it to stored rows and hands the kernel raw pointers,
// strides and pixel sizes, so a kernel runs a whole rectangle per call with no per-pixel checks.

struct RECT {
  int32_t left, top, right, bottom;  // right and bottom exclusive
};

struct SIZE {
  int32_t cx, cy;  // width in the low half, height in the high half when passed by value
};

// Processes source rows rect->top .. rect->bottom - 1 and columns rect->left .. rect->right - 1
// (stored-row coordinates) into the destination starting at column x, stored row y. The two
// caller parameters are passed through untouched; kernels with settings receive, as param1, a
// pointer to a pointer to their parameter block.
namespace imaging {

using RasterKernel = int32_t (*)(uint8_t* dest, const uint8_t* source, const RECT* rect, int32_t x,
                                 int32_t y, uint16_t destBytesPerPixel,
                                 uint16_t sourceBytesPerPixel, int32_t destStride,
                                 int32_t sourceStride, void* param1, void* param2);

// Scales sourceRect of the source into destRect of the destination; the rectangles are exactly the
// caller's, without clipping or row conversion.
using ScalingKernel = int32_t (*)(uint8_t* dest, const uint8_t* source, const RECT* destRect,
                                  const RECT* sourceRect, SIZE destSize, SIZE sourceSize,
                                  uint16_t destBytesPerPixel, uint16_t sourceBytesPerPixel,
                                  int32_t destStride, int32_t sourceStride, void* param1,
                                  void* param2);

}  // namespace imaging
