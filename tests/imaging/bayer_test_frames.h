#pragma once
#include <cstdint>
#include <random>
#include <vector>

#include "bayer_reference.h"
#include "conversion_test_plane.h"

// Raw frames and converted pixels moved between the reference's plain vectors and kernel buffers.
namespace bayer_frames {

inline bayer_reference::RawFrame RandomRaw(int32_t width, int32_t height, int32_t maxSample,
                                           uint32_t seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int32_t> level(0, maxSample);
  bayer_reference::RawFrame raw{width, height, {}};
  for (int32_t i = 0; i < width * height; ++i)
    raw.samples.push_back(static_cast<uint16_t>(level(random)));
  return raw;
}

inline bayer_reference::RawFrame UniformRaw(int32_t width, int32_t height, uint16_t level) {
  return {width, height, std::vector<uint16_t>(static_cast<size_t>(width) * height, level)};
}

// An 8-bit (bytesPerSample 1) or 16-bit raw buffer holding the frame.
inline TestPlane RawPlane(const bayer_reference::RawFrame& raw, uint16_t bytesPerSample) {
  TestPlane plane(raw.width, raw.height, bytesPerSample);
  for (int32_t y = 0; y < raw.height; ++y) {
    for (int32_t x = 0; x < raw.width; ++x) {
      if (bytesPerSample == 1) {
        plane.Pixel(x, y)[0] = static_cast<uint8_t>(raw.At(x, y));
      } else {
        plane.SetWord(x, y, 0, static_cast<uint16_t>(raw.At(x, y)));
      }
    }
  }
  return plane;
}

// Blue, green, red of a 24/32-bit or 48/64-bit pixel.
inline bayer_reference::Rgb PixelOf(TestPlane& plane, int32_t x, int32_t y) {
  if (plane.bpp <= 4) {
    const uint8_t* p = plane.Pixel(x, y);
    return {p[0], p[1], p[2]};
  }
  return {plane.Word(x, y, 0), plane.Word(x, y, 1), plane.Word(x, y, 2)};
}

// Whether the fourth byte or word of every pixel of a 32 or 64-bit buffer still holds the sentinel.
inline bool FourthChannelUntouched(TestPlane& plane) {
  if (plane.bpp != 4 && plane.bpp != 8) return true;
  const int32_t offset = plane.bpp == 4 ? 3 : 6;
  const int32_t bytes = plane.bpp == 4 ? 1 : 2;
  for (int32_t y = 0; y < plane.height; ++y) {
    for (int32_t x = 0; x < plane.width; ++x) {
      for (int32_t b = 0; b < bytes; ++b) {
        if (plane.Pixel(x, y)[offset + b] != TestPlane::kSentinel) return false;
      }
    }
  }
  return true;
}

}  // namespace bayer_frames
