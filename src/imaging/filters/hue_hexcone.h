#pragma once
#include <algorithm>
#include <array>
#include <cstdint>

// The hexcone of the hue and saturation kernels (hue_saturation.h): its constant tables, shared by
// the plain loops and the vector path.
namespace imaging {

// Steps per sector of the hexcone; six sectors make a turn of 1530 steps.
inline constexpr int32_t kSectorSteps = 255;

// Packed colours 0xRRGGBB with all three channels k.
inline constexpr std::array<int32_t, 256> kGrey = [] {
  std::array<int32_t, 256> grey{};
  for (int32_t k = 0; k < 256; ++k) grey[k] = 0x010101 * k;
  return grey;
}();

// 0xFF0000 / k, so that t / C in sector steps is (t * recip[C] + 0x8000) >> 16. Entry 0 is unused.
inline constexpr std::array<int32_t, 256> kReciprocal = [] {
  std::array<int32_t, 256> reciprocal{};
  for (int32_t k = 1; k < 256; ++k) reciprocal[k] = 0xFF0000 / k;
  return reciprocal;
}();

// Largest chroma a colour of doubled lightness i (max + min, 0 .. 510) can carry. At lightness 0
// the lightness value of i is i itself, so that table is the identity and is not kept.
inline constexpr std::array<int32_t, 512> kChromaLimit = [] {
  std::array<int32_t, 512> limit{};
  for (int32_t i = 0; i < 512; ++i) limit[i] = std::min(i, 511 - i);
  return limit;
}();

// How the step d enters the channels in each sector: the channels in mask get the new chroma, and
// d times the multiplier moves one channel. Twelve entries, so a sector up to 11 needs no modulo.
struct SectorRule {
  int32_t mask;
  int32_t multiplier;
};
inline constexpr SectorRule kSectorRules[12] = {
    {0xFF00FF, -1},     {0xFF0000, 256},   {0xFFFF00, -65536}, {0x00FF00, 1},
    {0x00FFFF, -256},   {0x0000FF, 65536}, {0xFF00FF, -1},     {0xFF0000, 256},
    {0xFFFF00, -65536}, {0x00FF00, 1},     {0x00FFFF, -256},   {0x0000FF, 65536},
};

}  // namespace imaging
