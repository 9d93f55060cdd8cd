#pragma once
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "imaging/raster_kernel.h"

namespace filter_test {

// Pixel memory laid out as the image buffers hold it: rows padded to a multiple of 4 bytes,
// 8-byte aligned so that 16-bit words can be addressed directly.
class TestImage {
 public:
  TestImage(int32_t width, int32_t height, int32_t bytesPerPixel)
      : width_(width),
        height_(height),
        bytesPerPixel_(bytesPerPixel),
        stride_((width * bytesPerPixel + 3) & ~3),
        words_((static_cast<size_t>(stride_) * height + 7) / 8, 0) {}

  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  int32_t Stride() const { return stride_; }
  uint16_t BytesPerPixel() const { return static_cast<uint16_t>(bytesPerPixel_); }
  uint8_t* Bits() { return reinterpret_cast<uint8_t*>(words_.data()); }
  const uint8_t* Bits() const { return reinterpret_cast<const uint8_t*>(words_.data()); }
  size_t Bytes() const { return static_cast<size_t>(stride_) * height_; }
  RECT Whole() const { return {0, 0, width_, height_}; }

  // Sample `channel` (0 blue, 1 green, 2 red, 3 the fourth) of pixel (x, stored row y).
  uint8_t& Byte(int32_t x, int32_t y, int32_t channel = 0) {
    return Bits()[y * stride_ + x * bytesPerPixel_ + channel];
  }
  uint16_t& Word(int32_t x, int32_t y, int32_t channel = 0) {
    return *reinterpret_cast<uint16_t*>(Bits() + y * stride_ + x * bytesPerPixel_ + channel * 2);
  }

  // Every byte, padding included, from a fixed-seed generator.
  void FillRandom(uint32_t seed) {
    std::mt19937 random(seed);
    for (size_t i = 0; i < Bytes(); ++i) Bits()[i] = static_cast<uint8_t>(random());
  }
  // Every 16-bit word below `limit`, padding included.
  void FillRandomWords(uint32_t seed, uint32_t limit) {
    std::mt19937 random(seed);
    auto* words = reinterpret_cast<uint16_t*>(Bits());
    for (size_t i = 0; i < Bytes() / 2; ++i) words[i] = static_cast<uint16_t>(random() % limit);
  }

  bool SameBytes(const TestImage& other) const {
    return Bytes() == other.Bytes() && std::memcmp(Bits(), other.Bits(), Bytes()) == 0;
  }

 private:
  int32_t width_;
  int32_t height_;
  int32_t bytesPerPixel_;
  int32_t stride_;
  std::vector<uint64_t> words_;
};

// Runs a kernel over the whole of source into dest at (0, 0), the way the pipeline applies it.
template <typename Block>
int32_t RunKernel(imaging::RasterKernel kernel, TestImage& dest, const TestImage& source,
                  Block& block, void* param2 = nullptr) {
  Block* blockPointer = &block;
  const RECT rect = source.Whole();
  return kernel(dest.Bits(), source.Bits(), &rect, 0, 0, dest.BytesPerPixel(),
                source.BytesPerPixel(), dest.Stride(), source.Stride(), &blockPointer, param2);
}

// Runs a kernel in place over the whole image.
template <typename Block>
int32_t RunInPlace(imaging::RasterKernel kernel, TestImage& image, Block& block,
                   void* param2 = nullptr) {
  return RunKernel(kernel, image, image, block, param2);
}

}  // namespace filter_test
