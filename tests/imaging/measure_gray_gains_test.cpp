/*
 * Tests the measurement of gray gains on synthetic raw frames. FillPositions gives the four cell
 * positions of a mode their own levels, Measure runs the kernel over the whole frame, and the
 * kernel writes the gains into the block it is handed. The brightest position keeps 128 and the
 * others get 128 times the ratio of the brightest mean to their own. A return of 0 means that the
 * block's gains were left as they were.
 */
#include <gtest/gtest.h>

#include "filter_test_image.h"
#include "imaging/filters/filter_blocks.h"
#include "imaging/measure/gray_gains.h"

namespace {

using filter_test::TestImage;

// Grey cell positions of the modes by row and column parity: R, 1 (G1), 2 (G2), B.
char PositionAt(int32_t mode, int32_t row, int32_t column) {
  // Each string is one row of the two by two cell, and the low bit of row and column picks the
  // character. In mode 2, row 3 and column 0 give '2'.
  const char* const kLayouts[4][2] = {{"1R", "B2"}, {"B2", "1R"}, {"R1", "2B"}, {"2B", "R1"}};
  return kLayouts[mode][row & 1][column & 1];
}

int32_t IndexOf(char position) {
  switch (position) {
    case 'R':
      return imaging::kCellR;
    case '1':
      return imaging::kCellG1;
    case '2':
      return imaging::kCellG2;
    default:
      return imaging::kCellB;
  }
}

// A raw grey frame where each position holds its level; `write` stores one sample.
template <typename Write>
void FillPositions(int32_t mode, int32_t width, int32_t height, const int32_t (&levels)[4],
                   Write write) {
  // The level arrays are ordered R, G1, G2, B, which has to match the kCell indices that IndexOf
  // returns.
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) write(x, y, levels[IndexOf(PositionAt(mode, y, x))]);
}

int32_t Measure(TestImage& raw, imaging::GrayBlock& block) {
  // The kernel takes the address of a pointer to the block, so this local pointer only has to last
  // for the call. The results land in the caller's block.
  imaging::GrayBlock* pointer = &block;
  const RECT rect = raw.Whole();
  return MeasureGrayGains(raw.Bits(), raw.Bits(), &rect, 0, 0, raw.BytesPerPixel(),
                          raw.BytesPerPixel(), raw.Stride(), raw.Stride(), &pointer, nullptr);
}

// The gains start at 128, and the offsets are four different numbers so that a change or a swap
// among them shows.
imaging::GrayBlock StartBlock(int32_t mode, int32_t bitDepth) {
  return {mode, {128, 128, 128, 128}, {1, 2, 3, 4}, bitDepth};
}

class GrayGainModes : public testing::TestWithParam<int32_t> {};

TEST_P(GrayGainModes, BringsEveryPositionToTheBrightest8) {
  const int32_t mode = GetParam();
  TestImage raw(6, 4, 1);
  const int32_t levels[4] = {100, 200, 200, 50};  // R, G1, G2, B
  FillPositions(mode, 6, 4, levels,
                [&](int32_t x, int32_t y, int32_t v) { raw.Byte(x, y) = static_cast<uint8_t>(v); });
  imaging::GrayBlock block = StartBlock(mode, 8);
  EXPECT_EQ(Measure(raw, block), 1);
  // The brightest mean is 200: R gets 200 / 100 * 128 = 256 and B gets 200 / 50 * 128 = 512.
  EXPECT_EQ(block.gain[imaging::kCellR], 256);
  EXPECT_EQ(block.gain[imaging::kCellG1], 128);
  EXPECT_EQ(block.gain[imaging::kCellG2], 128);
  EXPECT_EQ(block.gain[imaging::kCellB], 512);
  const int32_t offsets[4] = {1, 2, 3, 4};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(block.offset[i], offsets[i]);
}

TEST_P(GrayGainModes, BringsEveryPositionToTheBrightest16) {
  const int32_t mode = GetParam();
  // With odd sides the positions have unequal sample counts. In mode 2 they are 6 for R, 4 for G1,
  // 3 for G2 and 2 for B, so comparing sums instead of means would give wrong gains.
  TestImage raw(5, 3, 2);
  const int32_t levels[4] = {400, 800, 800, 200};
  FillPositions(mode, 5, 3, levels, [&](int32_t x, int32_t y, int32_t v) {
    raw.Word(x, y) = static_cast<uint16_t>(v);
  });
  imaging::GrayBlock block = StartBlock(mode, 10);
  EXPECT_EQ(Measure(raw, block), 1);
  EXPECT_EQ(block.gain[imaging::kCellR], 256);
  EXPECT_EQ(block.gain[imaging::kCellG1], 128);
  EXPECT_EQ(block.gain[imaging::kCellG2], 128);
  EXPECT_EQ(block.gain[imaging::kCellB], 512);
}

INSTANTIATE_TEST_SUITE_P(Modes, GrayGainModes, testing::Values(0, 1, 2, 3));

// Samples of 0 and of the maximum do not count: a frame of R 100, G 200, B 50 with a black and a
// saturated sample at every position measures as the plain one.
TEST(MeasureGrayGains, LeavesOutBlackAndSaturatedSamples) {
  TestImage raw(8, 8, 1);
  const int32_t levels[4] = {100, 200, 200, 50};
  FillPositions(2, 8, 8, levels,
                [&](int32_t x, int32_t y, int32_t v) { raw.Byte(x, y) = static_cast<uint8_t>(v); });
  // Four columns by two rows put two samples of 255 and two of 0 on each position, out of 16.
  // Counted in, they would move the mean of R from 100 to 106.
  for (int32_t x = 0; x < 4; ++x) {
    raw.Byte(x, 0) = raw.Byte(x, 1) = 255;
    raw.Byte(x, 2) = raw.Byte(x, 3) = 0;
  }
  imaging::GrayBlock block = StartBlock(2, 8);
  EXPECT_EQ(Measure(raw, block), 1);
  EXPECT_EQ(block.gain[imaging::kCellR], 256);
  EXPECT_EQ(block.gain[imaging::kCellG1], 128);
  EXPECT_EQ(block.gain[imaging::kCellG2], 128);
  EXPECT_EQ(block.gain[imaging::kCellB], 512);
}

TEST(MeasureGrayGains, MaximumFollowsTheBitDepth) {
  TestImage raw(4, 4, 2);
  // Mode 2: R G1 / G2 B. R and B hold 1023, G1 and G2 hold 500.
  const int32_t levels[4] = {1023, 500, 500, 1023};
  FillPositions(2, 4, 4, levels, [&](int32_t x, int32_t y, int32_t v) {
    raw.Word(x, y) = static_cast<uint16_t>(v);
  });
  imaging::GrayBlock tenBits = StartBlock(2, 10);
  // Without its saturated samples R has nothing left to average, and the whole measurement is
  // given up.
  EXPECT_EQ(Measure(raw, tenBits), 0);  // 1023 is saturated at ten bits
  EXPECT_EQ(tenBits.gain[imaging::kCellG1], 128);

  imaging::GrayBlock twelveBits = StartBlock(2, 12);
  EXPECT_EQ(Measure(raw, twelveBits), 1);  // but counts at twelve
  EXPECT_EQ(twelveBits.gain[imaging::kCellR], 128);
  // 1023 / 500 * 128 is 261.888, and the gain is truncated to 261.
  EXPECT_EQ(twelveBits.gain[imaging::kCellG1], static_cast<int32_t>(1023.0 / 500 * 128));
}

TEST(MeasureGrayGains, PositionWithoutCountableSamplesChangesNothing) {
  for (int32_t blocked : {0, 255}) {
    TestImage raw(6, 6, 1);
    // Only G1 is blocked, yet all four gains must keep their distinct start values: either the
    // whole set is replaced or none of it.
    const int32_t levels[4] = {100, blocked, 120, 80};
    FillPositions(0, 6, 6, levels, [&](int32_t x, int32_t y, int32_t v) {
      raw.Byte(x, y) = static_cast<uint8_t>(v);
    });
    imaging::GrayBlock block{0, {10, 20, 30, 40}, {0, 0, 0, 0}, 8};
    EXPECT_EQ(Measure(raw, block), 0) << blocked;
    EXPECT_EQ(block.gain[imaging::kCellR], 10);
    EXPECT_EQ(block.gain[imaging::kCellG1], 20);
    EXPECT_EQ(block.gain[imaging::kCellG2], 30);
    EXPECT_EQ(block.gain[imaging::kCellB], 40);
  }
}

TEST(MeasureGrayGains, WordsAreNotReadFromAByteFrame) {
  TestImage raw(4, 4, 1);
  raw.FillRandom(3);
  // The depth of 10 calls for two-byte samples, while the frame has one byte per pixel. Reading
  // words would join neighbouring pixels and run past the last one.
  imaging::GrayBlock block = StartBlock(0, 10);
  EXPECT_EQ(Measure(raw, block), 0);
  EXPECT_EQ(block.gain[imaging::kCellR], 128);
}

}  // namespace
