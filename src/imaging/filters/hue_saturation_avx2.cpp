#include "imaging/filters/hue_saturation_avx2.h"

#if defined(__x86_64__)
#include <immintrin.h>

#include <algorithm>
#include <cstddef>

#include "imaging/filters/hue_hexcone.h"

// Only the functions marked so use AVX2, and they run only on a processor that has it.
#define TAVRO_AVX2 __attribute__((target("avx2")))

namespace imaging::avx2 {
namespace {

struct Channels {
  __m256i blue, green, red;  // 0 .. 255 in 32-bit lanes
};

// Byte positions of blue, green and red of the four 3-byte pixels of each 128-bit lane.
TAVRO_AVX2 inline __m256i PickBytes(int32_t channel) {
  const auto at = [channel](int32_t pixel) { return static_cast<char>(3 * pixel + channel); };
  const char z = static_cast<char>(0x80);
  return _mm256_setr_epi8(at(0), z, z, z, at(1), z, z, z, at(2), z, z, z, at(3), z, z, z, at(0), z,
                          z, z, at(1), z, z, z, at(2), z, z, z, at(3), z, z, z);
}

// Eight 3-byte pixels, read as 16 bytes from the first and from the fifth pixel on: 28 bytes.
TAVRO_AVX2 inline __m256i LoadPacked(const uint8_t* in) {
  return _mm256_inserti128_si256(
      _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in))),
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 12)), 1);
}

TAVRO_AVX2 inline Channels Unpack(__m256i pixels, int32_t step) {
  if (step == 4) {
    const __m256i byte = _mm256_set1_epi32(0xFF);
    return {_mm256_and_si256(pixels, byte), _mm256_and_si256(_mm256_srli_epi32(pixels, 8), byte),
            _mm256_and_si256(_mm256_srli_epi32(pixels, 16), byte)};
  }
  return {_mm256_shuffle_epi8(pixels, PickBytes(0)), _mm256_shuffle_epi8(pixels, PickBytes(1)),
          _mm256_shuffle_epi8(pixels, PickBytes(2))};
}

// The plain loop's RotateColour on eight pixels: the new colours packed as 0xRRGGBB.
TAVRO_AVX2 inline __m256i Rotate(const Channels& c, const HueSettings& settings) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i one = _mm256_set1_epi32(1);
  const __m256i blueTop = _mm256_cmpgt_epi32(c.blue, _mm256_max_epi32(c.red, c.green));
  const __m256i greenAboveRed = _mm256_cmpgt_epi32(c.green, c.red);
  // Base sector and t: 5 and red - green where blue is the largest, else 1 and green - blue where
  // red is at least green, else 3 and blue - red.
  __m256i sector = _mm256_blendv_epi8(_mm256_set1_epi32(1), _mm256_set1_epi32(3), greenAboveRed);
  sector = _mm256_blendv_epi8(sector, _mm256_set1_epi32(5), blueTop);
  __m256i t = _mm256_blendv_epi8(_mm256_sub_epi32(c.green, c.blue), _mm256_sub_epi32(c.blue, c.red),
                                 greenAboveRed);
  t = _mm256_blendv_epi8(t, _mm256_sub_epi32(c.red, c.green), blueTop);
  const __m256i maximum = _mm256_max_epi32(c.red, _mm256_max_epi32(c.green, c.blue));
  const __m256i minimum = _mm256_min_epi32(c.red, _mm256_min_epi32(c.green, c.blue));
  const __m256i chroma = _mm256_sub_epi32(maximum, minimum);
  const __m256i negative = _mm256_cmpgt_epi32(zero, t);
  sector = _mm256_add_epi32(sector, negative);  // all ones: minus one
  t = _mm256_add_epi32(t, _mm256_and_si256(negative, chroma));

  const __m256i lightness2 = _mm256_add_epi32(maximum, minimum);
  // The saturation table's entry, floor(((256 + S) C + 128) / 256), computed as the table is.
  const __m256i saturated = _mm256_srli_epi32(
      _mm256_add_epi32(
          _mm256_mullo_epi32(chroma, _mm256_set1_epi32((settings.saturation + 256) * 256)),
          _mm256_set1_epi32(0x8000)),
      16);
  const __m256i limit =
      _mm256_min_epi32(lightness2, _mm256_sub_epi32(_mm256_set1_epi32(511), lightness2));
  const __m256i newChroma = _mm256_min_epi32(saturated, limit);
  const __m256i low = _mm256_srli_epi32(_mm256_sub_epi32(lightness2, newChroma), 1);
  const __m256i span =
      _mm256_sub_epi32(_mm256_srli_epi32(_mm256_add_epi32(lightness2, newChroma), 1), low);
  const __m256i greyOfOne = _mm256_set1_epi32(0x010101);
  const __m256i grey = _mm256_mullo_epi32(low, greyOfOne);

  const __m256i reciprocal = _mm256_i32gather_epi32(kReciprocal.data(), chroma, 4);
  __m256i position = _mm256_add_epi32(
      _mm256_srli_epi32(
          _mm256_add_epi32(_mm256_mullo_epi32(t, reciprocal), _mm256_set1_epi32(0x8000)), 16),
      _mm256_set1_epi32(settings.steps));
  __m256i newSector = _mm256_add_epi32(sector, _mm256_set1_epi32(settings.sectors));
  const __m256i wraps = _mm256_cmpgt_epi32(position, _mm256_set1_epi32(kSectorSteps - 1));
  position = _mm256_sub_epi32(position, _mm256_and_si256(wraps, _mm256_set1_epi32(kSectorSteps)));
  newSector = _mm256_add_epi32(newSector, _mm256_and_si256(wraps, one));
  const __m256i step = _mm256_srli_epi32(
      _mm256_add_epi32(_mm256_mullo_epi32(span, position), _mm256_set1_epi32(128)), 8);
  // Sectors 6 .. 11 repeat 0 .. 5.
  newSector = _mm256_sub_epi32(
      newSector,
      _mm256_and_si256(_mm256_cmpgt_epi32(newSector, _mm256_set1_epi32(5)), _mm256_set1_epi32(6)));
  const __m256i masks =
      _mm256_setr_epi32(kSectorRules[0].mask, kSectorRules[1].mask, kSectorRules[2].mask,
                        kSectorRules[3].mask, kSectorRules[4].mask, kSectorRules[5].mask, 0, 0);
  const __m256i multipliers = _mm256_setr_epi32(
      kSectorRules[0].multiplier, kSectorRules[1].multiplier, kSectorRules[2].multiplier,
      kSectorRules[3].multiplier, kSectorRules[4].multiplier, kSectorRules[5].multiplier, 0, 0);
  const __m256i moved = _mm256_add_epi32(
      _mm256_and_si256(_mm256_mullo_epi32(span, greyOfOne),
                       _mm256_permutevar8x32_epi32(masks, newSector)),
      _mm256_mullo_epi32(step, _mm256_permutevar8x32_epi32(multipliers, newSector)));
  // Grey pixels keep the grey of their level.
  const __m256i coloured = _mm256_cmpgt_epi32(chroma, zero);
  return _mm256_add_epi32(grey, _mm256_and_si256(moved, coloured));
}

// Writes eight packed colours as 3-byte pixels: exactly 24 bytes.
TAVRO_AVX2 inline void StorePacked(uint8_t* out, __m256i colours) {
  const char z = static_cast<char>(0x80);
  const __m256i squeeze = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, z, z, z, z, 0, 1,
                                           2, 4, 5, 6, 8, 9, 10, 12, 13, 14, z, z, z, z);
  const __m256i joined = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(colours, squeeze),
                                                     _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(joined));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 16), _mm256_extracti128_si256(joined, 1));
}

}  // namespace

TAVRO_AVX2 int32_t RotateHueRow(const HueRow& row, const HueSettings& settings) {
  // Eight pixels read 28 bytes (3-byte pixels) or 32 (4-byte pixels) from their first.
  const int32_t reach = row.step == 4 ? 8 : 10;
  int32_t i = 0;
  for (; i + reach <= row.count; i += 8) {
    const uint8_t* in = row.in + static_cast<ptrdiff_t>(i) * row.step;
    uint8_t* out = row.out + static_cast<ptrdiff_t>(i) * row.step;
    if (row.step == 4) {
      const __m256i pixels = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in));
      const __m256i colours = Rotate(Unpack(pixels, 4), settings);
      // The destination keeps its own fourth bytes.
      const __m256i fourth =
          _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(out)),
                           _mm256_set1_epi32(static_cast<int>(0xFF000000)));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_or_si256(colours, fourth));
    } else {
      StorePacked(out, Rotate(Unpack(LoadPacked(in), 3), settings));
    }
  }
  return i;
}

TAVRO_AVX2 int32_t RotateHueRow16(const HueRow16& row, const HueSettings& settings) {
  // The words go through the stack: the channels of eight pixels in, their colours out.
  alignas(32) int32_t blue[8], green[8], red[8], colours[8];
  const auto load = [](const int32_t* lanes) TAVRO_AVX2 {
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(lanes));
  };
  int32_t i = 0;
  for (; i + 8 <= row.count; i += 8) {
    const uint16_t* in = row.in + static_cast<ptrdiff_t>(i) * row.step;
    for (int32_t k = 0; k < 8; ++k) {
      const uint16_t* pixel = in + k * row.step;
      // Larger values than the bit depth allows count as 255.
      blue[k] = std::min(pixel[0] >> row.shift, 255);
      green[k] = std::min(pixel[1] >> row.shift, 255);
      red[k] = std::min(pixel[2] >> row.shift, 255);
    }
    _mm256_store_si256(reinterpret_cast<__m256i*>(colours),
                       Rotate({load(blue), load(green), load(red)}, settings));
    uint16_t* out = row.out + static_cast<ptrdiff_t>(i) * row.step;
    for (int32_t k = 0; k < 8; ++k) {
      uint16_t* pixel = out + k * row.step;
      pixel[0] = static_cast<uint16_t>((colours[k] & 0xFF) << row.shift);
      pixel[1] = static_cast<uint16_t>(((colours[k] >> 8) & 0xFF) << row.shift);
      pixel[2] = static_cast<uint16_t>(((colours[k] >> 16) & 0xFF) << row.shift);
    }
  }
  return i;
}

}  // namespace imaging::avx2

#endif  // __x86_64__
