/*
 * Checks the contrast kernels, which stretch or squeeze values around the middle through a table
 * rule. The 8-bit grey tests compare with known results at the ends and the centre of the setting
 * range. The 16-bit and colour tests compare each channel with ContrastRule, which works for
 * either sample size through its entry count.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "filter_test_image.h"
#include "imaging/filters/contrast.h"
#include "imaging/filters/filter_blocks.h"

namespace {

using filter_test::RunInPlace;
using filter_test::TestImage;

// An 8-bit grey image holding every value once, run through Contrast8.
TestImage AllValues8(int32_t contrast) {
  // Pixel x starts with value x, so after the run the image reads as the kernel's whole lookup
  // table.
  TestImage image(256, 1, 1);
  for (int x = 0; x < 256; ++x) image.Byte(x, 0) = static_cast<uint8_t>(x);
  imaging::ValueBlock block{contrast, 10};
  EXPECT_EQ(RunInPlace(Contrast8, image, block), 1);
  return image;
}

// The cut is 127 and the slope 256 / (256 - 254) = 128. Value 127 gives 128 * 0 = 0, 128 gives 128
// * 1, and 129 is already above 255 - 127.
TEST(Contrast8, Plus127KeepsOnlyTheMiddleValue) {
  TestImage image = AllValues8(127);
  for (int v = 0; v <= 127; ++v) EXPECT_EQ(image.Byte(v, 0), 0) << v;
  EXPECT_EQ(image.Byte(128, 0), 128);
  for (int v = 129; v <= 255; ++v) EXPECT_EQ(image.Byte(v, 0), 255) << v;
}

// A cut of -127 gives slope 256 / 510: 0 becomes trunc(63.7) and 255 becomes trunc(191.7).
TEST(Contrast8, Minus127SqueezesTowardsTheMiddle) {
  TestImage image = AllValues8(-127);
  EXPECT_EQ(image.Byte(0, 0), 63);
  EXPECT_EQ(image.Byte(255, 0), 191);
  for (int v = 1; v < 256; ++v) EXPECT_GE(image.Byte(v, 0), image.Byte(v - 1, 0)) << v;
}

TEST(Contrast8, ZeroIsTheIdentity) {
  TestImage image = AllValues8(0);
  for (int v = 0; v < 256; ++v) EXPECT_EQ(image.Byte(v, 0), v);
}

// The table rule restated: 0 below the cut, M above M - cut, else trunc(N / (N - 2c) (i - c)).
int32_t ContrastRule(int32_t value, int32_t contrast, int32_t entries) {
  // The cut scales with the table: contrast 64 cuts 64 of 256 entries or 256 of 1024. Up to 127
  // the divisor below stays positive; at 128 it would be zero.
  const int32_t cut = contrast * entries / 256;
  const int32_t maximum = entries - 1;
  // This check has to come first. At contrast -64 with 1024 entries, 1100 would otherwise reach
  // the last line and give 904 instead of 1023.
  if (value >= entries) return maximum;
  if (value < cut) return 0;
  if (value > maximum - cut) return maximum;
  return static_cast<int32_t>(static_cast<double>(entries) / (entries - 2 * cut) * (value - cut));
}

TEST(Contrast16, EveryValueFollowsTheRuleAndLargeValuesBecomeTheMaximum) {
  for (int32_t contrast : {-127, -40, 1, 64, 127}) {
    TestImage image(1100, 1, 2);
    for (int x = 0; x < 1100; ++x) image.Word(x, 0) = static_cast<uint16_t>(x);
    // The last pixel gets the largest word, far past a table of 1024 entries, and is checked apart
    // from the rest.
    image.Word(1099, 0) = 65535;
    imaging::ValueBlock block{contrast, 10};
    RunInPlace(Contrast16, image, block);
    for (int x = 0; x < 1099; ++x) {
      ASSERT_EQ(image.Word(x, 0), ContrastRule(x, contrast, 1024)) << contrast << " " << x;
    }
    EXPECT_EQ(image.Word(1099, 0), 1023);
  }
}

TEST(Contrast16, TenBitEnds) {
  TestImage image(2, 1, 2);
  image.Word(0, 0) = 0;
  image.Word(1, 0) = 1023;
  imaging::ValueBlock block{-127, 10};
  RunInPlace(Contrast16, image, block);
  EXPECT_EQ(image.Word(0, 0), 254);  // trunc(1024 / 2040 * 508)
  EXPECT_EQ(image.Word(1, 0), 768);  // trunc(1024 / 2040 * 1531)
}

TEST(ContrastRgb24, ChangesColourChannelsAndKeepsTheFourthByte) {
  TestImage image(4, 2, 4);
  image.FillRandom(11);
  TestImage before = image;
  imaging::ValueBlock block{127, 10};
  RunInPlace(ContrastRgb24, image, block);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 4; ++x) {
      for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(image.Byte(x, y, c), ContrastRule(before.Byte(x, y, c), 127, 256));
      }
      EXPECT_EQ(image.Byte(x, y, 3), before.Byte(x, y, 3));
    }
  }
}

TEST(ContrastRgb48, ChangesColourChannelsAndKeepsTheFourthWord) {
  TestImage image(4, 2, 8);
  // The limit of 2048 lets in values past the 10-bit maximum, so the colour kernel has to handle
  // those as well.
  image.FillRandomWords(5, 2048);
  TestImage before = image;
  imaging::ValueBlock block{-64, 10};
  RunInPlace(ContrastRgb48, image, block);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 4; ++x) {
      for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(image.Word(x, y, c), ContrastRule(before.Word(x, y, c), -64, 1024));
      }
      EXPECT_EQ(image.Word(x, y, 3), before.Word(x, y, 3));
    }
  }
}

}  // namespace
