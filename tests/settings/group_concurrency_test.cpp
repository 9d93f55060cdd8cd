#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "processes_together.h"
#include "settings/device_settings.h"
#include "stored_settings_fixture.h"

namespace {

using tavro::test::BlockEntries;
using tavro::test::EntriesOf;

constexpr int kWriters = 2;
constexpr int kRounds = 60;

// Writer w's values: w * 1000 plus the entry's position, so every value tells who stored it.
template <typename Block>
Block ValuesOf(int writer) {
  BlockEntries<Block> entries;
  for (std::size_t i = 0; i < entries.size(); ++i)
    entries[i] = writer * 1000 + static_cast<int32_t>(i);
  return tavro::test::BlockOf<Block>(entries);
}

// Whether entries [first, last) of block are all one writer's.
template <typename Block>
bool OneWriter(const Block& block, std::size_t first, std::size_t last) {
  const BlockEntries<Block> entries = EntriesOf(block);
  const int32_t writer = entries[first] / 1000;
  for (std::size_t i = first; i < last; ++i) {
    if (entries[i] != writer * 1000 + static_cast<int32_t>(i)) return false;
  }
  return true;
}

// 0 when each of the three groups of device 0 is one writer's full set, else a code for the
// group that is not.
int CheckGroups() {
  ANALOGBLOCK analog{};
  settings::LoadAnalogSettings(0, analog, settings::AnalogDefaults(0, 0));
  if (!OneWriter(analog, 0, 9)) return 11;
  FILTERBLOCK filter{};
  if (settings::LoadFilterSettings(0, filter) != 1 || !OneWriter(filter, 0, 10)) return 12;
  if (settings::LoadGraySettings(0, filter) != 1 || !OneWriter(filter, 10, 19)) return 13;
  return 0;
}

int SaveGroups(int writer) {
  const auto filter = ValuesOf<FILTERBLOCK>(writer);
  if (!settings::SaveAnalogSettings(0, ValuesOf<ANALOGBLOCK>(writer))) return 21;
  if (!settings::SaveFilterSettings(0, filter)) return 22;
  if (!settings::SaveGraySettings(0, filter)) return 23;
  return 0;
}

class GroupConcurrencyTest : public tavro::test::StoredSettingsTest {};

// Two processes save and load the device groups at the same time, round after round: every
// group either reads is one process's full set, and so is what is left at the end.
TEST_F(GroupConcurrencyTest, GroupsOfTwoProcessesAreNeverMixed) {
  ASSERT_EQ(SaveGroups(kWriters), 0);  // so that a reader never finds a group missing
  const std::vector<int> results = tavro::test::RunTogether(kWriters, [](int writer) {
    for (int round = 0; round < kRounds; ++round) {
      if (const int fault = SaveGroups(writer)) return fault;
      if (const int fault = CheckGroups()) return fault;
    }
    return 0;
  });
  EXPECT_EQ(results, std::vector<int>(kWriters, 0));
  EXPECT_EQ(CheckGroups(), 0);
}

}  // namespace
