/*
 * Checks the nearest-neighbour scaling kernels for 8 and 24-bit pixels. Exact halvings are
 * compared with values worked out by hand, and other size pairs with a plain per-pixel reference.
 * Further tests cover a destination rectangle inside a larger buffer, rectangles reaching outside
 * the buffers and empty ones. The calls go through one helper that fills in buffer sizes and
 * strides, and the results come out with the stored rows turned over.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "conversion_test_plane.h"
#include "imaging/nearest_scaling.h"

namespace {

// The per-pixel rule: destination row i takes stored source row (bottom - 1 - trunc(i sy)),
// column j takes column trunc(j sx), indices clamped to the source, scales in single precision.
TestPlane ReferenceScale(TestPlane& source, const RECT& sourceRect, int32_t destWidth,
                         int32_t destHeight) {
  // Meant for a rectangle covering the whole source, as the caller passes: columns count from 0
  // and not from the rectangle's left edge. The padding of the result keeps the sentinel, which
  // lets the caller compare whole buffers.
  TestPlane dest(destWidth, destHeight, source.bpp);
  // Kept in float because the products are truncated: a double could land on the other side of a
  // whole number and pick a neighbouring column or row.
  const float sx = static_cast<float>(sourceRect.right - sourceRect.left) / destWidth;
  const float sy = static_cast<float>(sourceRect.bottom - sourceRect.top) / destHeight;
  for (int32_t i = 0; i < destHeight; ++i) {
    // Scaling 5 rows to 11 gives sy = 0.4545; row 10 yields 4.545, so r is 4 and stored row 5 - 1
    // - 4 = 0 is read.
    const int32_t r = std::clamp(static_cast<int32_t>(i * sy), 0, source.height - 1);
    for (int32_t j = 0; j < destWidth; ++j) {
      const int32_t c = std::clamp(static_cast<int32_t>(j * sx), 0, source.width - 1);
      std::copy_n(source.Pixel(c, sourceRect.bottom - 1 - r), source.bpp, dest.Pixel(j, i));
    }
  }
  return dest;
}

int32_t Scale(imaging::ScalingKernel kernel, TestPlane& dest, TestPlane& source,
              const RECT& destRect, const RECT& sourceRect) {
  // The sizes describe the buffers and the rectangles the areas to scale, so the kernel has what
  // it needs to keep rectangles that reach outside within bounds.
  return kernel(dest.bytes.data(), source.bytes.data(), &destRect, &sourceRect,
                SIZE{dest.width, dest.height}, SIZE{source.width, source.height}, dest.bpp,
                source.bpp, dest.stride, source.stride, nullptr, nullptr);
}

// Every pixel of a picture distinguishable by its column and row.
void FillDistinct(TestPlane& plane) {
  for (int32_t y = 0; y < plane.height; ++y) {
    for (int32_t x = 0; x < plane.width; ++x) {
      uint8_t* p = plane.Pixel(x, y);
      p[0] = static_cast<uint8_t>(x);
      // One byte cannot number 640 columns, so 24-bit pixels carry the column in two bytes and the
      // row in the third. An 8-bit pixel tells its column modulo 256 and nothing about its row.
      if (plane.bpp == 3) {
        p[1] = static_cast<uint8_t>(x >> 8);
        p[2] = static_cast<uint8_t>(y);
      }
    }
  }
}

TEST(ScaleNearest, HalvingTakesEveryOtherColumnAndTurnsTheRowsOver) {
  TestPlane source(640, 6, 3);
  FillDistinct(source);
  TestPlane dest(320, 3, 3);
  ASSERT_EQ(Scale(imaging::ScaleNearest24, dest, source, dest.Whole(), source.Whole()), 1);
  for (int32_t i = 0; i < 3; ++i) {
    for (int32_t j = 0; j < 320; ++j) {
      const uint8_t* p = dest.Pixel(j, i);
      ASSERT_EQ(p[0] | (p[1] << 8), 2 * j) << "row " << i << ", column " << j;
      // Six rows become three, so rows 0, 1 and 2 take stored rows 5, 3 and 1.
      ASSERT_EQ(p[2], 5 - 2 * i) << "row " << i << ", column " << j;
    }
  }
}

TEST(ScaleNearest, EightBitHalvingTakesEveryOtherColumnAndTurnsTheRowsOver) {
  TestPlane source(640, 4, 1);
  for (int32_t y = 0; y < 4; ++y) {
    // The 50 added per row makes rows differ at the same column, which FillDistinct does not do
    // for 8-bit pixels.
    for (int32_t x = 0; x < 640; ++x) source.Pixel(x, y)[0] = static_cast<uint8_t>(3 * x + 50 * y);
  }
  TestPlane dest(320, 4, 1);
  ASSERT_EQ(Scale(imaging::ScaleNearest8, dest, source, dest.Whole(), source.Whole()), 1);
  for (int32_t i = 0; i < 4; ++i) {
    for (int32_t j = 0; j < 320; ++j) {
      ASSERT_EQ(dest.Pixel(j, i)[0], source.Pixel(2 * j, 3 - i)[0])
          << "row " << i << ", column " << j;
    }
  }
}

struct ScaleCase {
  int32_t sourceWidth, sourceHeight, destWidth, destHeight;
  uint16_t bpp;
};

class ScaleNearestSizes : public testing::TestWithParam<ScaleCase> {};

// Compares the complete buffers, padding included, so a kernel that wrote past the end of a row
// would fail here as well.
TEST_P(ScaleNearestSizes, EqualsThePerPixelRule) {
  const ScaleCase& c = GetParam();
  TestPlane source(c.sourceWidth, c.sourceHeight, c.bpp);
  for (size_t i = 0; i < source.bytes.size(); ++i) source.bytes[i] = static_cast<uint8_t>(i * 31);
  TestPlane dest(c.destWidth, c.destHeight, c.bpp);
  const TestPlane expected = ReferenceScale(source, source.Whole(), c.destWidth, c.destHeight);
  ASSERT_EQ(Scale(c.bpp == 1 ? imaging::ScaleNearest8 : imaging::ScaleNearest24, dest, source,
                  dest.Whole(), source.Whole()),
            1);
  EXPECT_EQ(dest.bytes, expected.bytes);
}

// Covers an exact halving, an uneven reduction (1600 / 333 is about 4.8), enlargements, a
// reduction to a single pixel, a single source pixel spread out, and scales just beside 1, where
// truncation errors show most easily.
INSTANTIATE_TEST_SUITE_P(Sizes, ScaleNearestSizes,
                         testing::Values(ScaleCase{640, 480, 320, 240, 1},
                                         ScaleCase{1600, 1200, 333, 217, 3},
                                         ScaleCase{7, 5, 23, 11, 1}, ScaleCase{7, 5, 23, 11, 3},
                                         ScaleCase{3, 3, 1, 1, 3}, ScaleCase{1, 1, 6, 2, 1},
                                         ScaleCase{100, 50, 101, 49, 3}));

TEST(ScaleNearest, WritesOnlyTheDestinationRectangle) {
  TestPlane source(8, 8, 1);
  FillDistinct(source);
  TestPlane dest(10, 10, 1);
  const RECT destRect{2, 3, 6, 7};  // 4 x 4 at column 2, stored row 3
  ASSERT_EQ(Scale(imaging::ScaleNearest8, dest, source, destRect, source.Whole()), 1);
  for (int32_t y = 0; y < 10; ++y) {
    for (int32_t x = 0; x < 10; ++x) {
      const bool inside = x >= 2 && x < 6 && y >= 3 && y < 7;
      // Eight columns go into four, so destination columns 2 to 5 hold 0, 2, 4 and 6. The pixels
      // carry no row number, so the row order is not tested here.
      EXPECT_EQ(dest.Pixel(x, y)[0], inside ? 2 * (x - 2) : TestPlane::kSentinel) << x << "," << y;
    }
  }
}

TEST(ScaleNearest, RectanglesReachingOutsideTheBuffersStayInside) {
  TestPlane source(4, 4, 3);
  FillDistinct(source);
  TestPlane dest(4, 4, 3);
  const RECT destRect{-2, 0, 6, 8};    // reaches past the destination on three sides
  const RECT sourceRect{0, -3, 9, 5};  // reaches past the source on three sides
  ASSERT_EQ(Scale(imaging::ScaleNearest24, dest, source, destRect, sourceRect), 1);
  // Scales 9 / 8 across and 8 / 8 down. Buffer column x is rectangle column x + 2; buffer row y
  // takes stored row 4 - y, and row 4 lies below the source, so it is clamped to row 3.
  const int32_t expectedRow[4] = {3, 3, 2, 1};
  for (int32_t y = 0; y < 4; ++y) {
    for (int32_t x = 0; x < 4; ++x) {
      // The four columns work out as 2.25, 3.375, 4.5 and 5.625, giving 2, 3 and then 3 twice
      // after clamping to the last source column.
      const int32_t column = std::min(static_cast<int32_t>((x + 2) * 1.125f), 3);
      EXPECT_EQ(dest.Pixel(x, y)[0], column) << x << "," << y;
      EXPECT_EQ(dest.Pixel(x, y)[2], expectedRow[y]) << x << "," << y;
    }
  }
}

// One rectangle has no width and the other has its bottom above its top. Both calls still return
// 1.
TEST(ScaleNearest, EmptyRectanglesWriteNothing) {
  TestPlane source(4, 4, 1);
  TestPlane dest(4, 4, 1);
  const std::vector<uint8_t> before = dest.bytes;
  EXPECT_EQ(Scale(imaging::ScaleNearest8, dest, source, RECT{0, 0, 0, 4}, source.Whole()), 1);
  EXPECT_EQ(Scale(imaging::ScaleNearest8, dest, source, RECT{0, 3, 4, 1}, source.Whole()), 1);
  EXPECT_EQ(dest.bytes, before);
}

}  // namespace
