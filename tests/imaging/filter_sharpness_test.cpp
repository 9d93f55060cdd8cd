/*
 * Checks the sharpening kernels against a scalar restatement of their rule. Seeded random pictures
 * go through RunKernel into a separate destination, and each interior sample must equal
 * SharpenRule applied to the source, while the two-pixel border must keep what the destination
 * held before. One parameterised suite covers the pixel formats at ten bits, the other deeper
 * 16-bit channels; both share SharpenRule and differ in how they read samples and set the maximum.
 * The plain tests pin hand-worked values, over-range words and pictures too small to have an
 * interior.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <utility>

#include "filter_test_image.h"
#include "imaging/filters/filter_blocks.h"
#include "imaging/filters/sharpness.h"

namespace {

using filter_test::RunKernel;
using filter_test::TestImage;

// The rule restated for one channel sample: v + trunc((v - mean) S / 10), clamped, where mean is
// the 4 x 4 box of columns x - 2 .. x + 1 and rows y - 2 .. y + 1 of the source.
template <typename Read>
int32_t SharpenRule(Read read, int32_t x, int32_t y, int32_t strength, int32_t maximum) {
  int32_t sum = 0;
  // Samples are limited before they are summed, so an over-range neighbour weighs as the maximum.
  // The box holds 16 samples, which is why the shift by 4 below gives the mean, rounded down.
  for (int32_t dy = -2; dy <= 1; ++dy)
    for (int32_t dx = -2; dx <= 1; ++dx) sum += std::min(read(x + dx, y + dy), maximum);
  const int32_t v = std::min(read(x, y), maximum);
  // The division truncates toward zero, so a shift could not replace it: with v 50, mean 56 and
  // strength 5, -30 / 10 gives -3 and the result 47; at strength 1, -6 / 10 gives 0 and the sample
  // stays 50.
  return std::clamp(v + (v - (sum >> 4)) * strength / 10, 0, maximum);
}

// Here `channels` counts the filtered samples only, so a 4-byte pixel still has 3; `words` selects
// 16-bit access and the ten-bit maximum.
struct SharpenCase {
  const char* name;
  imaging::RasterKernel kernel;
  int32_t bytesPerPixel;
  int32_t channels;
  bool words;
};

class SharpenKernels : public testing::TestWithParam<SharpenCase> {
 protected:
  // Takes a non-const image because Byte and Word exist only as non-const accessors. Both sample
  // sizes widen to int32_t, the type SharpenRule compares with its maximum.
  int32_t Read(TestImage& image, int32_t x, int32_t y, int32_t c) const {
    return GetParam().words ? image.Word(x, y, c) : image.Byte(x, y, c);
  }
  void FillSource(TestImage& image, uint32_t seed) const {
    if (GetParam().words) {
      image.FillRandomWords(seed, 1024);
    } else {
      image.FillRandom(seed);
    }
  }
  // Must agree with the bit depth of 10 that the tests put in the block and with the limit of 1024
  // in FillSource.
  int32_t Maximum() const { return GetParam().words ? 1023 : 255; }
};

// Rows wider than 512 columns are filtered in runs of columns; 1100 columns give two full runs
// and a partial one.
TEST_P(SharpenKernels, InteriorFollowsTheRuleAndTheBorderIsUntouched) {
  const SharpenCase& kind = GetParam();
  for (const auto& [width, height, strength] :
       {std::tuple{11, 9, 1}, std::tuple{11, 9, 10}, std::tuple{11, 9, 30}, std::tuple{1100, 5, 7},
        std::tuple{515, 6, 30}}) {
    TestImage source(width, height, kind.bytesPerPixel);
    FillSource(source, 40 + static_cast<uint32_t>(strength));
    TestImage dest(width, height, kind.bytesPerPixel);
    dest.FillRandom(99);  // what the result buffer held before the step
    TestImage before = dest;
    imaging::ValueBlock block{strength, 10};
    EXPECT_EQ(RunKernel(kind.kernel, dest, source, block), 1);
    for (int32_t y = 0; y < height; ++y) {
      for (int32_t x = 0; x < width; ++x) {
        // The border is two pixels on every side although the box is lopsided: at x = width - 2 it
        // ends at width - 1 and would still fit, yet that column is expected to stay untouched.
        const bool border = x < 2 || y < 2 || x >= width - 2 || y >= height - 2;
        for (int32_t c = 0; c < kind.channels; ++c) {
          // Reads the source, not the result, so the expected value depends on unfiltered
          // neighbours only.
          const auto read = [&](int32_t sx, int32_t sy) { return Read(source, sx, sy, c); };
          const int32_t expected =
              border ? Read(before, x, y, c) : SharpenRule(read, x, y, strength, Maximum());
          ASSERT_EQ(Read(dest, x, y, c), expected)
              << kind.name << " " << width << " wide, S=" << strength << " at " << x << "," << y
              << " channel " << c;
        }
        // Runs only for 4-byte and 8-byte pixels: byte 3, or bytes 6 and 7. In the other formats
        // the start already equals bytesPerPixel.
        for (int32_t b = kind.channels * (kind.words ? 2 : 1); b < kind.bytesPerPixel; ++b) {
          EXPECT_EQ(dest.Byte(x, y, b), before.Byte(x, y, b)) << "fourth byte or word";
        }
      }
    }
  }
}

// On a flat picture the mean equals the sample (16 * 700 >> 4 is 700), so the difference is zero
// whatever the strength. The destination starts as a copy of the source, which lets one byte
// comparison cover border and padding too.
TEST_P(SharpenKernels, UniformPictureIsUnchanged) {
  const SharpenCase& kind = GetParam();
  TestImage source(8, 7, kind.bytesPerPixel);
  for (int32_t y = 0; y < 7; ++y)
    for (int32_t x = 0; x < 8; ++x)
      for (int32_t c = 0; c < kind.channels; ++c) {
        if (kind.words) {
          source.Word(x, y, c) = 700;
        } else {
          source.Byte(x, y, c) = 200;
        }
      }
  TestImage dest = source;
  imaging::ValueBlock block{30, 10};
  RunKernel(kind.kernel, dest, source, block);
  EXPECT_TRUE(dest.SameBytes(source));
}

INSTANTIATE_TEST_SUITE_P(Formats, SharpenKernels,
                         testing::Values(SharpenCase{"Sharpen8", Sharpen8, 1, 1, false},
                                         SharpenCase{"Sharpen16", Sharpen16, 2, 1, true},
                                         SharpenCase{"SharpenRgb24", SharpenRgb24, 3, 3, false},
                                         SharpenCase{"SharpenRgb32", SharpenRgb24, 4, 3, false},
                                         SharpenCase{"SharpenRgb48", SharpenRgb48, 6, 3, true},
                                         SharpenCase{"SharpenRgb64", SharpenRgb48, 8, 3, true}),
                         [](const testing::TestParamInfo<SharpenCase>& info) {
                           return std::string(info.param.name);
                         });

// A bright pixel at (4, 4) on level 50 reaches the pixels whose box, columns x - 2 .. x + 1 and
// rows y - 2 .. y + 1, contains it: x and y from 3 to 6.
TEST(Sharpen8, OneBrightPixel) {
  TestImage source(10, 10, 1);
  for (int32_t y = 0; y < 10; ++y)
    for (int32_t x = 0; x < 10; ++x) source.Byte(x, y) = 50;
  // Chosen so that the box sum, 896, divides evenly by 16 and the expected values don't depend on
  // how the mean is rounded.
  source.Byte(4, 4) = 146;
  TestImage dest = source;
  imaging::ValueBlock block{5, 10};
  RunKernel(Sharpen8, dest, source, block);
  for (int32_t y = 2; y < 8; ++y) {
    for (int32_t x = 2; x < 8; ++x) {
      const bool reached = x >= 3 && x <= 6 && y >= 3 && y <= 6;
      // Mean (15 * 50 + 146) / 16 = 56: the pixel gains 90 * 5 / 10, its neighbours lose 3.
      const int32_t expected = (x == 4 && y == 4) ? 191 : (reached ? 47 : 50);
      EXPECT_EQ(dest.Byte(x, y), expected) << x << "," << y;
    }
  }
}

// Inside, sample and mean are both limited to 1023, so the difference is zero and 1023 is written.
// The border keeps 2000 because the kernel doesn't write there and the destination began as a
// copy.
TEST(Sharpen16, ValuesAboveTheMaximumCountAsTheMaximum) {
  TestImage source(6, 6, 2);
  for (int32_t y = 0; y < 6; ++y)
    for (int32_t x = 0; x < 6; ++x) source.Word(x, y) = 2000;
  TestImage dest = source;
  imaging::ValueBlock block{20, 10};
  RunKernel(Sharpen16, dest, source, block);
  for (int32_t y = 0; y < 6; ++y) {
    for (int32_t x = 0; x < 6; ++x) {
      const bool border = x < 2 || y < 2 || x >= 4 || y >= 4;
      EXPECT_EQ(dest.Word(x, y), border ? 2000 : 1023) << x << "," << y;
    }
  }
}

// With four rows the interior would run from row 2 to row 1, so it is empty; five rows would leave
// just row 2. The destination starts zeroed and is compared with a fresh zeroed image, so a write
// from the random source would show.
TEST(Sharpen8, PicturesOfFourOrFewerRowsAreLeftAlone) {
  TestImage source(10, 4, 1);
  source.FillRandom(5);
  TestImage dest(10, 4, 1);
  imaging::ValueBlock block{30, 10};
  RunKernel(Sharpen8, dest, source, block);
  EXPECT_TRUE(dest.SameBytes(TestImage(10, 4, 1)));
}

// Deeper 16-bit channels: up to 11 bits the sums still fit the narrow lanes, from 12 bits they take
// wide ones. Words are random over the whole 16-bit range, so values above the maximum occur too.
struct DepthCase {
  imaging::RasterKernel kernel;
  int32_t bytesPerPixel;
  int32_t channels;
  int32_t bitDepth;
};

class SharpenBitDepths : public testing::TestWithParam<DepthCase> {};

TEST_P(SharpenBitDepths, InteriorFollowsTheRule) {
  const DepthCase& c = GetParam();
  // The narrow-lane limit in numbers: 16 samples of 2047 sum to 32752, which fits a signed 16-bit
  // value, while 16 of 4095 sum to 65520, which does not.
  const int32_t maximum = (1 << c.bitDepth) - 1;
  // The second size passes the 512-column run length and has a single interior row, y = 2.
  for (const auto& [width, height] : {std::pair{9, 7}, std::pair{600, 5}}) {
    TestImage source(width, height, c.bytesPerPixel);
    source.FillRandomWords(static_cast<uint32_t>(c.bitDepth), 65536);
    TestImage dest(width, height, c.bytesPerPixel);
    imaging::ValueBlock block{23, c.bitDepth};
    RunKernel(c.kernel, dest, source, block);
    for (int32_t y = 2; y < height - 2; ++y) {
      for (int32_t x = 2; x < width - 2; ++x) {
        for (int32_t ch = 0; ch < c.channels; ++ch) {
          // The explicit return type is needed: Word yields uint16_t, and std::min in SharpenRule
          // won't compile with two different argument types.
          const auto read = [&](int32_t sx, int32_t sy) -> int32_t {
            return source.Word(sx, sy, ch);
          };
          ASSERT_EQ(dest.Word(x, y, ch), SharpenRule(read, x, y, 23, maximum))
              << c.bitDepth << " bits, " << width << " wide, at " << x << "," << y << " channel "
              << ch;
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Depths, SharpenBitDepths,
                         testing::Values(DepthCase{Sharpen16, 2, 1, 11},
                                         DepthCase{Sharpen16, 2, 1, 12},
                                         DepthCase{Sharpen16, 2, 1, 16},
                                         DepthCase{SharpenRgb48, 6, 3, 12},
                                         DepthCase{SharpenRgb48, 8, 3, 16}));

}  // namespace
