#pragma once
#include <cstdint>

#include "imaging/raster_kernel.h"

// Contrast: a table over the N = 2^b channel values (b = 8 for 8-bit channels) stretches the middle
// of the range and cuts the ends for a positive value C (-127 .. 127), or squeezes the range
// towards the middle for a negative one. Parameter block: ValueBlock. Colour kernels change blue,
// green and red and leave a fourth byte or word alone.

extern const imaging::RasterKernel Contrast8;
extern const imaging::RasterKernel Contrast16;
extern const imaging::RasterKernel ContrastRgb24;
extern const imaging::RasterKernel ContrastRgb48;
