#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

// A colour mode of the camera: the bits per pixel Tavro_SetColorMode takes, the significant bits
// Tavro_GetColorMode reports for it, and words for people.
struct ColorMode {
  int32_t bitsPerPixel;
  int32_t significantBits;
  std::string_view description;
};

std::optional<ColorMode> ColorModeByBitsPerPixel(int32_t bitsPerPixel);
std::optional<ColorMode> ColorModeBySignificantBits(int32_t significantBits);
