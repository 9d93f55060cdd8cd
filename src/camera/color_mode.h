#pragma once
#include <cstdint>

namespace camera {

// The six colour modes, by index: what Tavro_SetColorMode accepts, what Tavro_GetColorMode
// reports (the significant bits of the 16-bit modes) and how wide the sensor's samples are.
struct COLORMODE {
  int32_t nBitsPerPixel;
  int32_t nReportedBits;
  bool bSixteenBitTransfer;
};

inline constexpr int kColorModeCount = 6;
inline constexpr COLORMODE kColorModes[kColorModeCount] = {
    {8, 8, false}, {16, 10, true}, {24, 24, false}, {32, 32, false}, {48, 42, true}, {64, 58, true},
};

// The index of the mode with that many bits per pixel, or -1.
constexpr int ColorModeForBits(int32_t bitsPerPixel) {
  for (int index = 0; index < kColorModeCount; ++index) {
    if (kColorModes[index].nBitsPerPixel == bitsPerPixel) return index;
  }
  return -1;
}

constexpr bool IsColorMode(int32_t index) { return index >= 0 && index < kColorModeCount; }

}  // namespace camera
