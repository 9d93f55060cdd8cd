/*
 * Checks the Thread wrapper: starting and joining, thread ids, refusal of a second start, joining
 * on destruction and the priority request. Results come back through atomics that are mostly read
 * after Join, when the body has surely finished.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>
#include <atomic>
#include <chrono>
#include <set>
#include <thread>

#include "platform/thread/thread.h"

namespace {

using tv::Thread;
using tv::ThreadPriority;

TEST(ThreadTest, RunsTheBodyAndJoins) {
  Thread thread;
  EXPECT_FALSE(thread.Joinable());
  EXPECT_EQ(thread.Id(), 0u);
  std::atomic<bool> ran{false};
  ASSERT_TRUE(thread.Start([&] { ran = true; }));
  EXPECT_TRUE(thread.Joinable());
  thread.Join();
  EXPECT_FALSE(thread.Joinable());
  EXPECT_TRUE(ran);
}

TEST(ThreadTest, IdIsTheThreadsOwnCurrentThreadId) {
  Thread thread;
  std::atomic<uint32_t> seenInside{0};
  ASSERT_TRUE(thread.Start([&] { seenInside = tv::CurrentThreadId(); }));
  // Read straight after Start, so the id must be in place by the time Start returns, whether or
  // not the body has run yet.
  const uint32_t id = thread.Id();
  thread.Join();
  EXPECT_NE(id, 0u);
  EXPECT_EQ(seenInside, id);
  EXPECT_NE(tv::CurrentThreadId(), id);
  EXPECT_EQ(tv::CurrentThreadId(), tv::CurrentThreadId());
  EXPECT_NE(tv::CurrentThreadId(), 0u);
}

TEST(ThreadTest, IdsAreDistinct) {
  std::set<uint32_t> ids{tv::CurrentThreadId()};
  for (int i = 0; i < 8; ++i) {
    Thread thread;
    ASSERT_TRUE(thread.Start([] {}));
    ids.insert(thread.Id());
  }
  // A plain std::thread gets an id too. The total is this thread, eight wrappers and this one: 10
  // distinct ids.
  std::atomic<uint32_t> plain{0};
  std::thread([&] { plain = tv::CurrentThreadId(); }).join();
  ids.insert(plain);
  EXPECT_EQ(ids.size(), 10u);
  EXPECT_EQ(ids.count(0u), 0u);
}

TEST(ThreadTest, SecondStartWhileRunningFailsAndRestartAfterJoinWorks) {
  Thread thread;
  std::atomic<bool> release{false};
  // The body spins until released, so the thread is certain to be running when the second Start is
  // tried.
  ASSERT_TRUE(thread.Start([&] {
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }));
  const uint32_t firstId = thread.Id();
  EXPECT_FALSE(thread.Start([] {}));
  EXPECT_EQ(thread.Id(), firstId);
  release = true;
  thread.Join();
  std::atomic<bool> ranAgain{false};
  ASSERT_TRUE(thread.Start([&] { ranAgain = true; }));
  EXPECT_NE(thread.Id(), firstId);
  thread.Join();
  EXPECT_TRUE(ranAgain);
}

TEST(ThreadTest, EmptyBodyIsRefused) {
  Thread thread;
  EXPECT_FALSE(thread.Start(nullptr));
  EXPECT_FALSE(thread.Joinable());
}

TEST(ThreadTest, DestructorJoinsARunningThread) {
  std::atomic<bool> finished{false};
  {
    Thread thread;
    // The delay outlasts the scope, so finished can be true afterwards only if the destructor
    // waited.
    ASSERT_TRUE(thread.Start([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
      finished = true;
    }));
  }
  EXPECT_TRUE(finished);
}

// Whether the host lets us raise the priority depends on privilege; either way the body runs and
// the thread never ends up with a lower priority than its creator.
TEST(ThreadTest, HighestPriorityRunsAndNeverLowersThePriority) {
  const int creatorNice = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
  // Lies outside the range of nice values, so the comparison fails if the body never ran. A lower
  // nice value means a higher priority, hence "less or equal".
  std::atomic<int> threadNice{1000};
  Thread thread;
  ASSERT_TRUE(
      thread.Start([&] { threadNice = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())); },
                   ThreadPriority::kHighest));
  thread.Join();
  EXPECT_LE(threadNice, creatorNice);
}

}  // namespace
