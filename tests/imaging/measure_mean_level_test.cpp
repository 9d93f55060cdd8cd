/*
 * Tests the two kernels that return the mean level of a rectangle as an integer from 0 to 255.
 * MeanOf passes the image as both source and destination, and the mean comes back as the kernel's
 * return value.
 */
#include <gtest/gtest.h>

#include "filter_test_image.h"
#include "imaging/measure/mean_level.h"

namespace {

using filter_test::TestImage;

int32_t MeanOf(imaging::RasterKernel kernel, TestImage& image, RECT rect) {
  return kernel(image.Bits(), image.Bits(), &rect, rect.left, rect.top, image.BytesPerPixel(),
                image.BytesPerPixel(), image.Stride(), image.Stride(), nullptr, nullptr);
}

TEST(MeanLevel8, IntegerMeanOfTheRectangle) {
  TestImage image(6, 4, 1);
  // The random surroundings make a read outside the rectangle show up in the mean.
  image.FillRandom(1);
  // Rectangle columns 1 .. 3, rows 2 .. 3 holds 10, 20, 30, 40, 50, 61.
  const uint8_t values[6] = {10, 20, 30, 40, 50, 61};
  for (int32_t i = 0; i < 6; ++i) image.Byte(1 + i % 3, 2 + i / 3) = values[i];
  TestImage before = image;
  EXPECT_EQ(MeanOf(MeanLevel8, image, {1, 2, 4, 4}), 35);  // 211 / 6
  EXPECT_TRUE(image.SameBytes(before));
}

TEST(MeanLevel8, ReadsTheFirstByteOfWiderPixels) {
  TestImage image(2, 1, 3);
  image.Byte(0, 0, 0) = 100;
  image.Byte(1, 0, 0) = 51;
  image.Byte(0, 0, 1) = image.Byte(1, 0, 2) = 255;
  // Only the bytes 100 and 51 count, and 151 / 2 is truncated to 75.
  EXPECT_EQ(MeanOf(MeanLevel8, image, image.Whole()), 75);
}

TEST(MeanLevel16, TakesTheTopEightOfTenBits) {
  TestImage image(3, 1, 2);
  image.Word(0, 0) = 1023;                                   // 255
  image.Word(1, 0) = 3;                                      // 0
  image.Word(2, 0) = 0x400 | 8;                              // bits above ten are masked off: 2
  EXPECT_EQ(MeanOf(MeanLevel16, image, image.Whole()), 85);  // 257 / 3
}

TEST(MeanLevel, EmptyRectangleGivesZero) {
  TestImage image(4, 4, 1);
  image.FillRandom(2);
  // First a rectangle without columns, then one without rows. Neither has a pixel to divide by.
  EXPECT_EQ(MeanOf(MeanLevel8, image, {2, 1, 2, 3}), 0);
  EXPECT_EQ(MeanOf(MeanLevel8, image, {0, 3, 4, 3}), 0);
}

}  // namespace
