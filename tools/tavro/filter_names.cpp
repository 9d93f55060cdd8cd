/*
 * Maps filter names to the ids that the camera calls take, through one constant table that can be
 * listed whole or searched by name without regard to case.
 */
#include "filter_names.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace {

// Other files look up "ExposureTime" and "GlobalGain" and use the result without testing it, so
// these two entries must keep their names.
constexpr std::array kFilters{
    FilterName{"Brightness", 1},
    FilterName{"Contrast", 2},
    FilterName{"Hue", 3},
    FilterName{"Saturation", 4},
    FilterName{"Sharpness", 5},
    FilterName{"BayerGainRGB", 6},
    FilterName{"BayerGainRed", 7},
    FilterName{"BayerGainGreen", 8},
    FilterName{"BayerGainBlue", 9},
    FilterName{"BayerGainAuto", 10},
    FilterName{"Gamma", 11},
    FilterName{"BayerMode", 12},
    FilterName{"GlobalGain", 13},
    FilterName{"ColorGainRed", 14},
    FilterName{"ColorGainGreen1", 15},
    FilterName{"ColorGainGreen2", 16},
    FilterName{"ColorGainBlue", 17},
    FilterName{"ExposureTime", 18},
    FilterName{"GrayMode", 19},
    FilterName{"GrayGainR", 20},
    FilterName{"GrayGainG1", 21},
    FilterName{"GrayGainG2", 22},
    FilterName{"GrayGainB", 23},
    FilterName{"GrayOffsetR", 24},
    FilterName{"GrayOffsetG1", 25},
    FilterName{"GrayOffsetG2", 26},
    FilterName{"GrayOffsetB", 27},
};

// Lengths must match too, so "Gam" does not find "Gamma". The unsigned char parameters matter
// because tolower is undefined for negative values.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return std::ranges::equal(
      a, b, [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

}  // namespace

std::span<const FilterName> FilterNames() { return kFilters; }

std::optional<FilterName> FindFilter(std::string_view name) {
  for (const FilterName& filter : kFilters) {
    if (SameIgnoringCase(filter.name, name)) return filter;
  }
  return std::nullopt;
}
