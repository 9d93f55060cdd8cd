#pragma once
#include <cstdint>

#include "imaging/raster_kernel.h"

// Raster kernels that change pixel format or row order. Each one steps through both buffers by
// their own bytes per pixel, so one kernel serves 24 and 32 bits (or 48 and 64) on either side,
// and leaves a buffer alone whose pixels are too small for what it reads or writes. All return 1;
// the two caller parameters are unused.
namespace imaging {

// Preview conversions, stored row order kept (10-bit data is shown by its top eight bits).
// 16-bit grey to 8-bit: (sample >> 2) & 0xFF.
int32_t Gray16To8(uint8_t* dest, const uint8_t* source, const RECT* rect, int32_t x, int32_t y,
                  uint16_t destBytesPerPixel, uint16_t sourceBytesPerPixel, int32_t destStride,
                  int32_t sourceStride, void* param1, void* param2);
// 48 or 64-bit colour to 24 or 32-bit: each of blue, green, red becomes (word >> 2) & 0xFF.
int32_t Rgb48To24(uint8_t* dest, const uint8_t* source, const RECT* rect, int32_t x, int32_t y,
                  uint16_t destBytesPerPixel, uint16_t sourceBytesPerPixel, int32_t destStride,
                  int32_t sourceStride, void* param1, void* param2);
// 24 or 32-bit colour to 24 or 32-bit: copies blue, green, red.
int32_t RgbCopy3(uint8_t* dest, const uint8_t* source, const RECT* rect, int32_t x, int32_t y,
                 uint16_t destBytesPerPixel, uint16_t sourceBytesPerPixel, int32_t destStride,
                 int32_t sourceStride, void* param1, void* param2);

// Still-file and recording conversions. *Turned over*: destination row i takes source row
// bottom - 1 - i of the rectangle, so these need a destination other than the source. Shifts by 6
// spread 10-bit data over the 16-bit range.

// Any format to the same: copies each row, turned over; per row as many bytes as both
// rows hold from their first pixel on (the whole stride, padding included, at x = left = 0).
int32_t FlipRows(uint8_t* dest, const uint8_t* source, const RECT* rect, int32_t x, int32_t y,
                 uint16_t destBytesPerPixel, uint16_t sourceBytesPerPixel, int32_t destStride,
                 int32_t sourceStride, void* param1, void* param2);
// 16-bit grey to 8-bit, turned over: (sample >> 2) & 0xFF.
int32_t Gray16To8Flip(uint8_t* dest, const uint8_t* source, const RECT* rect, int32_t x, int32_t y,
                      uint16_t destBytesPerPixel, uint16_t sourceBytesPerPixel, int32_t destStride,
                      int32_t sourceStride, void* param1, void* param2);
// 16-bit grey to 16-bit: sample << 6.
int32_t Gray16Shift6(uint8_t* dest, const uint8_t* source, const RECT* rect, int32_t x, int32_t y,
                     uint16_t destBytesPerPixel, uint16_t sourceBytesPerPixel, int32_t destStride,
                     int32_t sourceStride, void* param1, void* param2);
// 48-bit to 48-bit: each word << 6, order kept.
int32_t Rgb48Shift6(uint8_t* dest, const uint8_t* source, const RECT* rect, int32_t x, int32_t y,
                    uint16_t destBytesPerPixel, uint16_t sourceBytesPerPixel, int32_t destStride,
                    int32_t sourceStride, void* param1, void* param2);
// 48-bit to 48-bit: written as red, green, blue, each << 6.
int32_t Rgb48Shift6Swap(uint8_t* dest, const uint8_t* source, const RECT* rect, int32_t x,
                        int32_t y, uint16_t destBytesPerPixel, uint16_t sourceBytesPerPixel,
                        int32_t destStride, int32_t sourceStride, void* param1, void* param2);
// 48 or 64-bit to 64-bit: blue, green, red each << 6; fourth word 0xFFFF.
int32_t Rgb48To64Shift6(uint8_t* dest, const uint8_t* source, const RECT* rect, int32_t x,
                        int32_t y, uint16_t destBytesPerPixel, uint16_t sourceBytesPerPixel,
                        int32_t destStride, int32_t sourceStride, void* param1, void* param2);
// 48 or 64-bit to 64-bit: red, green, blue each << 6; fourth word 0xFFFF.
int32_t Rgb48To64Shift6Swap(uint8_t* dest, const uint8_t* source, const RECT* rect, int32_t x,
                            int32_t y, uint16_t destBytesPerPixel, uint16_t sourceBytesPerPixel,
                            int32_t destStride, int32_t sourceStride, void* param1, void* param2);
// 48 or 64-bit to 24-bit, turned over: each of blue, green, red (word >> 2) & 0xFF.
int32_t Rgb48To24Flip(uint8_t* dest, const uint8_t* source, const RECT* rect, int32_t x, int32_t y,
                      uint16_t destBytesPerPixel, uint16_t sourceBytesPerPixel, int32_t destStride,
                      int32_t sourceStride, void* param1, void* param2);
// 24 or 32-bit to 24-bit, turned over: copies blue, green, red.
int32_t RgbCopy3Flip(uint8_t* dest, const uint8_t* source, const RECT* rect, int32_t x, int32_t y,
                     uint16_t destBytesPerPixel, uint16_t sourceBytesPerPixel, int32_t destStride,
                     int32_t sourceStride, void* param1, void* param2);
// 24 or 32-bit to 24 or 32-bit: writes red, green, blue (first and third byte exchanged).
int32_t SwapRedBlue(uint8_t* dest, const uint8_t* source, const RECT* rect, int32_t x, int32_t y,
                    uint16_t destBytesPerPixel, uint16_t sourceBytesPerPixel, int32_t destStride,
                    int32_t sourceStride, void* param1, void* param2);
// 32-bit to 32-bit: copies blue, green, red; fourth byte = complement of the source's.
int32_t CopyInvertFourth32(uint8_t* dest, const uint8_t* source, const RECT* rect, int32_t x,
                           int32_t y, uint16_t destBytesPerPixel, uint16_t sourceBytesPerPixel,
                           int32_t destStride, int32_t sourceStride, void* param1, void* param2);

// Pipeline kernel.
// 24 or 32-bit colour to 8-bit grey: (30 red + 59 green + 11 blue) / 100, truncated.
int32_t RgbToGray8(uint8_t* dest, const uint8_t* source, const RECT* rect, int32_t x, int32_t y,
                   uint16_t destBytesPerPixel, uint16_t sourceBytesPerPixel, int32_t destStride,
                   int32_t sourceStride, void* param1, void* param2);

}  // namespace imaging
