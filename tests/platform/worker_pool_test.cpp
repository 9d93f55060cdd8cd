/*
 * Drives a worker pool through its public calls: parts are handed to Run from one thread, from
 * several at once and from inside a running part. The lambdas record what happened in counters or
 * a set declared outside them, and the checks read these after Run has returned, so each test
 * relies on Run not returning before its parts are done. The last tests cover the thread count
 * taken from an environment variable and the process-wide pool after a fork.
 */
#include "platform/thread/worker_pool.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "scoped_env.h"

namespace {

using tv::WorkerPool;

// Runs parts parts on pool and returns how often each one ran.
std::vector<int> RunCounts(WorkerPool& pool, int32_t parts) {
  // Sized once and never grown, because atomics can be neither copied nor moved. The counts are
  // therefore copied into plain integers for the comparison.
  std::vector<std::atomic<int>> counts(static_cast<size_t>(parts));
  pool.Run(parts, [&](int32_t i) { counts[static_cast<size_t>(i)].fetch_add(1); });
  std::vector<int> result;
  for (const auto& count : counts) result.push_back(count.load());
  return result;
}

TEST(WorkerPoolTest, RunsEveryPartExactlyOnceForAnyThreadAndPartCount) {
  for (const int32_t threads : {1, 2, 4, 7}) {
    WorkerPool pool(threads);
    EXPECT_EQ(pool.Threads(), threads);
    for (const int32_t parts : {0, 1, 2, 3, 7, 8, 33}) {
      // Several runs in a row on the same workers: every generation reaches every worker.
      for (int round = 0; round < 3; ++round) {
        // For zero parts both vectors are empty, so Run must return without calling the function.
        EXPECT_EQ(RunCounts(pool, parts), std::vector<int>(static_cast<size_t>(parts), 1))
            << threads << " threads, " << parts << " parts";
      }
    }
  }
}

TEST(WorkerPoolTest, SpreadsPartsOverSeveralThreads) {
  WorkerPool pool(4);
  // Each part waits until all four have started, which only several threads can bring about.
  std::atomic<int> started{0};
  std::mutex lock;
  std::set<std::thread::id> threads;
  pool.Run(4, [&](int32_t) {
    {
      std::lock_guard<std::mutex> guard(lock);
      threads.insert(std::this_thread::get_id());
    }
    // A thread in this loop cannot take another part, so four started parts mean four different
    // threads. If fewer threads served the run, the loop would never end and the test would hang
    // rather than fail.
    started.fetch_add(1);
    while (started.load() < 4) std::this_thread::yield();
  });
  EXPECT_EQ(threads.size(), 4u);
}

TEST(WorkerPoolTest, ARunFromInsideAPartRunsOnThatThread) {
  WorkerPool pool(3);
  std::atomic<int> inner{0};
  std::atomic<bool> sameThread{true};
  pool.Run(3, [&](int32_t) {
    const std::thread::id self = std::this_thread::get_id();
    // Each of the 3 outer parts starts 5 inner ones, which gives the 15 expected below. Handing
    // the inner parts to workers could wait forever, as those may all be busy with outer parts.
    pool.Run(5, [&](int32_t) {
      inner.fetch_add(1);
      if (std::this_thread::get_id() != self) sameThread = false;
    });
  });
  EXPECT_EQ(inner.load(), 15);
  EXPECT_TRUE(sameThread.load());
}

TEST(WorkerPoolTest, RunsFromSeveralThreadsAtOnceAllComplete) {
  WorkerPool pool(4);
  std::vector<std::thread> callers;
  std::atomic<int> total{0};
  for (int c = 0; c < 4; ++c) {
    callers.emplace_back([&] {
      for (int round = 0; round < 50; ++round) pool.Run(6, [&](int32_t) { total.fetch_add(1); });
    });
  }
  for (std::thread& caller : callers) caller.join();
  // 4 callers with 50 rounds of 6 parts make 1200. A run lost or mixed up between callers would
  // change the sum.
  EXPECT_EQ(total.load(), 4 * 50 * 6);
}

TEST(WorkerPoolTest, ThreadsFromEnvironment) {
  const auto hardware = static_cast<int32_t>(std::thread::hardware_concurrency());
  // hardware_concurrency may return 0 when the count is unknown; the lower bound turns that into
  // one thread.
  const int32_t byDefault = std::clamp(hardware, 1, WorkerPool::kDefaultMaxThreads);
  struct Case {
    const char* value;
    int32_t expected;
  };
  // Too large a number is cut to the maximum, whereas zero, a negative number or text gives the
  // default. "4x" is not read as 4: the whole value must be a number.
  const Case cases[] = {
      {"1", 1},         {"3", 3},          {"64", 64},         {"1000", WorkerPool::kMaxThreads},
      {"0", byDefault}, {"-2", byDefault}, {"two", byDefault}, {"4x", byDefault},
      {"", byDefault},
  };
  for (const Case& c : cases) {
    tavro::test::ScopedEnv env("TAVRO_THREADS", std::string(c.value));
    EXPECT_EQ(WorkerPool::ThreadsFromEnvironment(), c.expected) << "TAVRO_THREADS=" << c.value;
  }
  tavro::test::ScopedEnv unset("TAVRO_THREADS", std::nullopt);
  EXPECT_EQ(WorkerPool::ThreadsFromEnvironment(), byDefault);
}

TEST(WorkerPoolTest, AForkedChildRunsOnAPoolOfItsOwn) {
  WorkerPool& parent = WorkerPool::Process();
  // The parent's workers are running before the fork; none of them exists in the child.
  EXPECT_EQ(RunCounts(parent, 16), std::vector<int>(16, 1));
  // The child's checks travel back as its return value, 0 only when all 16 parts ran, and the
  // parent does the asserting.
  const int status = tavro::test::RunInChild([] {
    alarm(60);  // a child waiting for workers that are not there ends instead of hanging
    WorkerPool& own = WorkerPool::Process();
    std::atomic<int> ran{0};
    own.Run(16, [&](int32_t) { ran.fetch_add(1); });
    return ran.load() == 16 ? 0 : 1;
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
