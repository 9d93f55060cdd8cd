/*
 * Checks the sensor startup table write by write, in table order. Slice cuts out a run of writes
 * by index and Values reduces it to the written values, so that a test can compare one block with
 * literals. The blocks join without gaps: 0..11 analog, 12..28 frame, 29..486 lines, 487..669
 * control and analog, 670..684 the closing registers. The indexes are fixed numbers, so a write
 * added or removed shifts the blocks behind it, and the offsets here must move with it.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>
#include <vector>

#include "device/sensor_startup_table.h"

namespace {

// Both ends are register addresses and belong to the run, so it holds last - first + 1 words:
// 512..539 is 28.
struct LineRun {
  int first, last;
  int32_t endWord;
};

// The ten line timing programs: registers, run boundaries and end words.
const LineRun kLineRuns[] = {{512, 539, 0x3FE1E0}, {540, 581, 0x3FE780}, {582, 608, 0x3FE780},
                             {609, 636, 0x3FE780}, {637, 660, 0x3FE780}, {661, 724, 0x3FE690},
                             {725, 815, 0x3FE930}, {816, 878, 0x3FE930}, {879, 942, 0x3FE930},
                             {943, 969, 0x3FE1E0}};

// The iterators are not range checked, so from + count must not pass the table's end; the last
// block just reaches it with 670 + 15 = 685.
std::vector<device::SensorRegisterWrite> Slice(std::size_t from, std::size_t count) {
  const auto table = device::SensorStartupTable();
  return {table.begin() + from, table.begin() + from + count};
}

std::vector<int> Values(const std::vector<device::SensorRegisterWrite>& writes) {
  std::vector<int> out;
  for (const auto& w : writes) out.push_back(w.value);
  return out;
}

TEST(StartupTable, BeginsWithTheAnalogRegistersAndTheFrameProgram) {
  ASSERT_EQ(device::SensorStartupTable().size(), 685u);
  const auto analog = Slice(0, 12);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(analog[i].address, 35 + i);
  EXPECT_EQ(Values(analog), (std::vector<int>{63, 7, 56, 39, 55, 6, 63, 1, 0, 39, 5, 2}));

  const auto frame = Slice(12, 17);
  // The addresses jump from 392 (i = 8) to 400 (i = 9); 393..399 are not part of this block.
  for (int i = 0; i < 17; ++i) EXPECT_EQ(frame[i].address, i < 9 ? 384 + i : 400 + (i - 9));
  EXPECT_EQ(Values(frame),
            (std::vector<int>{0x01C001, 0x220001, 0x260001, 0x07D002, 0x046003, 0x061030, 0x046031,
                              0x0004E4, 0x3E04E4, 0x0D5001, 0x220001, 0x260001, 0x130002, 0x16F009,
                              0x13000A, 0x0951FF, 0x3E01FF}));
}

TEST(StartupTable, LinePrograms) {
  const auto lines = Slice(29, 458);
  for (int i = 0; i < 458; ++i) ASSERT_EQ(lines[i].address, 512 + i);
  const std::vector<int> firstRun = {0x03200A, 0x07202D, 0x15002F, 0x012030, 0x334031, 0x236032,
                                     0x126033, 0x028034, 0x060046, 0x02A058, 0x07C060, 0x162069,
                                     0x06406A, 0x02007C, 0x16608D, 0x06808E, 0x12209F, 0x0240A0,
                                     0x06A0B2, 0x1500FE, 0x0120FF, 0x076100, 0x030104, 0x070118,
                                     0x07411C, 0x13C1DE, 0x03A1DF, 0x3FE1E0};
  EXPECT_EQ(Values(Slice(29, 28)), firstRun);

  for (const LineRun& run : kLineRuns) {
    // Register 512 is write 29, so the run from 540 starts at index 29 + 28 = 57.
    const auto words = Slice(29 + (run.first - 512), run.last - run.first + 1);
    EXPECT_EQ(words.back().value, run.endWord) << run.first;
    // Starts afresh for each run, as counts need to rise only within one; -1 lets a run begin at
    // count 0.
    int previousCount = -1;
    for (const auto& w : words) {
      EXPECT_EQ(w.value & ~0x3FFFFF, 0) << w.address;          // 22-bit words
      EXPECT_GT(w.value & 0xFFF, previousCount) << w.address;  // the count rises
      previousCount = w.value & 0xFFF;
      // Upper bits of 0x3FE mark the end of a run and may stand in its last word only: 0x3FE1E0 >>
      // 12 is 0x3FE, with 0x1E0 left as the count.
      if (w.address != run.last) {
        EXPECT_NE(w.value >> 12, 0x3FE) << w.address;
      }
    }
  }
}

// Writes 487..669, between the line programs and the last block, as (address, value) pairs.
TEST(StartupTable, ControlAndAnalogBlocksInTheirOrder) {
  std::vector<std::pair<int, int>> expected;
  auto put = [&](int first, std::initializer_list<int> values) {
    for (int v : values) expected.emplace_back(first++, v);
  };
  auto zeros = [&](int first, int last) {
    for (int a = first; a <= last; ++a) expected.emplace_back(a, 0);
  };
  put(1, {8, 3, 0, 0, 0, 0, 8});
  zeros(8, 15);
  put(33, {0, 1});
  put(47, {9, 0, 6, 0, 0, 0, 0, 1});
  zeros(55, 62);
  zeros(64, 139);
  put(140, {59, 2, 0, 55, 3, 2, 43, 9, 0, 39, 10, 2, 1, 0, 0, 2, 0, 1, 3, 0, 0, 4, 0, 0});
  put(158, {36, 1});
  zeros(76, 123);
  // 487 + 183 = 670, exactly where the closing block begins, so no write between the two goes
  // unchecked.
  ASSERT_EQ(expected.size(), 183u);

  std::vector<std::pair<int, int>> actual;
  for (const auto& w : Slice(487, expected.size())) actual.emplace_back(w.address, w.value);
  EXPECT_EQ(actual, expected);
}

TEST(StartupTable, EndsWithTheControlAndExposureRegisters) {
  const auto table = device::SensorStartupTable();
  // Indexed by register address, so the addresses in the table must stay below 1024.
  std::vector<int> written(1024, 0);
  int exposureLow = -1, exposureHigh = -1;
  for (const auto& w : table) {
    ++written[w.address];
    if (w.address == 158) exposureLow = w.value;
    if (w.address == 159) exposureHigh = w.value;
  }
  EXPECT_EQ(written[63], 0);
  EXPECT_EQ(written[100], 2);  // 76..123 are cleared twice
  EXPECT_EQ(written[158], 2);  // set by the block, then to exposure value 100
  // The loop keeps the last write to each half: 158 gets 3 and then 36, 159 gets 0 and then 1, and
  // 36 | 1 << 6 is 100.
  EXPECT_EQ(exposureLow | exposureHigh << 6, 100);
  EXPECT_EQ(written[54], 1);
  const auto last = Slice(670, 15);
  for (int i = 0; i < 15; ++i) EXPECT_EQ(last[i].address, 16 + i);
  EXPECT_EQ(Values(last), (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 0, 10, 0, 0, 0, 31, 0, 0}));
}

}  // namespace
