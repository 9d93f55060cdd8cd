#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "imaging/raster_kernel.h"

// A bare pixel buffer for calling kernels directly: rows padded to 4 bytes like an image
// buffer, every byte preset to a sentinel so that bytes a kernel must not touch can be checked.
struct TestPlane {
  static constexpr uint8_t kSentinel = 0xA7;

  TestPlane(int32_t w, int32_t h, uint16_t bytesPerPixel)
      : width(w),
        height(h),
        bpp(bytesPerPixel),
        stride((w * bytesPerPixel + 3) & ~3),
        bytes(static_cast<size_t>(h) * stride, kSentinel) {}

  uint8_t* Pixel(int32_t x, int32_t y) {
    return bytes.data() + static_cast<ptrdiff_t>(y) * stride + static_cast<ptrdiff_t>(x) * bpp;
  }
  uint16_t Word(int32_t x, int32_t y, int32_t index) {
    uint16_t word;
    std::memcpy(&word, Pixel(x, y) + 2 * index, 2);
    return word;
  }
  void SetWord(int32_t x, int32_t y, int32_t index, uint16_t word) {
    std::memcpy(Pixel(x, y) + 2 * index, &word, 2);
  }
  RECT Whole() const { return RECT{0, 0, width, height}; }

  int32_t width;
  int32_t height;
  uint16_t bpp;
  int32_t stride;
  std::vector<uint8_t> bytes;
};

// Runs a raster kernel over the whole source into the destination at (0, 0), as the apply
// operation does for equal-sized buffers.
inline int32_t RunWhole(imaging::RasterKernel kernel, TestPlane& dest, TestPlane& source,
                        void* param1 = nullptr) {
  const RECT rect = source.Whole();
  return kernel(dest.bytes.data(), source.bytes.data(), &rect, 0, 0, dest.bpp, source.bpp,
                dest.stride, source.stride, param1, nullptr);
}

// Little-endian bytes of 16-bit words, for writing pixels of 16, 48 and 64-bit buffers.
inline std::vector<uint8_t> Words(std::initializer_list<uint16_t> words) {
  std::vector<uint8_t> bytes;
  for (const uint16_t word : words) {
    bytes.push_back(static_cast<uint8_t>(word & 0xFF));
    bytes.push_back(static_cast<uint8_t>(word >> 8));
  }
  return bytes;
}
