/*
 * Checks whole-frame Bayer conversion against a slow per-pixel reference or against values worked
 * out by hand. Typically a test makes a raw frame, Convert lays it out as a source plane and runs
 * ConvertBayerFrame into a fresh destination, and PixelsOf flattens the result into the order the
 * reference uses. Destinations start out filled with a sentinel byte, which tells a pixel left
 * alone from one that was written. ConvertBayerFrame returns 1 even when it leaves the frame
 * unconverted, so the pixels and not the result carry the proof.
 */
#include "imaging/bayer_conversion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bayer_reference.h"
#include "bayer_test_frames.h"
#include "imaging/bayer_layout.h"

namespace {

using bayer_frames::PixelOf;
using bayer_frames::RawPlane;
using bayer_reference::RawFrame;
using bayer_reference::Rgb;

// The view borrows the test plane's memory, so the plane must outlive it; the non-const reference
// keeps temporaries out.
imaging::PixelPlane PlaneOf(TestPlane& plane) {
  return {plane.bytes.data(), plane.width, plane.height, plane.stride, plane.bpp};
}

// Gains are percentages, 100 leaving a colour as it is. The mirror flags come last in this list
// but directly after the mode in the structure, so the return statement has to reorder them.
imaging::BayerConversion Settings(int32_t mode, int32_t red = 100, int32_t green = 100,
                                  int32_t blue = 100, bool mirrorV = false, bool mirrorH = false) {
  return {mode, mirrorV, mirrorH, red, green, blue};
}

// Converts raw (8-bit samples when bytesPerSample is 1, else 16-bit) into a destination of
// destBpp bytes per pixel.
TestPlane Convert(const RawFrame& raw, uint16_t bytesPerSample, uint16_t destBpp,
                  const imaging::BayerConversion& settings) {
  TestPlane source = RawPlane(raw, bytesPerSample);
  TestPlane dest(raw.width, raw.height, destBpp);
  // EXPECT and not ASSERT, because the fatal macros work only in functions that return void.
  EXPECT_EQ(imaging::ConvertBayerFrame(PlaneOf(dest), PlaneOf(source), settings), 1);
  return dest;
}

// Goes row after row from the top left, so entry i is column i % width of row i / width.
std::vector<Rgb> PixelsOf(TestPlane& plane) {
  std::vector<Rgb> pixels;
  for (int32_t y = 0; y < plane.height; ++y) {
    for (int32_t x = 0; x < plane.width; ++x) pixels.push_back(PixelOf(plane, x, y));
  }
  return pixels;
}

// Pairs a sample size with a destination pixel size. maxLevel is the highest level the conversion
// may output: 16-bit samples are treated as ten-bit data, so it is 1023 there and not 65535.
struct Depth {
  uint16_t bytesPerSample;
  uint16_t destBpp;
  int32_t maxLevel;
};
// Tests also pick entries by index (0 and 1 take 8-bit samples, 2 and 3 take 16-bit ones), so the
// order matters.
const Depth kDepths[] = {{1, 3, 255}, {1, 4, 255}, {2, 6, 1023}, {2, 8, 1023}};

// Random frames of odd and even sizes, every mode, both depths with and without a fourth
// channel: the conversion equals the reference, and a fourth byte or word is not touched.
struct FrameCase {
  int32_t width, height, mode;
  Depth depth;
  // There is no green gain, since the reference takes none; the test passes a fixed 100.
  int32_t redGain, blueGain;
};

class BayerConversionFrames : public testing::TestWithParam<FrameCase> {};

TEST_P(BayerConversionFrames, EqualsThePerPixelRules) {
  const FrameCase& c = GetParam();
  // The seed comes from the case itself, so a failure repeats on the next run: 4 x 4, mode 0 and 3
  // bytes per pixel give 31676 + 124 + 0 + 3 = 31803. The gains are left out of it, so both gain
  // pairs convert the same samples.
  const RawFrame raw = bayer_frames::RandomRaw(
      c.width, c.height, c.depth.maxLevel,
      static_cast<uint32_t>(c.width * 7919 + c.height * 31 + c.mode * 3 + c.depth.destBpp));
  TestPlane dest = Convert(raw, c.depth.bytesPerSample, c.depth.destBpp,
                           Settings(c.mode, c.redGain, 100, c.blueGain));
  const std::vector<Rgb> expected =
      bayer_reference::Demosaic(raw, c.mode, c.redGain, c.blueGain, c.depth.maxLevel);
  const std::vector<Rgb> actual = PixelsOf(dest);
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < actual.size(); ++i) {
    // Fatal, so a broken case reports its first wrong pixel and not thousands of them.
    ASSERT_EQ(actual[i], expected[i]) << "pixel " << i % c.width << "," << i / c.width;
  }
  EXPECT_TRUE(bayer_frames::FourthChannelUntouched(dest));
}

// Builds the full product of 14 sizes, 4 modes, 4 depths and 2 gain pairs, 448 cases; one more
// size adds 32.
std::vector<FrameCase> FrameCases() {
  // Up to 71 columns the interior goes pixel by pixel; wider rows go in chunks of 64, the last
  // one moved back to overlap its neighbour, and the last few columns pixel by pixel again.
  const int32_t sizes[][2] = {{4, 4},   {5, 5},  {4, 9},  {9, 4},  {6, 8},   {7, 5},   {16, 12},
                              {33, 17}, {71, 5}, {72, 5}, {75, 6}, {133, 6}, {200, 9}, {1601, 5}};
  // In the reference a gain becomes a factor in 128ths, rounded down: 100 gives 128, 37 gives 47
  // (from 47.36) and 250 gives 320. The second pair therefore covers both the rounding and the
  // clamping of bright blues.
  const int32_t gains[][2] = {{100, 100}, {37, 250}};
  std::vector<FrameCase> cases;
  for (const auto& size : sizes) {
    for (int32_t mode = 0; mode < 4; ++mode) {
      for (const Depth& depth : kDepths) {
        for (const auto& gain : gains) {
          cases.push_back({size[0], size[1], mode, depth, gain[0], gain[1]});
        }
      }
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Random, BayerConversionFrames, testing::ValuesIn(FrameCases()),
                         [](const testing::TestParamInfo<FrameCase>& info) {
                           // Test names must be unique and hold only letters, digits and
                           // underscores, so each varying field goes in, as in
                           // 4x4_mode0_24bit_red100_blue100. The destination size alone identifies
                           // the depth.
                           const FrameCase& c = info.param;
                           return std::to_string(c.width) + "x" + std::to_string(c.height) +
                                  "_mode" + std::to_string(c.mode) + "_" +
                                  std::to_string(8 * c.depth.destBpp) + "bit_red" +
                                  std::to_string(c.redGain) + "_blue" + std::to_string(c.blueGain);
                         });

// The colour weights 9, 3, 3 and 1 add up to 16, and 16 * 128 is 2048, exactly what the shift by
// 11 divides out. Level 77 gives 1232 * 128 = 157696, and shifted that is 77 again, at the borders
// too.
TEST(BayerConversion, UniformFrameGivesThatGreyEverywhere) {
  for (const Depth& depth : kDepths) {
    // 1023 does not fit an 8-bit sample, so those depths take 128 as their fourth level.
    for (const uint16_t level : {0, 77, 255, depth.maxLevel == 1023 ? 1023 : 128}) {
      for (int32_t mode = 0; mode < 4; ++mode) {
        TestPlane dest = Convert(bayer_frames::UniformRaw(11, 7, level), depth.bytesPerSample,
                                 depth.destBpp, Settings(mode));
        for (const Rgb& pixel : PixelsOf(dest)) {
          ASSERT_EQ(pixel, (Rgb{level, level, level}))
              << "level " << level << ", mode " << mode << ", " << 8 * depth.destBpp << " bits";
        }
      }
    }
  }
}

// Green is the plain mean of two samples. Comparing whole buffers also shows that red and blue do
// not react to the green setting, even at 0.
TEST(BayerConversion, GreenGainChangesNothing) {
  for (const Depth& depth : kDepths) {
    const RawFrame raw = bayer_frames::RandomRaw(10, 8, depth.maxLevel, 5);
    TestPlane unity = Convert(raw, depth.bytesPerSample, depth.destBpp, Settings(2, 120, 100, 80));
    for (const int32_t green : {0, 1, 250, 400}) {
      TestPlane changed =
          Convert(raw, depth.bytesPerSample, depth.destBpp, Settings(2, 120, green, 80));
      EXPECT_EQ(changed.bytes, unity.bytes) << "green gain " << green;
    }
  }
}

TEST(BayerConversion, RedGainZeroGivesNoRed) {
  for (const Depth& depth : kDepths) {
    TestPlane dest = Convert(bayer_frames::RandomRaw(9, 9, depth.maxLevel, 11),
                             depth.bytesPerSample, depth.destBpp, Settings(1, 0));
    for (const Rgb& pixel : PixelsOf(dest)) ASSERT_EQ(pixel.red, 0);
  }
}

TEST(BayerConversion, RedGain400SaturatesFromAQuarterOfFullScale) {
  // 400 % is a factor of 4 (512 / 128): a mean of 64 reaches 256, clamped to 255; a mean of 256
  // in 16-bit data reaches 1024, clamped to 1023. One step less stays below the limit.
  struct Case {
    Depth depth;
    uint16_t level;
    int32_t red;
  };
  // Just below the limit, 63 gives 63 * 16 * 512 >> 11 = 252 and 255 gives 1020, so the clamp must
  // not start early.
  const Case cases[] = {{kDepths[0], 64, 255},   {kDepths[0], 63, 252},   {kDepths[1], 200, 255},
                        {kDepths[2], 256, 1023}, {kDepths[2], 255, 1020}, {kDepths[3], 900, 1023}};
  for (const Case& c : cases) {
    TestPlane dest = Convert(bayer_frames::UniformRaw(8, 6, c.level), c.depth.bytesPerSample,
                             c.depth.destBpp, Settings(3, 400));
    for (const Rgb& pixel : PixelsOf(dest)) {
      // Rgb lists blue, green, red: the first two keep the input level because their gains stay at
      // 100.
      ASSERT_EQ(pixel, (Rgb{c.level, c.level, c.red})) << "level " << c.level;
    }
  }
}

TEST(BayerConversion, SixteenBitSamplesAboveTenBitsStayWithinTenBits) {
  for (const uint16_t destBpp : {6, 8}) {
    TestPlane dest = Convert(bayer_frames::UniformRaw(6, 6, 0xFFFF), 2, destBpp, Settings(0));
    for (const Rgb& pixel : PixelsOf(dest)) ASSERT_EQ(pixel, (Rgb{1023, 1023, 1023}));
    // Random samples at the highest gains have no single expected value here, so only the upper
    // bound is checked.
    TestPlane random =
        Convert(bayer_frames::RandomRaw(9, 7, 0xFFFF, 3), 2, destBpp, Settings(0, 400, 100, 400));
    for (const Rgb& pixel : PixelsOf(random)) {
      ASSERT_LE(pixel.red, 1023);
      ASSERT_LE(pixel.green, 1023);
      ASSERT_LE(pixel.blue, 1023);
    }
  }
}

TEST(BayerConversion, GainsOutsideTheirRangeAreLimited) {
  // A stored setting may hold any value: a negative gain acts as 0, a huge one saturates
  // (and the products stay inside 32 bits).
  const RawFrame raw = bayer_frames::RandomRaw(8, 8, 1023, 21);
  TestPlane negative = Convert(raw, 2, 6, Settings(3, -50, 100, -1));
  for (const Rgb& pixel : PixelsOf(negative)) {
    ASSERT_EQ(pixel.red, 0);
    ASSERT_EQ(pixel.blue, 0);
  }
  // Multiplied by 1.28, INT32_MAX no longer fits 32 bits, so the gain has to be limited before it
  // is turned into a factor.
  TestPlane huge =
      Convert(bayer_frames::UniformRaw(8, 8, 0xFFFF), 2, 6, Settings(3, INT32_MAX, 100, INT32_MAX));
  for (const Rgb& pixel : PixelsOf(huge)) ASSERT_EQ(pixel, (Rgb{1023, 1023, 1023}));
}

// In effect a vertical mirror flips bit 0 of the mode and a horizontal one bit 1. The table is
// indexed [mode][vertical][horizontal]: mode 2 mirrored vertically is expected[2][1][0] = 3.
TEST(BayerConversion, MirrorsRemapTheMode) {
  // Vertical: 0 <-> 1, 2 <-> 3; horizontal: 0 <-> 2, 1 <-> 3; both: 0 <-> 3, 1 <-> 2.
  const int32_t expected[4][2][2] = {
      {{0, 2}, {1, 3}}, {{1, 3}, {0, 2}}, {{2, 0}, {3, 1}}, {{3, 1}, {2, 0}}};
  for (int32_t mode = 0; mode < 4; ++mode) {
    for (const bool v : {false, true}) {
      for (const bool h : {false, true}) {
        EXPECT_EQ(imaging::RemapBayerMode(mode, v, h), expected[mode][v][h])
            << "mode " << mode << ", vertical " << v << ", horizontal " << h;
      }
    }
  }
}

TEST(BayerConversion, OnlyTheLowTwoBitsOfAStoredModeCount) {
  EXPECT_EQ(imaging::RemapBayerMode(7, false, false), 3);
  // The low two bits of -4 are 0 in two's complement, and the vertical mirror then makes that 1.
  EXPECT_EQ(imaging::RemapBayerMode(-4, true, false), 1);
  const RawFrame raw = bayer_frames::RandomRaw(7, 6, 255, 13);
  // 6 is binary 110, so it must convert as mode 2.
  TestPlane dest = Convert(raw, 1, 3, Settings(6));
  EXPECT_EQ(PixelsOf(dest), bayer_reference::Demosaic(raw, 2, 100, 100, 255));
}

// The mirror flags change only how colours are assigned; the pixels stay where they are. That is
// why the expected picture comes from the same unmirrored samples, just in the other mode.
TEST(BayerConversion, BothMirrorsConvertMode0AsMode3AndMode1AsMode2) {
  for (const Depth& depth : {kDepths[0], kDepths[2]}) {
    const RawFrame raw = bayer_frames::RandomRaw(12, 10, depth.maxLevel, 77);
    for (const auto& [mode, converted] : {std::pair{0, 3}, std::pair{1, 2}}) {
      TestPlane mirrored = Convert(raw, depth.bytesPerSample, depth.destBpp,
                                   Settings(mode, 130, 100, 70, true, true));
      const std::vector<Rgb> expected =
          bayer_reference::Demosaic(raw, converted, 130, 70, depth.maxLevel);
      EXPECT_EQ(PixelsOf(mirrored), expected) << "mode " << mode;
    }
  }
}

// The two flags lead to different modes, 1 and 2, so swapping them by mistake would show.
TEST(BayerConversion, OneMirrorRemapsAlongItsAxis) {
  const RawFrame raw = bayer_frames::RandomRaw(8, 8, 255, 8);
  TestPlane vertical = Convert(raw, 1, 3, Settings(0, 100, 100, 100, true, false));
  EXPECT_EQ(PixelsOf(vertical), bayer_reference::Demosaic(raw, 1, 100, 100, 255));
  TestPlane horizontal = Convert(raw, 1, 3, Settings(0, 100, 100, 100, false, true));
  EXPECT_EQ(PixelsOf(horizontal), bayer_reference::Demosaic(raw, 2, 100, 100, 255));
}

// The border rule replaces a missing neighbour at index 0 by the one at index 3, which a side of 3
// does not have. One short side is enough to rule a frame out, as 3 x 8 and 8 x 3 show.
TEST(BayerConversion, FramesSmallerThan4x4AreLeftUnconverted) {
  const int32_t sizes[][2] = {{3, 3}, {3, 8}, {8, 3}, {1, 1}, {2, 2}, {4, 3}, {3, 4}};
  for (const auto& size : sizes) {
    for (const Depth& depth : kDepths) {
      TestPlane dest = Convert(bayer_frames::RandomRaw(size[0], size[1], depth.maxLevel, 1),
                               depth.bytesPerSample, depth.destBpp, Settings(3));
      for (const uint8_t byte : dest.bytes) {
        ASSERT_EQ(byte, TestPlane::kSentinel) << size[0] << " x " << size[1];
      }
    }
  }
}

TEST(BayerConversion, ConvertsTheFrameBothBuffersHold) {
  const RawFrame raw = bayer_frames::RandomRaw(8, 6, 255, 4);
  TestPlane source = RawPlane(raw, 1);
  // Larger than the source on both axes: only the shared 8 x 6 area may be written, and its
  // borders follow the source's edges.
  TestPlane dest(10, 9, 3);
  ASSERT_EQ(imaging::ConvertBayerFrame(PlaneOf(dest), PlaneOf(source), Settings(1)), 1);
  const std::vector<Rgb> expected = bayer_reference::Demosaic(raw, 1, 100, 100, 255);
  for (int32_t y = 0; y < 9; ++y) {
    for (int32_t x = 0; x < 10; ++x) {
      if (x < 8 && y < 6) {
        // The reference rows are 8 pixels wide, not the destination's 10.
        EXPECT_EQ(PixelOf(dest, x, y), expected[y * 8 + x]) << x << "," << y;
      } else {
        EXPECT_EQ(dest.Pixel(x, y)[0], TestPlane::kSentinel) << x << "," << y;
      }
    }
  }
}

// The raw plane has a valid size but a null pointer, so the size checks alone cannot stop the
// conversion.
TEST(BayerConversion, MissingPixelMemoryIsLeftAlone) {
  TestPlane dest(8, 8, 3);
  const imaging::PixelPlane noRaw{nullptr, 8, 8, 8, 1};
  EXPECT_EQ(imaging::ConvertBayerFrame(PlaneOf(dest), noRaw, Settings(0)), 1);
  for (const uint8_t byte : dest.bytes) ASSERT_EQ(byte, TestPlane::kSentinel);
}

}  // namespace
