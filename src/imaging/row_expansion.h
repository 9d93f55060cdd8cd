#pragma once
#include <cstdint>

#include "imaging/raster_kernel.h"

namespace imaging {

// Spread a frame that arrived packed (rows of width x sample size, back to back from the first
// byte of the source) to the destination's row stride. Run in place on the raw image after
// copy-out: rows move from the last to the first, each from its end backwards, so no byte is
// overwritten before it has been read. Sample size 1 byte (ExpandRows8) or 2 bytes (ExpandRows16).
int32_t ExpandRows8(uint8_t* dest, const uint8_t* source, const RECT* rect, int32_t x, int32_t y,
                    uint16_t destBytesPerPixel, uint16_t sourceBytesPerPixel, int32_t destStride,
                    int32_t sourceStride, void* param1, void* param2);
int32_t ExpandRows16(uint8_t* dest, const uint8_t* source, const RECT* rect, int32_t x, int32_t y,
                     uint16_t destBytesPerPixel, uint16_t sourceBytesPerPixel, int32_t destStride,
                     int32_t sourceStride, void* param1, void* param2);

}  // namespace imaging
