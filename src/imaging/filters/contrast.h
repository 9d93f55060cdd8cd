#pragma once
#include <cstdint>

#include "imaging/filters/channel_table.h"
#include "imaging/raster_kernel.h"

// Contrast: a table over the N = 2^b channel values (b = 8 for 8-bit channels) stretches the middle
// of the range and cuts the ends for a positive value C (-127 .. 127), or squeezes the range
// towards the middle for a negative one. Parameter block: ValueBlock. Colour kernels change blue,
// green and red and leave a fourth byte or word alone.

namespace imaging {
// The table of a contrast kernel: fills entries 0 .. 2^bitDepth for contrast C (bitDepth 8 for
// 8-bit channels) and returns the entry count N.
int32_t FillContrastTable(ChannelTable& table, int32_t value, int32_t bitDepth);
}  // namespace imaging

extern const imaging::RasterKernel Contrast8;
extern const imaging::RasterKernel Contrast16;
extern const imaging::RasterKernel ContrastRgb24;
extern const imaging::RasterKernel ContrastRgb48;
