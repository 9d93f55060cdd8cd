#pragma once
#include <cstddef>
#include <cstdint>

#include "imaging/filters/channel_table.h"
#include "imaging/filters/filter_blocks.h"
#include "imaging/raster_kernel.h"

// Brightness: every channel value is multiplied by a factor of the block's value B (-255 .. 255):
// 1 - |B| / 255 below 0, 1 + 10 B / 255 above, computed in double and rounded to single precision;
// the single-precision product is truncated and clamped to the channel maximum. Parameter block:
// ValueBlock. Colour kernels change blue, green and red and leave a fourth byte or word alone.

namespace imaging {
// The single-precision factor of a brightness value.
float BrightnessFactor(int32_t value);
// The table of a brightness kernel for channels of sampleBytes bytes (the block's bit depth gives
// the 16-bit maximum): an entry for every value a sample can hold; returns their count.
int32_t FillBrightnessTable(ChannelTable& table, const ValueBlock& block, size_t sampleBytes);
}  // namespace imaging

extern const imaging::RasterKernel Brightness8;
extern const imaging::RasterKernel Brightness16;
extern const imaging::RasterKernel BrightnessRgb24;
extern const imaging::RasterKernel BrightnessRgb48;
