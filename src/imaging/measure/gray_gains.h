#pragma once
#include <cstdint>

#include "imaging/raster_kernel.h"

// Automatic grey gain measurement over the source rectangle of a raw grey frame: the gains that
// bring the mean of each 2 x 2 cell position (see gray_cell_position.h) up to the brightest one,
// gain = trunc(brightest / mean * 128). Samples of 0 and of the maximum (255, or the grey maximum
// of the block's bit depth) are left out. Samples are bytes at bit depth 8 and 16-bit words
// otherwise. Parameter block: GrayBlock, whose gains are replaced; its offsets are not touched.
//
// The kernel's result is 1 when it wrote new gains, and 0 when it left them as they were: a
// position without countable samples, or a source whose pixel size does not fit the bit depth.

extern const imaging::RasterKernel MeasureGrayGains;
