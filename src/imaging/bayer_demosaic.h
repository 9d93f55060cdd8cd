#pragma once
#include <cstdint>

#include "imaging/raster_kernel.h"

// Demosaic kernels: raw Bayer samples (8-bit, or 16-bit words of 10 significant bits) into blue,
// green, red pixels (24/32 or 48/64 bits; a fourth byte or word is never written). Each output
// pixel (x, y) is the colour at the corner shared by samples (x - 1, y - 1) .. (x, y): green is
// the mean of the two greens of that 2 x 2 cell, red and blue the bilinear 9:3:3:1 blend of the
// four nearest samples of their colour, scaled by the gain factor trunc(gain x 1.28) / 128 and
// limited to 255 (8-bit) or 1023 (16-bit). Green is never scaled.
//
// The rectangle is the frame. The interior kernels cover its rows 2 .. H - 3, columns 2 .. W - 3;
// the border kernels the two outermost rows and columns on every side, where a neighbour outside
// the frame is replaced by the sample four positions further inside (same colour). A frame
// smaller than 4 x 4 has no such sample and is left unconverted. Sample colours follow the parity
// of the stored row and column in the source (bayer_layout.h), for any frame size.
//
// param1 points to a pointer to a BayerParameterBlock; without one nothing is converted. All
// return 1.
namespace imaging {

struct BayerParameterBlock {
  int32_t mode;       // Bayer mode after mirror remapping
  int32_t redGain;    // percent, 100 = unity
  int32_t greenGain;  // percent; carried for the block's layout, never applied
  int32_t blueGain;   // percent
};
static_assert(sizeof(BayerParameterBlock) == 4 * sizeof(int32_t));

int32_t BayerInterior8(uint8_t* dest, const uint8_t* source, const RECT* rect, int32_t x, int32_t y,
                       uint16_t destBytesPerPixel, uint16_t sourceBytesPerPixel, int32_t destStride,
                       int32_t sourceStride, void* param1, void* param2);
int32_t BayerBorder8(uint8_t* dest, const uint8_t* source, const RECT* rect, int32_t x, int32_t y,
                     uint16_t destBytesPerPixel, uint16_t sourceBytesPerPixel, int32_t destStride,
                     int32_t sourceStride, void* param1, void* param2);
int32_t BayerInterior16(uint8_t* dest, const uint8_t* source, const RECT* rect, int32_t x,
                        int32_t y, uint16_t destBytesPerPixel, uint16_t sourceBytesPerPixel,
                        int32_t destStride, int32_t sourceStride, void* param1, void* param2);
int32_t BayerBorder16(uint8_t* dest, const uint8_t* source, const RECT* rect, int32_t x, int32_t y,
                      uint16_t destBytesPerPixel, uint16_t sourceBytesPerPixel, int32_t destStride,
                      int32_t sourceStride, void* param1, void* param2);

}  // namespace imaging
