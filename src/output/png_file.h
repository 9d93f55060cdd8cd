#pragma once
#include <cstdint>

#include "imaging/raster_kernel.h"

// Writes width x height pixels of 8, 16, 24, 32, 48 or 64 bits as a PNG: grey, RGB or RGB with
// alpha, 16 bits per channel for 16, 48 and 64 bits. pixels holds rows of (bits / 8) x width bytes
// padded to a multiple of 4, the picture's top row first. rowConversion, when not null, is run
// in place on the encoder's own copy of each row (the pixels stay as they are); what it leaves
// must be channels in blue, green, red (alpha) order and 16-bit words little-endian. 1, or 0 for
// bad arguments or when the file cannot be written; a library error prints
// "libpng error: <message>" on the standard error stream.
int WritePngFile(const char* name, const uint8_t* pixels, int width, int height, int bitsPerPixel,
                 imaging::RasterKernel rowConversion);
