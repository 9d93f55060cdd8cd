#pragma once
#include <cstdint>

#include "imaging/raster_kernel.h"

// Grey gain and offset of a raw grey frame, per position of the 2 x 2 cell (see
// gray_cell_position.h): v becomes offset + gain * v / 128, clamped to 0 .. 255 (8-bit) or to
// 0 .. the grey maximum of the block's bit depth (16-bit). Gain 128 and offset 0 leave v as it is.
// Parameter block: GrayBlock.

extern const imaging::RasterKernel GrayGainOffset8;
extern const imaging::RasterKernel GrayGainOffset16;
