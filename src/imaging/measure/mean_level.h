#pragma once
#include <cstdint>

#include "imaging/raster_kernel.h"

// Mean level of the source rectangle, returned as the kernel's result: the integer mean of the
// first byte of every pixel (MeanLevel8) or of the top eight of ten bits of every 16-bit sample,
// (sample >> 2) & 0xFF (MeanLevel16); 0 for an empty rectangle. Nothing is written.

extern const imaging::RasterKernel MeanLevel8;
extern const imaging::RasterKernel MeanLevel16;
