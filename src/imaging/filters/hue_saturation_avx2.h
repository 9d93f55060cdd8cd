#pragma once
#include <cstdint>

// The AVX2 path of the hue and saturation kernels (hue_saturation.h): the same integer steps on
// eight pixels at a time, bit for bit the plain loop's results. Only called when ActiveSimdPath()
// is kAvx2.
namespace imaging::avx2 {

struct HueRow {
  const uint8_t* in;
  uint8_t* out;   // may be in: every pixel is read before it is written
  int32_t count;  // pixels
  int32_t step;   // bytes per pixel on both sides, 3 or 4 (whose fourth byte is kept)
};

// What the hue and saturation of the block come to: the rotation in sectors and steps, and the
// saturation limited to -255 .. 255.
struct HueSettings {
  int32_t sectors;
  int32_t steps;
  int32_t saturation;
};

// Converts the row's first pixels, as many as the vector loads can reach inside the row, and
// returns how many; the caller does the rest.
int32_t RotateHueRow(const HueRow& row, const HueSettings& settings);

// 16-bit pixels of step words (3 or more; further words are kept): each channel taken as
// min(word >> shift, 255) and written back as the result << shift. Converts the row's pixels in
// groups of eight and returns how many.
struct HueRow16 {
  const uint16_t* in;
  uint16_t* out;  // may be in
  int32_t count;
  int32_t step;
  int32_t shift;
};
int32_t RotateHueRow16(const HueRow16& row, const HueSettings& settings);

}  // namespace imaging::avx2
