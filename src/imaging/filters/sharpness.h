#pragma once
#include <cstdint>

#include "imaging/raster_kernel.h"

// Sharpness: every pixel at least two samples inside the rectangle becomes v + (v - mean) S / 10,
// clamped to the channel maximum, where mean is the box mean of the 4 x 4 source samples in columns
// x - 2 .. x + 1 and rows y - 2 .. y + 1 and S the block's value (0 .. 30). The two outermost rows
// and columns of the rectangle are not written. Parameter block: ValueBlock.
//
// The source must be an unchanged copy of the picture, not the destination itself: the means are
// read from the source while the destination is written. 16-bit values above the channel maximum
// count as the maximum.

extern const imaging::RasterKernel Sharpen8;
extern const imaging::RasterKernel Sharpen16;
extern const imaging::RasterKernel SharpenRgb24;
extern const imaging::RasterKernel SharpenRgb48;
