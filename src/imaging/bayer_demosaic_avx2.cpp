#include "imaging/bayer_demosaic_avx2.h"

#if defined(__x86_64__)
#include <immintrin.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>

// Only the functions marked so use AVX2; the rest of the build keeps its baseline, and nothing
// here runs unless the processor has AVX2.
#define TAVRO_AVX2 __attribute__((target("avx2")))

namespace imaging::avx2 {
namespace {

// The row goes in blocks of pixels whose vertical sums sit on the stack. A block is at least one
// vector of pixels wide (the last one takes up to one vector more than kBlock), so every block
// ends with a whole vector, moved back over pixels already done if need be: the same pixels come
// out the same.
constexpr int32_t kBlock = 512;
constexpr int32_t kMaxVector = 32;
constexpr int32_t kSums = kBlock + kMaxVector + 4;
// 16-bit samples up to this keep every blend below 65536, so 16-bit lanes hold it.
constexpr int32_t kMaxShortSample = 4095;

template <typename Sample>
TAVRO_AVX2 inline __m256i LoadSixteen(const uint8_t* row, int32_t column) {
  if constexpr (sizeof(Sample) == 1) {
    return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + column)));
  } else {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + 2 * column));
  }
}

template <typename Sample>
inline int32_t LoadOne(const uint8_t* row, int32_t column) {
  Sample sample;
  std::memcpy(&sample, row + static_cast<std::ptrdiff_t>(column) * sizeof(Sample), sizeof sample);
  return sample;
}

TAVRO_AVX2 inline __m256i ThreeTimesPlus(__m256i near, __m256i far) {
  return _mm256_add_epi16(_mm256_add_epi16(near, _mm256_slli_epi16(near, 1)), far);
}

TAVRO_AVX2 inline __m256i LoadSums(const uint16_t* sums, int32_t at) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(sums + at));
}

// 16-bit lanes (or bytes) that are all ones at even or at odd lane indices.
TAVRO_AVX2 inline __m256i EvenWordLanes() { return _mm256_set1_epi32(0x0000FFFF); }
TAVRO_AVX2 inline __m256i OddWordLanes() { return _mm256_set1_epi32(static_cast<int>(0xFFFF0000)); }
TAVRO_AVX2 inline __m256i EvenByteLanes() { return _mm256_set1_epi16(0x00FF); }
TAVRO_AVX2 inline __m256i OddByteLanes() { return _mm256_set1_epi16(static_cast<short>(0xFF00)); }

// Colour classes of the lanes of a vector whose lane 0 is pixel `first`.
struct LaneClasses {
  bool redAtEvenLanes;  // even lanes sit in red columns, odd lanes in blue ones
  bool greenAtEvenLanes;
};

inline LaneClasses ClassesFrom(const DemosaicRow& row, int32_t first) {
  const bool redAtEven = ((first & 1) == 0) == row.redColumnEven;
  // A pixel's own sample is green where its column's colour is not its row's.
  return {redAtEven, row.redRow != redAtEven};
}

// Red and blue blends of 16 pixels starting at pixel k of the block, scaled by their factors;
// red[t] and blue[t] hold the vertical sums 3 near + far of column k - 2 + t of each colour.
struct Scaled {
  __m256i red;
  __m256i blue;
};

TAVRO_AVX2 inline Scaled BlendSixteen(const uint16_t* red, const uint16_t* blue, int32_t k,
                                      LaneClasses classes, __m256i redFactor, __m256i blueFactor) {
  // A pixel in a column of the colour blends the column itself (weight 3) and the one two before;
  // any other pixel the columns just before (weight 3) and after.
  const __m256i ownRed = ThreeTimesPlus(LoadSums(red, k + 2), LoadSums(red, k));
  const __m256i otherRed = ThreeTimesPlus(LoadSums(red, k + 1), LoadSums(red, k + 3));
  const __m256i ownBlue = ThreeTimesPlus(LoadSums(blue, k + 2), LoadSums(blue, k));
  const __m256i otherBlue = ThreeTimesPlus(LoadSums(blue, k + 1), LoadSums(blue, k + 3));
  const __m256i redLanes = classes.redAtEvenLanes ? EvenWordLanes() : OddWordLanes();
  const __m256i redBlend = _mm256_blendv_epi8(otherRed, ownRed, redLanes);
  const __m256i blueBlend = _mm256_blendv_epi8(ownBlue, otherBlue, redLanes);
  // (blend x factor) >> 11 as the high half of blend x (factor << 5).
  return {_mm256_mulhi_epu16(redBlend, redFactor), _mm256_mulhi_epu16(blueBlend, blueFactor)};
}

// Shuffle masks that lay out 16 pixels of blue, green and red lanes (bytes or words) of one
// 128-bit lane as blue, green, red triples: output part v (16 bytes) takes channel c from
// mask[v][c].
using LayoutMasks = std::array<std::array<std::array<uint8_t, 32>, 3>, 3>;

constexpr LayoutMasks MakeLayoutMasks(int32_t sampleBytes) {
  LayoutMasks masks{};
  for (int32_t v = 0; v < 3; ++v) {
    for (int32_t channel = 0; channel < 3; ++channel) {
      for (int32_t b = 0; b < 32; ++b) {
        const int32_t outByte = 16 * v + b % 16;
        const int32_t sample = outByte / sampleBytes;
        const int32_t pixel = sample / 3;
        const bool mine = sample % 3 == channel;
        masks[v][channel][b] =
            static_cast<uint8_t>(mine ? pixel * sampleBytes + outByte % sampleBytes : 0x80);
      }
    }
  }
  return masks;
}

constexpr LayoutMasks kByteLayout = MakeLayoutMasks(1);
constexpr LayoutMasks kWordLayout = MakeLayoutMasks(2);

TAVRO_AVX2 inline __m256i Pick(const LayoutMasks& masks, int32_t v, int32_t channel,
                               __m256i lanes) {
  return _mm256_shuffle_epi8(
      lanes, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(masks[v][channel].data())));
}

TAVRO_AVX2 inline __m256i LayOut(const LayoutMasks& masks, int32_t v, __m256i blue, __m256i green,
                                 __m256i red) {
  return _mm256_or_si256(_mm256_or_si256(Pick(masks, v, 0, blue), Pick(masks, v, 1, green)),
                         Pick(masks, v, 2, red));
}

// Writes 96 bytes of pixels: each 128-bit lane of the channel vectors holds the next 48 bytes'
// worth of pixels, lane 0 the first.
TAVRO_AVX2 inline void StoreTriples(uint8_t* out, const LayoutMasks& masks, __m256i blue,
                                    __m256i green, __m256i red) {
  const __m256i part0 = LayOut(masks, 0, blue, green, red);
  const __m256i part1 = LayOut(masks, 1, blue, green, red);
  const __m256i part2 = LayOut(masks, 2, blue, green, red);
  auto* target = reinterpret_cast<__m256i*>(out);
  _mm256_storeu_si256(target, _mm256_permute2x128_si256(part0, part1, 0x20));
  _mm256_storeu_si256(target + 1, _mm256_permute2x128_si256(part2, part0, 0x30));
  _mm256_storeu_si256(target + 2, _mm256_permute2x128_si256(part1, part2, 0x31));
}

// The lower of two samples' mean, (a + b) >> 1, without leaving the lanes' width.
TAVRO_AVX2 inline __m256i FloorMeanWords(__m256i a, __m256i b) {
  return _mm256_add_epi16(_mm256_and_si256(a, b), _mm256_srli_epi16(_mm256_xor_si256(a, b), 1));
}
TAVRO_AVX2 inline __m256i FloorMeanBytes(__m256i a, __m256i b) {
  const __m256i halfDifference =
      _mm256_and_si256(_mm256_srli_epi16(_mm256_xor_si256(a, b), 1), _mm256_set1_epi8(0x7F));
  return _mm256_add_epi8(_mm256_and_si256(a, b), halfDifference);
}

// The vertical sums 3 near + far of both colours for columns first - 2 .. first + count + 1.
// Returns the largest sample read (of all four rows).
template <typename Sample>
TAVRO_AVX2 int32_t SumColumns(const DemosaicRow& row, int32_t first, int32_t count, uint16_t* red,
                              uint16_t* blue) {
  const uint8_t* const redNear = row.redRow ? row.here : row.above;
  const uint8_t* const redFar = row.redRow ? row.above2 : row.below;
  const uint8_t* const blueNear = row.redRow ? row.above : row.here;
  const uint8_t* const blueFar = row.redRow ? row.below : row.above2;
  const int32_t from = first - 2;
  const int32_t entries = count + 4;
  __m256i largest = _mm256_setzero_si256();
  int32_t t = 0;
  for (; t + 16 <= entries && from + t + 16 <= row.width; t += 16) {
    const __m256i rn = LoadSixteen<Sample>(redNear, from + t);
    const __m256i rf = LoadSixteen<Sample>(redFar, from + t);
    const __m256i bn = LoadSixteen<Sample>(blueNear, from + t);
    const __m256i bf = LoadSixteen<Sample>(blueFar, from + t);
    if constexpr (sizeof(Sample) == 2) {
      largest = _mm256_max_epu16(
          largest, _mm256_max_epu16(_mm256_max_epu16(rn, rf), _mm256_max_epu16(bn, bf)));
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(red + t), ThreeTimesPlus(rn, rf));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(blue + t), ThreeTimesPlus(bn, bf));
  }
  alignas(32) uint16_t lanes[16];
  _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), largest);
  int32_t result = *std::max_element(lanes, lanes + 16);
  for (; t < entries; ++t) {
    const int32_t rn = LoadOne<Sample>(redNear, from + t), rf = LoadOne<Sample>(redFar, from + t);
    const int32_t bn = LoadOne<Sample>(blueNear, from + t), bf = LoadOne<Sample>(blueFar, from + t);
    result = std::max({result, rn, rf, bn, bf});
    red[t] = static_cast<uint16_t>(3 * rn + rf);
    blue[t] = static_cast<uint16_t>(3 * bn + bf);
  }
  return result;
}

// Calls block(first, count) for blocks of the row's interior columns, each at least kMaxVector
// pixels wide.
template <typename Block>
inline void ForEachBlock(const DemosaicRow& row, Block block) {
  const int32_t end = row.width - 2;
  for (int32_t first = 2; first < end;) {
    const int32_t left = end - first;
    const int32_t count = left <= kBlock + kMaxVector ? left : kBlock;
    block(first, count);
    first += count;
  }
}

// Vector starts within a block of count pixels, step pixels each: the last is moved back to end
// at the block's end.
template <typename Vector>
inline void ForEachVector(int32_t count, int32_t step, Vector vector) {
  int32_t k = 0;
  for (; k + step <= count; k += step) vector(k);
  if (k < count) vector(count - step);
}

}  // namespace

TAVRO_AVX2 void DemosaicRow8To24(const DemosaicRow& row) {
  const __m256i redFactor = _mm256_set1_epi16(static_cast<short>(row.redFactor << 5));
  const __m256i blueFactor = _mm256_set1_epi16(static_cast<short>(row.blueFactor << 5));
  uint16_t red[kSums], blue[kSums];
  ForEachBlock(row, [&](int32_t first, int32_t count) TAVRO_AVX2 {
    SumColumns<uint8_t>(row, first, count, red, blue);
    ForEachVector(count, 32, [&](int32_t k) TAVRO_AVX2 {
      const int32_t pixel = first + k;
      const LaneClasses classes = ClassesFrom(row, pixel);
      const Scaled low = BlendSixteen(red, blue, k, classes, redFactor, blueFactor);
      const Scaled high = BlendSixteen(red, blue, k + 16, classes, redFactor, blueFactor);
      // Packing limits each channel to 255; the lane order it mixes is put right again.
      const __m256i redBytes =
          _mm256_permute4x64_epi64(_mm256_packus_epi16(low.red, high.red), 0xD8);
      const __m256i blueBytes =
          _mm256_permute4x64_epi64(_mm256_packus_epi16(low.blue, high.blue), 0xD8);
      const auto load = [&](const uint8_t* source, int32_t column) TAVRO_AVX2 {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + column));
      };
      // A pixel whose own sample is green takes the greens at (x - 1, y - 1) and (x, y), any
      // other pixel those at (x, y - 1) and (x - 1, y).
      const __m256i greenLanes = classes.greenAtEvenLanes ? EvenByteLanes() : OddByteLanes();
      const __m256i above =
          _mm256_blendv_epi8(load(row.above, pixel), load(row.above, pixel - 1), greenLanes);
      const __m256i here =
          _mm256_blendv_epi8(load(row.here, pixel - 1), load(row.here, pixel), greenLanes);
      StoreTriples(row.out + 3 * static_cast<std::ptrdiff_t>(pixel), kByteLayout, blueBytes,
                   FloorMeanBytes(above, here), redBytes);
    });
  });
}

TAVRO_AVX2 bool DemosaicRow16To48(const DemosaicRow& row) {
  const __m256i redFactor = _mm256_set1_epi16(static_cast<short>(row.redFactor << 5));
  const __m256i blueFactor = _mm256_set1_epi16(static_cast<short>(row.blueFactor << 5));
  const __m256i top = _mm256_set1_epi16(1023);
  uint16_t red[kSums], blue[kSums];
  bool held = true;
  ForEachBlock(row, [&](int32_t first, int32_t count) TAVRO_AVX2 {
    if (!held || SumColumns<uint16_t>(row, first, count, red, blue) > kMaxShortSample) {
      held = false;
      return;
    }
    ForEachVector(count, 16, [&](int32_t k) TAVRO_AVX2 {
      const int32_t pixel = first + k;
      const LaneClasses classes = ClassesFrom(row, pixel);
      const Scaled scaled = BlendSixteen(red, blue, k, classes, redFactor, blueFactor);
      const auto load = [&](const uint8_t* source, int32_t column) TAVRO_AVX2 {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + 2 * column));
      };
      const __m256i greenLanes = classes.greenAtEvenLanes ? EvenWordLanes() : OddWordLanes();
      const __m256i above =
          _mm256_blendv_epi8(load(row.above, pixel), load(row.above, pixel - 1), greenLanes);
      const __m256i here =
          _mm256_blendv_epi8(load(row.here, pixel - 1), load(row.here, pixel), greenLanes);
      StoreTriples(row.out + 6 * static_cast<std::ptrdiff_t>(pixel), kWordLayout,
                   _mm256_min_epu16(scaled.blue, top),
                   _mm256_min_epu16(FloorMeanWords(above, here), top),
                   _mm256_min_epu16(scaled.red, top));
    });
  });
  return held;
}

}  // namespace imaging::avx2

#endif  // __x86_64__
