/*
 * Tests reading and writing filter values by number, the range check for a write, and the value
 * names. The write tests start from a block whose entries hold 1000 plus their place, write
 * through WriteToFilterBlock, and compare the outcome with ReadFromFilterBlock and with the
 * block's own fields or bytes. A write ends as stored, as refused for its range, or as not in the
 * block, and the last two must leave the bytes as they were.
 */
#include "imaging/filter_values.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

namespace {

using namespace imaging;

// The block as the settings store and the image filter dialog see it: 28 integers in a row.
FILTERBLOCK BlockOfIndices() {
  // Entry i becomes 1000 + i, so a value that turns up in the wrong place tells where it came
  // from: 1020 belongs to place 20. The copy length is the size of the block, so the array must be
  // at least that large.
  int32_t entries[28];
  for (int32_t i = 0; i < 28; ++i) entries[i] = 1000 + i;
  FILTERBLOCK block;
  std::memcpy(&block, entries, sizeof block);
  return block;
}

bool SameBlock(const FILTERBLOCK& a, const FILTERBLOCK& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// A value the block holds as written: its place in the block and the range a write accepts.
struct StoredCase {
  int32_t id;
  int32_t index;
  int32_t min;
  int32_t max;
};

class StoredValues : public testing::TestWithParam<StoredCase> {};

TEST_P(StoredValues, SitInTheirPlaceAndTakeTheirRangeOnly) {
  const StoredCase& c = GetParam();
  FILTERBLOCK block = BlockOfIndices();
  // Reading applies no range. kGrayGainAuto takes only 0 and 1 on a write, yet it reads back 1022
  // here.
  EXPECT_EQ(ReadFromFilterBlock(block, c.id), 1000 + c.index);

  for (int32_t value : {c.min, c.max, (c.min + c.max) / 2}) {
    ASSERT_EQ(WriteToFilterBlock(block, c.id, value), WriteResult::kStored) << value;
    EXPECT_EQ(ReadFromFilterBlock(block, c.id), value);
    // Looks at the raw place as well, because a read and a write that agreed on the same wrong
    // field would pass the check above.
    EXPECT_EQ(reinterpret_cast<const int32_t*>(&block)[c.index], value);
  }

  // Taken after the accepted writes, so the block now holds the middle value, and a refused write
  // must not disturb it.
  const FILTERBLOCK before = block;
  for (int32_t value : {c.min - 1, c.max + 1, INT_MIN, INT_MAX, -1 - c.max}) {
    // For 0 to 400 the last candidate is -401 and must be refused. In a lopsided range such as
    // -500 to 400 the same value would be legal, so it is skipped there.
    if (value >= c.min && value <= c.max) continue;
    EXPECT_EQ(WriteToFilterBlock(block, c.id, value), WriteResult::kRefused) << value;
    EXPECT_TRUE(SameBlock(block, before)) << value;
  }
}

// Places 20 and 21 have no row because they are the single-shot flags, which the BayerGainAuto
// test checks. The name function must return a name for each id listed, since a std::string cannot
// be built from null.
INSTANTIATE_TEST_SUITE_P(
    Table, StoredValues,
    testing::Values(StoredCase{kBrightness, 0, -255, 255}, StoredCase{kContrast, 1, -127, 127},
                    StoredCase{kHue, 2, -360, 360}, StoredCase{kSaturation, 3, -255, 255},
                    StoredCase{kSharpness, 4, 0, 30}, StoredCase{kBayerGainRed, 5, 0, 400},
                    StoredCase{kBayerGainGreen, 6, 0, 400}, StoredCase{kBayerGainBlue, 7, 0, 400},
                    StoredCase{kGamma, 8, 0, 200}, StoredCase{kBayerMode, 9, 0, 3},
                    StoredCase{kGrayMode, 10, 0, 2}, StoredCase{kGrayGainR, 11, 0, 255},
                    StoredCase{kGrayGainG1, 12, 0, 255}, StoredCase{kGrayGainG2, 13, 0, 255},
                    StoredCase{kGrayGainB, 14, 0, 255}, StoredCase{kGrayOffsetR, 15, -255, 255},
                    StoredCase{kGrayOffsetG1, 16, -255, 255},
                    StoredCase{kGrayOffsetG2, 17, -255, 255},
                    StoredCase{kGrayOffsetB, 18, -255, 255}, StoredCase{kGrayGainAuto, 22, 0, 1}),
    [](const auto& info) { return std::string(FilterValueName(info.param.id)); });

TEST(ValueRange, StartingAtZeroRefusesEveryNegativeValue) {
  constexpr ValueRange fromZero{0, 400};
  for (int32_t value : {-1, -400, INT_MIN}) EXPECT_FALSE(fromZero.Accepts(value)) << value;
  EXPECT_TRUE(fromZero.Accepts(0));
  EXPECT_TRUE(fromZero.Accepts(400));
  constexpr ValueRange zeroOnly{0, 0};
  EXPECT_TRUE(zeroOnly.Accepts(0));
  EXPECT_FALSE(zeroOnly.Accepts(1));
  EXPECT_FALSE(zeroOnly.Accepts(-1));
  constexpr ValueRange wide{-360, 360};
  EXPECT_TRUE(wide.Accepts(-360));
  EXPECT_FALSE(wide.Accepts(-361));
  // The extremes matter for a check done by subtraction: INT_MAX - (-360) does not fit in 32 bits.
  EXPECT_FALSE(wide.Accepts(INT_MAX));
  EXPECT_FALSE(wide.Accepts(INT_MIN));
}

TEST(BayerGainRGB, PacksTheLowBytesOfTheThreeGains) {
  FILTERBLOCK block{};
  // Gains above 255 lose their high bits instead of being limited: 300 is 256 + 44 and packs as
  // 44, while 511 packs as 255.
  block.nBayerGainRed = 300;
  block.nBayerGainGreen = 100;
  block.nBayerGainBlue = 511;
  EXPECT_EQ(ReadFromFilterBlock(block, kBayerGainRGB), 44 | 100 << 8 | 255 << 16);
}

TEST(BayerGainRGB, UnpacksBytesZeroToTwoAndIgnoresTheTopByte) {
  FILTERBLOCK block = BlockOfIndices();
  const FILTERBLOCK before = block;
  // From the lowest byte up this is red 0x32, green 0x64, blue 0xC8, then 0xFF, which is dropped.
  // The value read back therefore differs from the value written.
  const int32_t packed = static_cast<int32_t>(0xFFC86432u);  // top byte set: a negative value
  ASSERT_EQ(WriteToFilterBlock(block, kBayerGainRGB, packed), WriteResult::kStored);
  EXPECT_EQ(block.nBayerGainRed, 0x32);
  EXPECT_EQ(block.nBayerGainGreen, 0x64);
  EXPECT_EQ(block.nBayerGainBlue, 0xC8);
  EXPECT_EQ(ReadFromFilterBlock(block, kBayerGainRGB), 0x00C86432);
  // Nothing else moves.
  block.nBayerGainRed = before.nBayerGainRed;
  block.nBayerGainGreen = before.nBayerGainGreen;
  block.nBayerGainBlue = before.nBayerGainBlue;
  EXPECT_TRUE(SameBlock(block, before));
}

TEST(BayerGainAuto, StoresOneForAnyValueButZeroAndLeavesTheSingleShotFlags) {
  FILTERBLOCK block = BlockOfIndices();
  // Negative values count as set too, so the flag is a test against zero and not against a range.
  for (int32_t value : {5, -1, INT_MIN, 1}) {
    ASSERT_EQ(WriteToFilterBlock(block, kBayerGainAuto, value), WriteResult::kStored);
    EXPECT_EQ(ReadFromFilterBlock(block, kBayerGainAuto), 1) << value;
  }
  ASSERT_EQ(WriteToFilterBlock(block, kBayerGainAuto, 0), WriteResult::kStored);
  EXPECT_EQ(block.nBayerGainAuto, 0);
  EXPECT_EQ(block.nBalanceOnce1, 1020);
  EXPECT_EQ(block.nBalanceOnce2, 1021);
}

TEST(FilterBlock, DoesNotHoldTheAnalogValuesOrUnknownNumbers) {
  FILTERBLOCK block = BlockOfIndices();
  const FILTERBLOCK before = block;
  // The element type is spelled out because the list mixes named constants with plain numbers. 0
  // and 29 lie just outside the numbers that have names.
  for (int32_t id : std::initializer_list<int32_t>{kGlobalGain, kColorGainRed, kColorGainGreen1,
                                                   kColorGainGreen2, kColorGainBlue, kExposureTime,
                                                   0, 29, -1, INT_MIN}) {
    EXPECT_EQ(ReadFromFilterBlock(block, id), std::nullopt) << id;
    EXPECT_EQ(WriteToFilterBlock(block, id, 0), WriteResult::kNotInBlock) << id;
  }
  EXPECT_TRUE(SameBlock(block, before));
}

// Having a name does not mean having a place in the block: GlobalGain is named here but is absent
// from the block in the test above.
TEST(FilterValueName, NamesTheTwentyEightValues) {
  EXPECT_STREQ(FilterValueName(1), "Brightness");
  EXPECT_STREQ(FilterValueName(13), "GlobalGain");
  EXPECT_STREQ(FilterValueName(27), "GrayOffsetB");
  EXPECT_STREQ(FilterValueName(28), "GrayGainAuto");
  EXPECT_EQ(FilterValueName(0), nullptr);
  EXPECT_EQ(FilterValueName(29), nullptr);
}

}  // namespace
