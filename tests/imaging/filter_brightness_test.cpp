/*
 * Checks the brightness kernels against one rule: multiply each channel by a factor in single
 * precision, truncate, and clamp to the sample maximum. The factor itself is pinned by its own
 * test, which lets the 16-bit and 24-bit tests call BrightnessFactor for their expected values.
 * The kernels run in place, so tests that need the old pixels copy the image first. Four-channel
 * images show that the extra channel stays as it was.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "filter_test_image.h"
#include "imaging/filters/brightness.h"
#include "imaging/filters/filter_blocks.h"

namespace {

using filter_test::RunInPlace;
using filter_test::TestImage;

// One grey value before and after the filter at the given brightness.
struct BrightnessCase {
  int32_t brightness;
  int32_t value;
  int32_t expected;
};

class Brightness8Cases : public testing::TestWithParam<BrightnessCase> {};

TEST_P(Brightness8Cases, MapsValue) {
  const BrightnessCase c = GetParam();
  TestImage image(3, 2, 1);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) image.Byte(x, y) = static_cast<uint8_t>(c.value);
  imaging::ValueBlock block{c.brightness, 10};
  EXPECT_EQ(RunInPlace(Brightness8, image, block), 1);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(image.Byte(x, y), c.expected) << x << "," << y;
}

// Above zero the factor grows by 10 per 255 steps, below zero it falls by 1 per 255. So 10 gives
// about 1.392 and 100 becomes 139, while -51 gives 0.8 and 100 becomes 80. At 255, 23 * 11 = 253
// still fits but 24 * 11 = 264 is clamped.
INSTANTIATE_TEST_SUITE_P(Values, Brightness8Cases,
                         testing::Values(BrightnessCase{51, 100, 255},  // factor 3, clamped
                                         BrightnessCase{-51, 100, 80}, BrightnessCase{10, 100, 139},
                                         BrightnessCase{0, 77, 77},
                                         BrightnessCase{-255, 255, 0},  // black
                                         BrightnessCase{255, 23, 253},  // factor 11
                                         BrightnessCase{255, 24, 255}));

// The factor is computed in double and rounded to float once, hence the exact comparisons. At the
// two ends a tolerance absorbs the rounding of the decimal constants.
TEST(BrightnessFactor, IsSinglePrecisionOfTheDoubleFactor) {
  EXPECT_EQ(imaging::BrightnessFactor(0), 1.0f);
  EXPECT_EQ(imaging::BrightnessFactor(51), static_cast<float>(1.0 + 51 * 0.0392156862745098));
  EXPECT_EQ(imaging::BrightnessFactor(-51), static_cast<float>(1.0 - 51 * 0.00392156862745098));
  EXPECT_FLOAT_EQ(imaging::BrightnessFactor(255), 11.0f);
  EXPECT_NEAR(imaging::BrightnessFactor(-255), 0.0f, 1e-6f);
}

// Every 16-bit value below 1100 against the rule: single-precision product, truncated, clamped
// to 1023 at bit depth 10.
TEST(Brightness16, EveryValueFollowsTheRule) {
  for (int32_t brightness : {-200, -51, 1, 51, 255}) {
    TestImage image(1100, 1, 2);
    for (int x = 0; x < 1100; ++x) image.Word(x, 0) = static_cast<uint16_t>(x);
    imaging::ValueBlock block{brightness, 10};
    RunInPlace(Brightness16, image, block);
    const float factor = imaging::BrightnessFactor(brightness);
    for (int x = 0; x < 1100; ++x) {
      // The product must stay in float: a double product could land on the other side of a whole
      // number and truncate differently.
      const auto expected =
          std::clamp(static_cast<int32_t>(static_cast<float>(x) * factor), 0, 1023);
      ASSERT_EQ(image.Word(x, 0), expected) << "brightness " << brightness << " value " << x;
    }
  }
}

// At factor 3, 1000 becomes 3000, below the 12-bit maximum of 4095. The second run starts from
// that 3000, and its 9000 fits only if depth 40 is taken as more than 12 bits.
TEST(Brightness16, MaximumFollowsTheBitDepth) {
  TestImage image(1, 1, 2);
  image.Word(0, 0) = 1000;
  imaging::ValueBlock twelveBits{51, 12};
  RunInPlace(Brightness16, image, twelveBits);
  EXPECT_EQ(image.Word(0, 0), 3000);
  imaging::ValueBlock clampedToSixteen{51, 40};
  RunInPlace(Brightness16, image, clampedToSixteen);
  EXPECT_EQ(image.Word(0, 0), 9000);
}

TEST(BrightnessRgb24, ChangesColourChannelsAndKeepsTheFourthByte) {
  TestImage image(5, 3, 4);
  image.FillRandom(7);
  TestImage before = image;
  imaging::ValueBlock block{-51, 10};
  RunInPlace(BrightnessRgb24, image, block);
  const float factor = imaging::BrightnessFactor(-51);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 5; ++x) {
      for (int c = 0; c < 3; ++c) {
        // No clamp is needed in the expected value, since a factor of 0.8 takes 255 only to 204.
        EXPECT_EQ(image.Byte(x, y, c), static_cast<int32_t>(before.Byte(x, y, c) * factor));
      }
      EXPECT_EQ(image.Byte(x, y, 3), before.Byte(x, y, 3));
    }
  }
}

TEST(BrightnessRgb48, ChangesColourChannelsAndKeepsTheFourthWord) {
  TestImage image(3, 2, 8);
  image.FillRandomWords(3, 1024);
  TestImage before = image;
  imaging::ValueBlock block{51, 10};
  RunInPlace(BrightnessRgb48, image, block);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) {
      for (int c = 0; c < 3; ++c) {
        // Brightness 51 rounds to exactly 3 in single precision, so integer arithmetic gives the
        // same result: 341 becomes 1023, and 342 would be 1026 and is clamped.
        EXPECT_EQ(image.Word(x, y, c), std::min(before.Word(x, y, c) * 3, 1023));
      }
      EXPECT_EQ(image.Word(x, y, 3), before.Word(x, y, 3));
    }
  }
}

}  // namespace
