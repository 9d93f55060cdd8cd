/*
 * Tests the white balance measurement on mosaics in which red, green and blue have fixed levels.
 * Mosaic builds the frame, Measure passes it with a parameter block to a kernel, and the kernel
 * stores red and blue gains that bring both colours to the level of green, in percent. A first
 * test ties the cell positions used for measuring to the colour layout used for conversion, since
 * gains would go to the wrong colour if the two disagreed. A kernel returns 1 when it has set the
 * gains and 0 when it has kept them.
 */
#include <gtest/gtest.h>

#include "filter_test_image.h"
#include "imaging/bayer_layout.h"
#include "imaging/filters/gray_cell_position.h"
#include "imaging/measure/white_balance.h"

namespace {

using filter_test::TestImage;

// The colours of the Bayer modes by row and column parity, as the conversion reads them.
char BayerColour(int32_t mode, int32_t row, int32_t column) {
  const char* const kLayouts[4][2] = {{"GB", "RG"}, {"RG", "GB"}, {"BG", "GR"}, {"GR", "BG"}};
  return kLayouts[mode][row & 1][column & 1];
}

// A raw frame whose red, green and blue samples hold the given levels.
TestImage Mosaic(int32_t mode, int32_t width, int32_t height, int32_t bytesPerPixel, int32_t red,
                 int32_t green, int32_t blue) {
  // The level is cut to the sample's width, so levels for one-byte frames must stay within 255.
  TestImage image(width, height, bytesPerPixel);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      const char colour = BayerColour(mode, y, x);
      const int32_t level = colour == 'R' ? red : (colour == 'G' ? green : blue);
      if (bytesPerPixel == 2) {
        image.Word(x, y) = static_cast<uint16_t>(level);
      } else {
        image.Byte(x, y) = static_cast<uint8_t>(level);
      }
    }
  }
  return image;
}

// The measurement sorts samples by grey cell position; the conversion reads colours from its own
// layout. Position R must be the conversion's blue, B its red, G1 and G2 its green.
TEST(CellPositions, AgreeWithTheBayerLayout) {
  for (int32_t mode = 0; mode < 4; ++mode) {
    const imaging::BayerLayout layout(mode);
    // Four rows and columns cover the two by two pattern twice, so the test also sees that it
    // repeats.
    for (int32_t row = 0; row < 4; ++row) {
      for (int32_t column = 0; column < 4; ++column) {
        const bool redRow = layout.IsRedRow(row);
        const bool redColumn = layout.IsRedColumn(column);
        // A sample is red where a red row meets a red column, blue where neither is red, and green
        // otherwise. In mode 0 row 1, column 0 is red and row 0, column 1 is blue.
        const char expected = redRow == redColumn ? (redRow ? 'R' : 'B') : 'G';
        EXPECT_EQ(BayerColour(mode, row, column), expected) << mode << " " << row << "," << column;
        const imaging::GrayCellPosition position = imaging::CellPositionAt(mode, row, column);
        const char colour =
            position == imaging::kCellR ? 'B' : (position == imaging::kCellB ? 'R' : 'G');
        EXPECT_EQ(colour, expected) << mode << " " << row << "," << column;
      }
    }
  }
}

int32_t Measure(imaging::RasterKernel kernel, TestImage& raw, imaging::BayerParameterBlock& block) {
  // The block is handed over through a pointer to a pointer, and the gains appear in the caller's
  // block after the call.
  imaging::BayerParameterBlock* pointer = &block;
  const RECT rect = raw.Whole();
  return kernel(raw.Bits(), raw.Bits(), &rect, 0, 0, raw.BytesPerPixel(), raw.BytesPerPixel(),
                raw.Stride(), raw.Stride(), &pointer, nullptr);
}

class WhiteBalanceModes : public testing::TestWithParam<int32_t> {};

TEST_P(WhiteBalanceModes, BringsRedAndBlueToGreen8) {
  const int32_t mode = GetParam();
  TestImage raw = Mosaic(mode, 8, 6, 1, 50, 100, 200);
  imaging::BayerParameterBlock block{mode, 100, 100, 100};
  EXPECT_EQ(Measure(MeasureWhiteBalance8, raw, block), 1);
  // Green over red is 100 / 50, a gain of 200, and green over blue is 100 / 200, a gain of 50.
  EXPECT_EQ(block.redGain, 200);
  EXPECT_EQ(block.greenGain, 100);
  EXPECT_EQ(block.blueGain, 50);
  EXPECT_EQ(block.mode, mode);
}

TEST_P(WhiteBalanceModes, BringsRedAndBlueToGreen16) {
  const int32_t mode = GetParam();
  // The odd size gives the colours uneven sample counts, and the ratios must still come from
  // means.
  TestImage raw = Mosaic(mode, 7, 5, 2, 200, 400, 800);
  imaging::BayerParameterBlock block{mode, 100, 100, 100};
  EXPECT_EQ(Measure(MeasureWhiteBalance16, raw, block), 1);
  EXPECT_EQ(block.redGain, 200);
  EXPECT_EQ(block.greenGain, 100);
  EXPECT_EQ(block.blueGain, 50);
}

INSTANTIATE_TEST_SUITE_P(Modes, WhiteBalanceModes, testing::Values(0, 1, 2, 3));

TEST(MeasureWhiteBalance8, GainsAreLimitedTo400) {
  // Red lands exactly on the limit with 100 / 25 * 100 = 400, while blue goes beyond it.
  TestImage quarter = Mosaic(3, 8, 8, 1, 25, 100, 10);
  imaging::BayerParameterBlock block{3, 100, 100, 100};
  Measure(MeasureWhiteBalance8, quarter, block);
  EXPECT_EQ(block.redGain, 400);
  EXPECT_EQ(block.blueGain, 400);  // 1000, limited

  // A ratio of 255 would be a gain of 25500.
  TestImage dim = Mosaic(3, 8, 8, 1, 1, 255, 255);
  Measure(MeasureWhiteBalance8, dim, block);
  EXPECT_EQ(block.redGain, 400);
}

TEST(MeasureWhiteBalance16, SixteenBitSumsHoldLargeFrames) {
  // Green fills half of the 1,920,000 samples and sums to 960,000 * 1023 = 982,080,000. Scaling
  // that by 100 no longer fits in 32 bits.
  TestImage raw = Mosaic(0, 1600, 1200, 2, 1023, 1023, 1023);
  // Starting from 7 shows that the new gains do not build on the old ones, which would not come
  // out at 100.
  imaging::BayerParameterBlock block{0, 7, 7, 7};
  EXPECT_EQ(Measure(MeasureWhiteBalance16, raw, block), 1);
  EXPECT_EQ(block.redGain, 100);
  EXPECT_EQ(block.blueGain, 100);
}

// Where a colour class is empty or black the ratio is undefined: the gains stay as they were.
struct UndefinedCase {
  const char* name;
  int32_t width, height;
  int32_t red, green, blue;
};

class WhiteBalanceUndefined : public testing::TestWithParam<UndefinedCase> {};

TEST_P(WhiteBalanceUndefined, KeepsThePreviousGains) {
  const UndefinedCase c = GetParam();
  for (int32_t mode = 0; mode < 4; ++mode) {
    TestImage raw = Mosaic(mode, c.width, c.height, 1, c.red, c.green, c.blue);
    // None of the start gains is 100 and all differ, so a partial or default write would be
    // noticed.
    imaging::BayerParameterBlock block{mode, 123, 99, 321};
    EXPECT_EQ(Measure(MeasureWhiteBalance8, raw, block), 0) << c.name << " mode " << mode;
    EXPECT_EQ(block.redGain, 123);
    EXPECT_EQ(block.greenGain, 99);
    EXPECT_EQ(block.blueGain, 321);
  }
}

// A single row or column holds only two of the three colours, so one class is empty whatever the
// mode. Black green would not divide by zero but would give gains of 0, and it is turned down as
// well.
INSTANTIATE_TEST_SUITE_P(Frames, WhiteBalanceUndefined,
                         testing::Values(UndefinedCase{"black", 8, 8, 0, 0, 0},
                                         UndefinedCase{"no red light", 8, 8, 0, 100, 100},
                                         UndefinedCase{"no blue light", 8, 8, 100, 100, 0},
                                         UndefinedCase{"no green light", 8, 8, 100, 0, 100},
                                         UndefinedCase{"one row", 8, 1, 50, 100, 200},
                                         UndefinedCase{"one column", 1, 8, 50, 100, 200}),
                         [](const testing::TestParamInfo<UndefinedCase>& info) {
                           std::string name = info.param.name;
                           // Test names may not contain spaces, so "no red light" becomes
                           // no_red_light.
                           for (char& ch : name)
                             if (ch == ' ') ch = '_';
                           return name;
                         });

}  // namespace
