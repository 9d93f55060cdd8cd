/*
 * Finds a colour mode in one fixed table by either of its two numbers, returning a copy, or
 * nullopt for a number not listed.
 */
#include "color_modes.h"

#include <array>

namespace {

// Each number column is free of duplicates, so both lookups are unambiguous: 10 significant bits
// means 16 bits per pixel.
constexpr std::array kModes{
    ColorMode{8, 8, "8-bit grey"},
    ColorMode{16, 10, "10-bit grey in 16-bit words"},
    ColorMode{24, 24, "24-bit colour"},
    ColorMode{32, 32, "32-bit colour"},
    ColorMode{48, 42, "48-bit colour, 10 bits per channel"},
    ColorMode{64, 58, "64-bit colour, 10 bits per channel"},
};

}  // namespace

std::optional<ColorMode> ColorModeByBitsPerPixel(int32_t bitsPerPixel) {
  for (const ColorMode& mode : kModes) {
    if (mode.bitsPerPixel == bitsPerPixel) return mode;
  }
  return std::nullopt;
}

std::optional<ColorMode> ColorModeBySignificantBits(int32_t significantBits) {
  for (const ColorMode& mode : kModes) {
    if (mode.significantBits == significantBits) return mode;
  }
  return std::nullopt;
}
