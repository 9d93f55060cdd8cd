#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

// A plain, pixel-by-pixel model of the picture filters, written from their rules, to check what
// the library delivers. A picture is the delivered buffer: rows of width pixels of three channels
// (blue, green, red) of 8-bit bytes or 16-bit words carrying 10 bits, stride bytes apart, top of
// the picture first.
namespace pipeline_reference {

struct Picture {
  int width;
  int height;
  int stride;
  int channelBytes;  // 1 or 2
  std::vector<uint8_t> bytes;

  int32_t Maximum() const { return channelBytes == 1 ? 255 : 1023; }
  int32_t At(int x, int y, int c) const {
    const uint8_t* p = &bytes[y * stride + (x * 3 + c) * channelBytes];
    return channelBytes == 1 ? p[0] : (p[0] | p[1] << 8);
  }
  void Set(int x, int y, int c, int32_t v) {
    uint8_t* p = &bytes[y * stride + (x * 3 + c) * channelBytes];
    p[0] = static_cast<uint8_t>(v);
    if (channelBytes == 2) p[1] = static_cast<uint8_t>(v >> 8);
  }
  // Replaces every channel value v by f(v).
  template <typename F>
  void Map(F f) {
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        for (int c = 0; c < 3; ++c) Set(x, y, c, f(At(x, y, c)));
  }
};

// Table size N: 256 for bytes, 1024 for 10-bit words.
inline int32_t Entries(const Picture& p) { return p.Maximum() + 1; }

inline void Gamma(Picture& p, int32_t value) {
  double g = value <= 100 ? value / 100.0 : (value - 100) / 10.0 + 1;
  const int32_t n = Entries(p);
  const int32_t m = p.Maximum();
  if (p.channelBytes == 1) g = std::clamp(g, 0.001, 99.999);
  const double divisor = p.channelBytes == 1 ? 255.0 : n;
  p.Map([&](int32_t v) {
    if (v >= n) return m;
    return static_cast<int32_t>(std::pow(v / divisor, g) * (p.channelBytes == 1 ? 255 : n - 1));
  });
}

inline void Contrast(Picture& p, int32_t value) {
  const int32_t n = Entries(p);
  const int32_t m = p.Maximum();
  const int32_t c = value * n / 256;
  p.Map([&](int32_t v) {
    if (v >= n) return m;
    if (v < c) return 0;
    if (v > m - c) return m;
    return static_cast<int32_t>(static_cast<double>(n) / (n - 2 * c) * (v - c));
  });
}

inline void Brightness(Picture& p, int32_t value) {
  const double factor =
      value < 0 ? 1 - std::abs(value) * 0.00392156862745098 : 1 + value * 0.0392156862745098;
  const float f = static_cast<float>(factor);
  const int32_t m = p.Maximum();
  p.Map([&](int32_t v) {
    const float product = static_cast<float>(v) * f;
    return std::clamp(static_cast<int32_t>(product), 0, m);
  });
}

// Every pixel at least two samples inside: v + (v - mean) * S / 10 against the 4 x 4 box mean of
// columns x - 2 .. x + 1 and rows y - 2 .. y + 1 of the picture before the step.
inline void Sharpness(Picture& p, int32_t value) {
  const Picture before = p;
  for (int y = 2; y < p.height - 2; ++y) {
    for (int x = 2; x < p.width - 2; ++x) {
      for (int c = 0; c < 3; ++c) {
        int32_t sum = 0;
        for (int dy = -2; dy <= 1; ++dy)
          for (int dx = -2; dx <= 1; ++dx) sum += before.At(x + dx, y + dy, c);
        const int32_t mean = sum >> 4;
        const int32_t v = before.At(x, y, c);
        p.Set(x, y, c, std::clamp(v + (v - mean) * value / 10, 0, p.Maximum()));
      }
    }
  }
}

// Hue rotation and saturation in the hexcone of six sectors of 255 steps, on 8-bit channels (the
// top eight of ten bits for words).
inline void HueSaturation(Picture& p, int32_t hue, int32_t saturation) {
  const auto turn = static_cast<uint16_t>(static_cast<int64_t>(hue) * 65536 / 360);
  const int32_t h6 = (turn * 6) >> 8;
  const int32_t rotation = h6 - 2 * ((h6 + 256) / 512);
  const int32_t wholeSectors = rotation / 255;
  const int32_t steps = rotation % 255;
  const int shift = p.channelBytes == 1 ? 0 : 2;
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) {
      const int32_t b = p.At(x, y, 0) >> shift, g = p.At(x, y, 1) >> shift,
                    r = p.At(x, y, 2) >> shift;
      int32_t base, t, top;
      if (b > std::max(r, g)) {
        base = 5, t = r - g, top = b;
      } else if (r >= g) {
        base = 1, t = g - b, top = r;
      } else {
        base = 3, t = b - r, top = g;
      }
      const int32_t bottom = std::min({r, g, b});
      const int32_t chroma = top - bottom;
      int32_t sector = base;
      if (t < 0) sector = base - 1, t += chroma;
      const int32_t lightness2 = top + bottom;
      const int32_t saturated = ((saturation + 256) * 256 * chroma + 0x8000) >> 16;
      const int32_t newChroma0 = std::min(saturated, std::min(lightness2, 511 - lightness2));
      const int32_t low = (lightness2 - newChroma0) >> 1;
      const int32_t newChroma = ((lightness2 + newChroma0) >> 1) - low;
      int32_t outR = low, outG = low, outB = low;
      if (chroma > 0) {
        int32_t position = ((t * (0xFF0000 / chroma) + 0x8000) >> 16) + steps;
        int32_t s = sector + wholeSectors;
        if (position >= 255) position -= 255, s += 1;
        const int32_t d = (newChroma * position + 128) >> 8;
        const int32_t full = low + newChroma;
        switch (s % 6) {
          case 0:
            outR = full, outG = low, outB = full - d;
            break;
          case 1:
            outR = full, outG = low + d, outB = low;
            break;
          case 2:
            outR = full - d, outG = full, outB = low;
            break;
          case 3:
            outR = low, outG = full, outB = low + d;
            break;
          case 4:
            outR = low, outG = full - d, outB = full;
            break;
          default:
            outR = low + d, outG = low, outB = full;
            break;
        }
      }
      p.Set(x, y, 0, outB << shift);
      p.Set(x, y, 1, outG << shift);
      p.Set(x, y, 2, outR << shift);
    }
  }
}

}  // namespace pipeline_reference
