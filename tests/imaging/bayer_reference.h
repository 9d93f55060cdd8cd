#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

// The demosaic written pixel by pixel straight from its rules, independent of the library's
// kernels: colour classes from the mode table, the neighbour table of the four classes, the
// border substitution and the integer arithmetic.
namespace bayer_reference {

struct Rgb {
  int32_t blue, green, red;
  bool operator==(const Rgb&) const = default;
};

// Colours of even and odd rows, per mode, starting at column 0.
inline char ColourAt(int32_t mode, int32_t x, int32_t y) {
  static const char* const kRows[4][2] = {{"GB", "RG"}, {"RG", "GB"}, {"BG", "GR"}, {"GR", "BG"}};
  return kRows[mode][y % 2][x % 2];
}

enum class SampleClass { kGreenWithBlue, kBlue, kRed, kGreenWithRed };

inline SampleClass ClassAt(int32_t mode, int32_t x, int32_t y) {
  switch (ColourAt(mode, x, y)) {
    case 'B':
      return SampleClass::kBlue;
    case 'R':
      return SampleClass::kRed;
    default:
      // A green sample's row holds blue when its neighbour in the row is blue.
      return ColourAt(mode, x + 1, y) == 'B' ? SampleClass::kGreenWithBlue
                                             : SampleClass::kGreenWithRed;
  }
}

struct Offset {
  int32_t dx, dy;
};

struct Neighbours {
  Offset green[2];
  Offset red[4];   // weights 9, 3, 3, 1
  Offset blue[4];  // weights 9, 3, 3, 1
};

inline const Neighbours& NeighboursOf(SampleClass c) {
  static const Neighbours kGreenWithBlue{{{-1, -1}, {0, 0}},
                                         {{0, -1}, {-2, -1}, {0, 1}, {-2, 1}},
                                         {{-1, 0}, {-1, -2}, {1, 0}, {1, -2}}};
  static const Neighbours kBlue{{{0, -1}, {-1, 0}},
                                {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}},
                                {{0, 0}, {0, -2}, {-2, 0}, {-2, -2}}};
  static const Neighbours kRed{{{0, -1}, {-1, 0}},
                               {{0, 0}, {0, -2}, {-2, 0}, {-2, -2}},
                               {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}}};
  static const Neighbours kGreenWithRed{{{-1, -1}, {0, 0}},
                                        {{-1, 0}, {-1, -2}, {1, 0}, {1, -2}},
                                        {{0, -1}, {-2, -1}, {0, 1}, {-2, 1}}};
  switch (c) {
    case SampleClass::kGreenWithBlue:
      return kGreenWithBlue;
    case SampleClass::kBlue:
      return kBlue;
    case SampleClass::kRed:
      return kRed;
    default:
      return kGreenWithRed;
  }
}

// Border rule: -1 becomes +3 where there is no row or column before (index 0), -2 becomes +2
// at index 0 and 1, +1 becomes -3 at the last index.
inline int32_t Neighbour(int32_t index, int32_t offset, int32_t last) {
  if (offset == -1 && index == 0) return index + 3;
  if (offset == -2 && index <= 1) return index + 2;
  if (offset == 1 && index == last) return index - 3;
  return index + offset;
}

// A raw frame of width x height samples, row after row.
struct RawFrame {
  int32_t width, height;
  std::vector<uint16_t> samples;
  int32_t At(int32_t x, int32_t y) const { return samples[static_cast<size_t>(y) * width + x]; }
};

// The converted frame, pixel after pixel; frames smaller than 4 x 4 are not defined.
inline std::vector<Rgb> Demosaic(const RawFrame& raw, int32_t mode, int32_t redGain,
                                 int32_t blueGain, int32_t maxLevel) {
  const int32_t redFactor = static_cast<int32_t>(std::trunc(redGain * 1.28));
  const int32_t blueFactor = static_cast<int32_t>(std::trunc(blueGain * 1.28));
  std::vector<Rgb> out;
  for (int32_t y = 0; y < raw.height; ++y) {
    for (int32_t x = 0; x < raw.width; ++x) {
      const Neighbours& n = NeighboursOf(ClassAt(mode, x, y));
      const auto sample = [&](Offset o) {
        return raw.At(Neighbour(x, o.dx, raw.width - 1), Neighbour(y, o.dy, raw.height - 1));
      };
      const auto weighted = [&](const Offset(&o)[4]) {
        return 9 * sample(o[0]) + 3 * sample(o[1]) + 3 * sample(o[2]) + sample(o[3]);
      };
      Rgb pixel;
      pixel.green = std::min((sample(n.green[0]) + sample(n.green[1])) >> 1, maxLevel);
      pixel.red = std::min((weighted(n.red) * redFactor) >> 11, maxLevel);
      pixel.blue = std::min((weighted(n.blue) * blueFactor) >> 11, maxLevel);
      out.push_back(pixel);
    }
  }
  return out;
}

}  // namespace bayer_reference
