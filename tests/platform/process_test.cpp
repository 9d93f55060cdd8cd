#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdint>

#include "child_process.h"
#include "platform/process/process.h"

namespace {

TEST(ProcessTest, CurrentProcessIsAlive) {
  EXPECT_EQ(tv::CurrentProcessId(), static_cast<uint64_t>(getpid()));
  EXPECT_TRUE(tv::IsProcessAlive(tv::CurrentProcessId()));
}

TEST(ProcessTest, InitProcessIsAlive) {
  // pid 1 exists in every pid name space; an unprivileged caller may not signal it (EPERM),
  // which still means the process is there.
  EXPECT_TRUE(tv::IsProcessAlive(1));
}

TEST(ProcessTest, ReapedChildIsGone) {
  const pid_t child = tavro::test::StartChild([] { return 0; });
  ASSERT_GT(child, 0);
  ASSERT_EQ(tavro::test::WaitChild(child), 0);
  EXPECT_FALSE(tv::IsProcessAlive(static_cast<uint64_t>(child)));
}

TEST(ProcessTest, IdsThatAreNoProcessAreNotAlive) {
  // 0 and values that wrap to negative pids would address process groups, not one process.
  for (uint64_t id : {uint64_t{0}, uint64_t{0xFFFFFFFF}, uint64_t{0x80000000}, UINT64_MAX}) {
    EXPECT_FALSE(tv::IsProcessAlive(id)) << id;
  }
}

}  // namespace
