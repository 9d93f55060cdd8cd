#include <gtest/gtest.h>

#include "filter_test_image.h"
#include "imaging/filters/filter_blocks.h"
#include "imaging/filters/gray_gain_offset.h"

namespace {

using filter_test::RunInPlace;
using filter_test::TestImage;

GrayBlock UniformBlock(int32_t gain, int32_t offset, int32_t bitDepth, int32_t mode = 3) {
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
  GrayBlock block = UniformBlock(c.gain, c.offset, 8);
  EXPECT_EQ(RunInPlace(GrayGainOffset8, image, block), 1);
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(image.Byte(x, y), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Values, GrayGainOffset8Cases,
                         testing::Values(GainCase{64, 10, 200, 110}, GainCase{128, -20, 10, 0},
                                         GainCase{128, 0, 77, 77}, GainCase{255, 0, 200, 255},
                                         GainCase{128, 255, 1, 255}, GainCase{0, 0, 200, 0},
                                         GainCase{129, 0, 128, 129}));

// Cell positions by mode, row parity and column parity, as the sample at each of the four
// places of a 2 x 2 cell: gain 0 and offset 1 + position marks each sample with its position.
TEST(GrayGainOffset8, PositionsFollowModeAndParities) {
  const char* const kLayouts[4][2] = {
      {"G1 R ", "B  G2"}, {"B  G2", "G1 R "}, {"R  G1", "G2 B "}, {"G2 B ", "R  G1"}};
  const auto code = [](const char* name) {  // position index + 1 of "R", "G1", "G2", "B"
    if (name[0] == 'R') return 1;
    if (name[0] == 'B') return 4;
    return name[1] == '1' ? 2 : 3;
  };
  for (int32_t mode = 0; mode < 4; ++mode) {
    TestImage image(5, 4, 1);
    GrayBlock block{mode, {0, 0, 0, 0}, {1, 2, 3, 4}, 8};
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
  GrayBlock block{2, {64, 128, 192, 256}, {0, 0, 0, 5}, 8};  // mode 2: R G1 / G2 B
  RunInPlace(GrayGainOffset8, image, block);
  EXPECT_EQ(image.Byte(0, 0), 50);
  EXPECT_EQ(image.Byte(1, 0), 100);
  EXPECT_EQ(image.Byte(0, 1), 150);
  EXPECT_EQ(image.Byte(1, 1), 205);
}

struct MaximumCase {
  int32_t bitDepth;
  int32_t maximum;
};

class GrayGainOffset16Maximum : public testing::TestWithParam<MaximumCase> {};

TEST_P(GrayGainOffset16Maximum, ClampsToTheGreyMaximum) {
  TestImage image(2, 2, 2);
  for (int32_t y = 0; y < 2; ++y)
    for (int32_t x = 0; x < 2; ++x) image.Word(x, y) = 60000;
  GrayBlock block = UniformBlock(255, 100, GetParam().bitDepth);
  RunInPlace(GrayGainOffset16, image, block);
  EXPECT_EQ(image.Word(0, 0), GetParam().maximum);
  EXPECT_EQ(image.Word(1, 1), GetParam().maximum);
}

INSTANTIATE_TEST_SUITE_P(BitDepths, GrayGainOffset16Maximum,
                         testing::Values(MaximumCase{10, 1023}, MaximumCase{12, 4095},
                                         MaximumCase{14, 16383}, MaximumCase{16, 65535},
                                         MaximumCase{11, 65535}));

TEST(GrayGainOffset16, MeasuredGainsAboveTheSettingRangeDoNotOverflow) {
  TestImage image(2, 1, 2);
  image.Word(0, 0) = 65535;
  image.Word(1, 0) = 3;
  GrayBlock block = UniformBlock(8000000, 0, 16);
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
    image.Word(5, y) = 0xABCD;  // the padding word
  }
  GrayBlock block{0, {128, 128, 128, 128}, {1000, 0, 0, 500}, 10};  // mode 0: G1 R / B G2
  RunInPlace(GrayGainOffset16, image, block);
  for (int32_t y = 0; y < 3; ++y) {
    for (int32_t x = 0; x < 5; ++x) {
      const int32_t value = 100 + 10 * y + x;
      const int32_t offset = (y % 2 == 0) ? (x % 2 == 1 ? 1000 : 0) : (x % 2 == 0 ? 500 : 0);
      EXPECT_EQ(image.Word(x, y), std::min(value + offset, 1023)) << x << "," << y;
    }
    EXPECT_EQ(image.Word(5, y), 0xABCD);
  }
}

}  // namespace
