#pragma once
#include <cstdint>
#include <cstring>

#include "imaging/dib_image.h"

namespace output_test {

// A picture that changes smoothly along both axes and strongly from top to bottom, so that lossy
// files can be compared within a tolerance and a picture turned over cannot pass. Levels are
// 8-bit; 16-bit channels carry them as 10-bit samples with two low bits of their own.
inline int Level(int x, int y, int channel) { return 20 + 5 * y + 2 * x + 30 * channel; }

inline bool HasWordChannels(int bitCount) {
  return bitCount == 16 || bitCount == 48 || bitCount == 64;
}
inline int ChannelCount(int bitCount) { return bitCount / (HasWordChannels(bitCount) ? 16 : 8); }

inline uint32_t Channel(const CDibImage& image, int x, int y, int channel) {
  const uint8_t* p =
      image.Bits() + static_cast<ptrdiff_t>(y) * image.Stride() + x * image.BytesPerPixel();
  if (!HasWordChannels(image.BitCount())) return p[channel];
  uint16_t word;
  std::memcpy(&word, p + 2 * channel, 2);
  return word;
}

inline void SetChannel(CDibImage& image, int x, int y, int channel, uint32_t value) {
  uint8_t* p =
      image.Bits() + static_cast<ptrdiff_t>(y) * image.Stride() + x * image.BytesPerPixel();
  if (!HasWordChannels(image.BitCount())) {
    p[channel] = static_cast<uint8_t>(value);
  } else {
    const auto word = static_cast<uint16_t>(value);
    std::memcpy(p + 2 * channel, &word, 2);
  }
}

// Stored row 0 is the top of the picture. Blue, green, red get levels of channels 0, 1, 2; a
// fourth byte or word is 0 except at (1, 1). The top right pixel's first channel is the largest
// sample, 255 or 1023.
inline bool MakePatternImage(CDibImage& image, int bitCount, int width, int height) {
  if (!image.Create(width, height, static_cast<uint16_t>(bitCount))) return false;
  const int channels = ChannelCount(bitCount);
  const bool words = HasWordChannels(bitCount);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      for (int c = 0; c < channels && c < 3; ++c) {
        const uint32_t level = static_cast<uint32_t>(Level(x, y, c));
        SetChannel(image, x, y, c, words ? (level << 2 | (x & 3)) : level);
      }
    }
  }
  if (channels == 4) SetChannel(image, 1, 1, 3, words ? 0x1234 : 0x40);
  SetChannel(image, width - 1, 0, 0, words ? 1023 : 255);
  return true;
}

}  // namespace output_test
