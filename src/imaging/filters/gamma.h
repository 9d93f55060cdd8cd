#pragma once
#include <cstddef>
#include <cstdint>

#include "imaging/filters/channel_table.h"
#include "imaging/filters/filter_blocks.h"
#include "imaging/raster_kernel.h"

// Gamma: a table raises every channel value, taken as a fraction of the range, to the power g of
// the block's value G (0 .. 200): g = G / 100 up to 100, then (G - 100) / 10 + 1. GammaRgb24 alone
// limits g to 0.001 .. 99.999, so that black stays black at G = 0. Parameter block: ValueBlock.
// Colour kernels change blue, green and red and leave a fourth byte or word alone.

namespace imaging {
// The exponent of a gamma value.
double GammaExponent(int32_t value);
// The table of a gamma kernel for channels of sampleBytes bytes (the block's bit depth for 16-bit
// ones), with GammaRgb24's limited exponent when keepBlack; returns its entry count N.
int32_t FillGammaTable(ChannelTable& table, const ValueBlock& block, size_t sampleBytes,
                       bool keepBlack);
}  // namespace imaging

extern const imaging::RasterKernel Gamma8;
extern const imaging::RasterKernel Gamma16;
extern const imaging::RasterKernel GammaRgb24;
extern const imaging::RasterKernel GammaRgb48;
