/*
 * Checks the gamma kernels, which raise the normalised sample to an exponent, scale it back and
 * truncate. GammaExponent turns the setting into that exponent and is tested first, since the
 * 16-bit test relies on it. The grey and colour kernels part ways at setting 0, where grey turns
 * black into white and 24-bit colour keeps it black. Four-channel images show that the extra
 * channel is not touched.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "filter_test_image.h"
#include "imaging/filters/filter_blocks.h"
#include "imaging/filters/gamma.h"

namespace {

using filter_test::RunInPlace;
using filter_test::TestImage;

struct ExponentCase {
  int32_t gamma;
  double exponent;
};

class GammaExponentCases : public testing::TestWithParam<ExponentCase> {};

// Up to 100 the exponent is gamma / 100; above that it is 1 + (gamma - 100) / 10, so one step from
// 100 to 101 already adds 0.1.
TEST_P(GammaExponentCases, FollowsTheTwoRanges) {
  EXPECT_DOUBLE_EQ(imaging::GammaExponent(GetParam().gamma), GetParam().exponent);
}

INSTANTIATE_TEST_SUITE_P(Values, GammaExponentCases,
                         testing::Values(ExponentCase{0, 0.0}, ExponentCase{50, 0.5},
                                         ExponentCase{100, 1.0}, ExponentCase{101, 1.1},
                                         ExponentCase{110, 2.0}, ExponentCase{200, 11.0}));

// Builds a one-row grey image with one pixel per listed value, in order.
TestImage Grey8(std::initializer_list<uint8_t> values) {
  TestImage image(static_cast<int32_t>(values.size()), 1, 1);
  int x = 0;
  for (uint8_t v : values) image.Byte(x++, 0) = v;
  return image;
}

// sqrt(64 / 255) * 255 is about 127.75 and truncates to 127; 0 and 255 map to themselves.
TEST(Gamma8, FiftyIsTheSquareRoot) {
  TestImage image = Grey8({64, 0, 255});
  imaging::ValueBlock block{50, 10};
  EXPECT_EQ(RunInPlace(Gamma8, image, block), 1);
  EXPECT_EQ(image.Byte(0, 0), 127);
  EXPECT_EQ(image.Byte(1, 0), 0);
  EXPECT_EQ(image.Byte(2, 0), 255);
}

// With exponent 0, std::pow returns 1 for every base, including pow(0, 0), so black also becomes
// 255.
TEST(Gamma8, ZeroTurnsTheWholePictureWhite) {
  TestImage image = Grey8({0, 1, 128, 255});
  imaging::ValueBlock block{0, 10};
  RunInPlace(Gamma8, image, block);
  for (int x = 0; x < 4; ++x) EXPECT_EQ(image.Byte(x, 0), 255) << x;
}

// Here the exponent is held at 0.001 instead of 0, and pow(0, 0.001) is 0, so black survives.
// Value 1 still jumps to 253.
TEST(GammaRgb24, ZeroKeepsBlackThroughTheExponentLimit) {
  TestImage image(2, 1, 3);
  for (int c = 0; c < 3; ++c) {
    image.Byte(0, 0, c) = 0;
    image.Byte(1, 0, c) = 1;
  }
  imaging::ValueBlock block{0, 10};
  RunInPlace(GammaRgb24, image, block);
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(image.Byte(0, 0, c), 0);
    EXPECT_EQ(image.Byte(1, 0, c), static_cast<int32_t>(std::pow(1.0 / 255, 0.001) * 255));
    EXPECT_GE(image.Byte(1, 0, c), 250);
  }
}

TEST(GammaRgb24, KeepsTheFourthByte) {
  TestImage image(3, 2, 4);
  image.FillRandom(9);
  TestImage before = image;
  imaging::ValueBlock block{150, 10};
  RunInPlace(GammaRgb24, image, block);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) {
      for (int c = 0; c < 3; ++c) {
        // Setting 150 means exponent 1 + 50 / 10 = 6.
        const double expected = std::pow(before.Byte(x, y, c) / 255.0, 6.0) * 255;
        EXPECT_EQ(image.Byte(x, y, c), static_cast<int32_t>(expected));
      }
      EXPECT_EQ(image.Byte(x, y, 3), before.Byte(x, y, 3));
    }
  }
}

// 16-bit tables divide by N = 1024, not by 1023, and values of N or more become 1023.
TEST(Gamma16, EveryValueFollowsTheRule) {
  for (int32_t gamma : {0, 30, 50, 150, 200}) {
    TestImage image(1030, 1, 2);
    for (int x = 0; x < 1030; ++x) image.Word(x, 0) = static_cast<uint16_t>(x);
    imaging::ValueBlock block{gamma, 10};
    RunInPlace(Gamma16, image, block);
    const double exponent = imaging::GammaExponent(gamma);
    for (int x = 0; x < 1024; ++x) {
      // Dividing by 1024 but scaling by 1023 means the top value need not map to itself: 1023 at
      // setting 50 gives 1022.
      const auto expected = static_cast<int32_t>(std::pow(x / 1024.0, exponent) * 1023);
      ASSERT_EQ(image.Word(x, 0), expected) << gamma << " " << x;
    }
    for (int x = 1024; x < 1030; ++x) EXPECT_EQ(image.Word(x, 0), 1023);
  }
}

TEST(Gamma16, ZeroMakesEveryValueTheMaximum) {
  TestImage image(2, 1, 2);
  image.Word(0, 0) = 0;
  image.Word(1, 0) = 500;
  imaging::ValueBlock block{0, 10};
  RunInPlace(Gamma16, image, block);
  EXPECT_EQ(image.Word(0, 0), 1023);
  EXPECT_EQ(image.Word(1, 0), 1023);
}

TEST(GammaRgb48, ChangesColourChannelsAndKeepsTheFourthWord) {
  TestImage image(2, 1, 8);
  for (int x = 0; x < 2; ++x) {
    for (int c = 0; c < 3; ++c) image.Word(x, 0, c) = 256;
    // This lies far above 1023, so a kernel that ran the fourth word through its table or a clamp
    // would change it.
    image.Word(x, 0, 3) = 0xBEEF;
  }
  imaging::ValueBlock block{50, 10};
  RunInPlace(GammaRgb48, image, block);
  for (int x = 0; x < 2; ++x) {
    // 256 / 1024 is 0.25, whose root 0.5 gives 511.5, truncated.
    for (int c = 0; c < 3; ++c) EXPECT_EQ(image.Word(x, 0, c), 511);  // 0.5 * 1023
    EXPECT_EQ(image.Word(x, 0, 3), 0xBEEF);
  }
}

}  // namespace
