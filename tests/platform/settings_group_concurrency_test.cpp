#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdint>
#include <string>
#include <vector>

#include "child_process.h"
#include "fresh_store.h"
#include "platform/settings/settings_store.h"

namespace {

using tv::RegKey;

constexpr int kWriters = 2;
constexpr int kRounds = 200;
constexpr int kGroupSize = 9;
const char* const kGroupKey = "Software\\Halvern\\Tavro518QXRQTSdk\\Camera_00\\Gain";
const char* const kNames[kGroupSize] = {"Global",   "ColorG1",  "ColorR",   "ColorB",  "ColorG2",
                                        "Exposure", "V_Mirror", "H_Mirror", "AutoIris"};

// Every value of a group carries who wrote it, in which round, and its own position, so a group
// read back is whole exactly when all its values agree on writer and round.
uint32_t Stamp(int writer, int round, int index) {
  return static_cast<uint32_t>(writer) << 24 | static_cast<uint32_t>(round) << 8 |
         static_cast<uint32_t>(index);
}

bool WriteGroup(int writer, int round) {
  auto key = RegKey::Create(kGroupKey);
  if (!key) return false;
  for (int i = 0; i < kGroupSize; ++i) {
    if (!key->SetDword(kNames[i], Stamp(writer, round, i))) return false;
  }
  return key->Close();
}

// 0 when the group read through one key is one writer's full set, else a code for the fault.
int CheckGroup() {
  const auto key = RegKey::Open(kGroupKey);
  if (!key) return 10;
  uint32_t first = 0;
  for (int i = 0; i < kGroupSize; ++i) {
    uint32_t value = 0;
    if (!key->QueryDword(kNames[i], &value)) return 11;
    if (i == 0) first = value;
    if ((value & 0xFF) != static_cast<uint32_t>(i)) return 12;
    if ((value & ~0xFFu) != (first & ~0xFFu)) return 13;  // values of two different commits
  }
  return 0;
}

// Two processes at once write the group through one key and read it back, round after round;
// neither ever sees a group that is half one commit and half another, and no commit fails.
TEST(SettingsGroupConcurrencyTest, GroupsFromTwoProcessesAreNeverMixed) {
  tavro::test::FreshStore store(tavro::test::CurrentTestName());
  ASSERT_TRUE(WriteGroup(kWriters, 0));  // so a reader never finds the group missing

  // Both writers wait on the pipe until the parent closes it, so that they really overlap.
  int start[2];
  ASSERT_EQ(pipe(start), 0);
  std::vector<pid_t> writers;
  for (int writer = 0; writer < kWriters; ++writer) {
    writers.push_back(tavro::test::StartChild([writer, &start] {
      close(start[1]);
      char ignored;
      if (read(start[0], &ignored, 1) != 0) return 20;
      for (int round = 0; round < kRounds; ++round) {
        if (!WriteGroup(writer, round)) return 21;
        if (const int fault = CheckGroup()) return fault;
      }
      return 0;
    }));
  }
  close(start[0]);
  close(start[1]);
  for (pid_t pid : writers) EXPECT_EQ(tavro::test::WaitChild(pid), 0);
  EXPECT_EQ(CheckGroup(), 0);
}

}  // namespace
