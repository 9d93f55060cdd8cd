/*
 * Checks the grey kernels that apply a separate gain and offset to each of the four positions of a
 * repeating 2 x 2 cell, computed as offset + gain * value / 128 and clamped to the sample range.
 * The mode and the row and column parities select the position, and gain and offset are indexed in
 * the order R, G1, G2, B. Fixed cases pin the arithmetic, the layouts, the maximum per bit depth
 * and the row stride. The random frames then combine these with sub-rectangles and wider pixels,
 * using ExpectedGrey as the reference.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "filter_test_image.h"
#include "imaging/filters/filter_blocks.h"
#include "imaging/filters/gray_gain_offset.h"

namespace {

using filter_test::RunInPlace;
using filter_test::TestImage;

// All four positions get the same gain and offset, so the result does not depend on the mode.
imaging::GrayBlock UniformBlock(int32_t gain, int32_t offset, int32_t bitDepth, int32_t mode = 3) {
  return {mode, {gain, gain, gain, gain}, {offset, offset, offset, offset}, bitDepth};
}

struct GainCase {
  int32_t gain;
  int32_t offset;
  int32_t value;
  int32_t expected;
};

class GrayGainOffset8Cases : public testing::TestWithParam<GainCase> {};

TEST_P(GrayGainOffset8Cases, MapsValue) {
  const GainCase c = GetParam();
  TestImage image(4, 4, 1);
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 4; ++x) image.Byte(x, y) = static_cast<uint8_t>(c.value);
  imaging::GrayBlock block = UniformBlock(c.gain, c.offset, 8);
  EXPECT_EQ(RunInPlace(GrayGainOffset8, image, block), 1);
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(image.Byte(x, y), c.expected);
}

// A gain of 128 is neutral. Gain 64 with offset 10 takes 200 to 100 + 10 = 110, and offset -20
// takes 10 to -10, clamped to 0. Gain 129 is the smallest step up: 128 becomes 129.
INSTANTIATE_TEST_SUITE_P(Values, GrayGainOffset8Cases,
                         testing::Values(GainCase{64, 10, 200, 110}, GainCase{128, -20, 10, 0},
                                         GainCase{128, 0, 77, 77}, GainCase{255, 0, 200, 255},
                                         GainCase{128, 255, 1, 255}, GainCase{0, 0, 200, 0},
                                         GainCase{129, 0, 128, 129}));

// Cell positions by mode, row parity and column parity, as the sample at each of the four
// places of a 2 x 2 cell: gain 0 and offset 1 + position marks each sample with its position.
TEST(GrayGainOffset8, PositionsFollowModeAndParities) {
  // Each string is one row of the cell, with three characters per column, so row + 3 * (x & 1)
  // points at the name for that column.
  const char* const kLayouts[4][2] = {
      {"G1 R ", "B  G2"}, {"B  G2", "G1 R "}, {"R  G1", "G2 B "}, {"G2 B ", "R  G1"}};
  const auto code = [](const char* name) {  // position index + 1 of "R", "G1", "G2", "B"
    if (name[0] == 'R') return 1;
    if (name[0] == 'B') return 4;
    return name[1] == '1' ? 2 : 3;
  };
  for (int32_t mode = 0; mode < 4; ++mode) {
    TestImage image(5, 4, 1);
    // Zero gain removes the source value, leaving the offset as the only output. The image
    // therefore shows which offset each sample used.
    imaging::GrayBlock block{mode, {0, 0, 0, 0}, {1, 2, 3, 4}, 8};
    RunInPlace(GrayGainOffset8, image, block);
    for (int32_t y = 0; y < 4; ++y) {
      for (int32_t x = 0; x < 5; ++x) {
        const char* row = kLayouts[mode][y & 1];
        EXPECT_EQ(image.Byte(x, y), code(row + 3 * (x & 1)))
            << "mode " << mode << " " << x << "," << y;
      }
    }
  }
}

TEST(GrayGainOffset8, EachPositionTakesItsOwnGain) {
  TestImage image(2, 2, 1);
  for (int32_t y = 0; y < 2; ++y)
    for (int32_t x = 0; x < 2; ++x) image.Byte(x, y) = 100;
  // Each sample starts at 100, so the gains give 50, 100, 150 and 200, and the offset of 5 reaches
  // only B.
  imaging::GrayBlock block{2, {64, 128, 192, 256}, {0, 0, 0, 5}, 8};  // mode 2: R G1 / G2 B
  RunInPlace(GrayGainOffset8, image, block);
  EXPECT_EQ(image.Byte(0, 0), 50);
  EXPECT_EQ(image.Byte(1, 0), 100);
  EXPECT_EQ(image.Byte(0, 1), 150);
  EXPECT_EQ(image.Byte(1, 1), 205);
}

// The largest grey value expected at a bit depth.
struct MaximumCase {
  int32_t bitDepth;
  int32_t maximum;
};

class GrayGainOffset16Maximum : public testing::TestWithParam<MaximumCase> {};

TEST_P(GrayGainOffset16Maximum, ClampsToTheGreyMaximum) {
  TestImage image(2, 2, 2);
  for (int32_t y = 0; y < 2; ++y)
    for (int32_t x = 0; x < 2; ++x) image.Word(x, y) = 60000;
  // 60000 * 255 / 128 + 100 is about 119631, above even the 16-bit maximum, so the clamp decides
  // the result at each depth.
  imaging::GrayBlock block = UniformBlock(255, 100, GetParam().bitDepth);
  RunInPlace(GrayGainOffset16, image, block);
  EXPECT_EQ(image.Word(0, 0), GetParam().maximum);
  EXPECT_EQ(image.Word(1, 1), GetParam().maximum);
}

// Depth 11 is not one of the recognised depths and gets the full 16-bit maximum, not 2047.
INSTANTIATE_TEST_SUITE_P(BitDepths, GrayGainOffset16Maximum,
                         testing::Values(MaximumCase{10, 1023}, MaximumCase{12, 4095},
                                         MaximumCase{14, 16383}, MaximumCase{16, 65535},
                                         MaximumCase{11, 65535}));

TEST(GrayGainOffset16, MeasuredGainsAboveTheSettingRangeDoNotOverflow) {
  TestImage image(2, 1, 2);
  image.Word(0, 0) = 65535;
  image.Word(1, 0) = 3;
  // 65535 * 8000000 is about 5.2e11, far beyond 32 bits, so the product needs a wider type before
  // the division.
  imaging::GrayBlock block = UniformBlock(8000000, 0, 16);
  RunInPlace(GrayGainOffset16, image, block);
  EXPECT_EQ(image.Word(0, 0), 65535);
  EXPECT_EQ(image.Word(1, 0), 65535);  // 3 * 8000000 / 128 = 187500, clamped
}

// Width 5 gives 10 bytes of samples in a 12-byte row: rows are found by the stride, positions by
// each row's own parity, and the padding is left alone.
TEST(GrayGainOffset16, OddWidthRowsDoNotShift) {
  TestImage image(5, 3, 2);
  ASSERT_EQ(image.Stride(), 12);
  for (int32_t y = 0; y < 3; ++y) {
    for (int32_t x = 0; x < 5; ++x) image.Word(x, y) = static_cast<uint16_t>(100 + 10 * y + x);
    // Column 5 is past the width but still inside the 12-byte row. A kernel that stepped by 10
    // bytes would take this word for the first sample of the next row.
    image.Word(5, y) = 0xABCD;  // the padding word
  }
  imaging::GrayBlock block{0, {128, 128, 128, 128}, {1000, 0, 0, 500}, 10};  // mode 0: G1 R / B G2
  RunInPlace(GrayGainOffset16, image, block);
  for (int32_t y = 0; y < 3; ++y) {
    for (int32_t x = 0; x < 5; ++x) {
      const int32_t value = 100 + 10 * y + x;
      // R sits at even rows and odd columns, B at odd rows and even columns. With neutral gain,
      // 101 at (1, 0) becomes 1101 and is clamped to 1023, while 110 at (0, 1) becomes 610.
      const int32_t offset = (y % 2 == 0) ? (x % 2 == 1 ? 1000 : 0) : (x % 2 == 0 ? 500 : 0);
      EXPECT_EQ(image.Word(x, y), std::min(value + offset, 1023)) << x << "," << y;
    }
    EXPECT_EQ(image.Word(5, y), 0xABCD);
  }
}

// The rule written per sample, with the position table spelled out by mode: [mode][row & 1][column
// & 1] as R = 0, G1 = 1, G2 = 2, B = 3.
int32_t ExpectedGrey(const imaging::GrayBlock& block, int32_t row, int32_t column, int64_t value,
                     int32_t maximum) {
  // Row and column are image coordinates, so parity does not restart at the corner of a
  // sub-rectangle.
  static const int32_t kPosition[4][2][2] = {
      {{1, 0}, {3, 2}}, {{3, 2}, {1, 0}}, {{0, 1}, {2, 3}}, {{2, 3}, {0, 1}}};
  const int32_t p = kPosition[block.mode & 3][row & 1][column & 1];
  // value is 64-bit, which makes the product 64-bit too. The division truncates before the offset
  // is added, and the clamp comes last.
  return static_cast<int32_t>(
      std::clamp<int64_t>(block.offset[p] + block.gain[p] * value / 128, 0, maximum));
}

struct RandomGreyCase {
  bool words;  // 16-bit samples
  int32_t width, height;
  int32_t bytesPerPixel;
  RECT rect;  // within the image
  int32_t maxGain;
};

// Random frames and blocks (gains far above 255 as the grey measurement may set them, offsets of
// both signs) in every mode, through sub-rectangles of odd origin and padded pixels, sample for
// sample against the rule.
class GrayGainOffsetRandom : public testing::TestWithParam<RandomGreyCase> {
 protected:
  // Returns void because the ASSERT macros need it; the first wrong byte ends the whole check for
  // that case.
  void Check() {
    const RandomGreyCase c = GetParam();
    const bool words = c.words;
    const int32_t sampleBytes = words ? 2 : 1;
    // Seeding from the case keeps the gains and offsets the same from run to run, so a failure can
    // be repeated.
    std::mt19937 random(static_cast<uint32_t>(c.width * 31 + c.rect.left));
    std::uniform_int_distribution<int32_t> gain(0, c.maxGain);
    std::uniform_int_distribution<int32_t> offset(-300, 300);
    for (int32_t mode = 0; mode < 4; ++mode) {
      TestImage source(c.width, c.height, c.bytesPerPixel);
      if (words) {
        // 16-bit samples cover the full word range although the block says 10 bits, so inputs
        // above 1023 are tested as well.
        source.FillRandomWords(mode + 1, 65536);
      } else {
        source.FillRandom(mode + 1);
      }
      // Starting as a copy of the source, dest must still match it wherever the kernel has no
      // business writing.
      TestImage dest = source;
      imaging::GrayBlock block{mode, {}, {}, words ? 10 : 8};
      for (int32_t p = 0; p < 4; ++p) {
        block.gain[p] = gain(random);
        block.offset[p] = offset(random);
      }
      // The kernel takes the address of a pointer to the block, not the block itself.
      imaging::GrayBlock* pointer = &block;
      const RECT rect = c.rect;
      const imaging::RasterKernel kernel = words ? GrayGainOffset16 : GrayGainOffset8;
      // The source origin equals the corner of the rectangle, so a sample keeps its coordinates
      // from source to dest.
      kernel(dest.Bits(), source.Bits(), &rect, rect.left, rect.top, dest.BytesPerPixel(),
             source.BytesPerPixel(), dest.Stride(), source.Stride(), &pointer, nullptr);
      const int32_t maximum = words ? 1023 : 255;
      for (int32_t y = 0; y < c.height; ++y) {
        for (int32_t x = 0; x < c.width; ++x) {
          // Right and bottom are exclusive: the rectangle {1, 2, 2, 3} holds a single sample, at
          // column 1 of row 2.
          const bool inside = x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
          for (int32_t b = 0; b < c.bytesPerPixel; ++b) {
            int32_t expected = source.Byte(x, y, b);
            // Only the sample bytes at the start of a pixel change; the remaining bytes of a wider
            // pixel must keep their source value.
            if (inside && b < sampleBytes) {
              const int32_t value = words ? source.Word(x, y) : source.Byte(x, y);
              const int32_t grey = ExpectedGrey(block, y, x, value, maximum);
              // Samples are stored low byte first, so 1023 is expected as 0xFF followed by 0x03.
              expected = (grey >> (8 * b)) & 0xFF;
            }
            ASSERT_EQ(dest.Byte(x, y, b), expected)
                << "mode " << mode << " at " << x << "," << y << " byte " << b;
          }
        }
      }
    }
  }
};

TEST_P(GrayGainOffsetRandom, SamplesFollowTheRule) { Check(); }

// With gains up to 20000000 even an 8-bit sample can overflow 32 bits, as 255 * 20000000 is 5.1e9.
// The other rows vary odd origins, odd widths and pixels wider than their sample.
INSTANTIATE_TEST_SUITE_P(Frames, GrayGainOffsetRandom,
                         testing::Values(RandomGreyCase{false, 64, 6, 1, {0, 0, 64, 6}, 400},
                                         RandomGreyCase{false, 37, 5, 1, {3, 1, 36, 5}, 400},
                                         RandomGreyCase{false, 37, 5, 1, {1, 2, 2, 3}, 400},
                                         RandomGreyCase{false, 20, 4, 2, {1, 1, 19, 4}, 400},
                                         RandomGreyCase{false, 33, 5, 1, {0, 0, 33, 5}, 20000000},
                                         RandomGreyCase{true, 33, 5, 2, {0, 1, 33, 5}, 20000000},
                                         RandomGreyCase{true, 21, 5, 4, {1, 0, 20, 5}, 400}));

}  // namespace
