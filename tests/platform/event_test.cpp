#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/sync/event.h"

namespace {

using tv::Event;
using tv::kInfinite;

// Generous bound for waits that must succeed: only a lost wake-up runs into it.
constexpr int kLongWaitMs = 20000;

struct ResetCase {
  bool manualReset;
  bool secondWaitSucceeds;
};

class EventResetTest : public testing::TestWithParam<ResetCase> {};

TEST_P(EventResetTest, SetSignalStaysOnlyForManualReset) {
  Event event(GetParam().manualReset, false);
  EXPECT_EQ(event.IsManualReset(), GetParam().manualReset);
  EXPECT_FALSE(event.Wait(0));
  event.Set();
  EXPECT_TRUE(event.Wait(0));
  EXPECT_EQ(event.Wait(0), GetParam().secondWaitSucceeds);
  event.Reset();
  EXPECT_FALSE(event.Wait(0));
}

TEST_P(EventResetTest, InitiallySetEventIsSignalled) {
  Event event(GetParam().manualReset, true);
  EXPECT_TRUE(event.Wait(0));
  EXPECT_EQ(event.Wait(0), GetParam().secondWaitSucceeds);
}

INSTANTIATE_TEST_SUITE_P(Kinds, EventResetTest,
                         testing::Values(ResetCase{true, true}, ResetCase{false, false}),
                         [](const auto& info) {
                           return info.param.manualReset ? "Manual" : "Auto";
                         });

TEST(EventTest, WaitTimesOutWhenNotSet) {
  Event event(false, false);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(event.Wait(60));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(60));
}

// Also a wait of 2,000,000,000 ms, such as a stop event waited on for a huge wait time between
// frames: it ends as soon as the event is set.
TEST(EventTest, InfiniteOrHugeWaitEndsWhenAnotherThreadSets) {
  for (int timeout : {kInfinite, -5, 2000000000}) {
    Event event(false, false);
    std::atomic<bool> woke{false};
    std::thread waiter([&] { woke = event.Wait(timeout); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    event.Set();
    waiter.join();
    EXPECT_TRUE(woke) << "timeout " << timeout;
    EXPECT_FALSE(event.Wait(0)) << "the waiter took the signal";
  }
}

TEST(EventTest, ManualResetSetReleasesEveryWaiter) {
  Event event(true, false);
  std::atomic<int> released{0};
  std::vector<std::thread> waiters;
  for (int i = 0; i < 4; ++i)
    waiters.emplace_back([&] { released += event.Wait(kLongWaitMs) ? 1 : 0; });
  event.Set();
  for (auto& waiter : waiters) waiter.join();
  EXPECT_EQ(released, 4);
}

TEST(EventTest, WaitAnyTakesTheSetEventAndConsumesAutoReset) {
  Event first(false, false);
  Event second(false, false);
  Event* events[] = {&first, &second};
  second.Set();
  EXPECT_EQ(Event::WaitAny(events, 2, 0), 1);
  EXPECT_EQ(Event::WaitAny(events, 2, 0), -1);
}

TEST(EventTest, WaitAnyPrefersTheLowestSetIndexAndLeavesTheOthers) {
  Event autoEvent(false, false);
  Event manualEvent(true, false);
  Event* events[] = {&manualEvent, &autoEvent};
  autoEvent.Set();
  manualEvent.Set();
  EXPECT_EQ(Event::WaitAny(events, 2, 0), 0);
  EXPECT_EQ(Event::WaitAny(events, 2, 0), 0) << "manual reset stays set";
  manualEvent.Reset();
  EXPECT_EQ(Event::WaitAny(events, 2, 0), 1) << "the auto-reset event was not consumed";
  EXPECT_EQ(Event::WaitAny(events, 2, 0), -1);
}

TEST(EventTest, WaitAnyTimesOutAndRejectsAnEmptyList) {
  Event event(false, false);
  Event* events[] = {&event};
  EXPECT_EQ(Event::WaitAny(events, 1, 30), -1);
  EXPECT_EQ(Event::WaitAny(events, 0, 0), -1);
  EXPECT_EQ(Event::WaitAny(nullptr, 1, 0), -1);
}

TEST(EventTest, WaitAnyWakesForAnEventSetWhileItSleeps) {
  Event frame(false, false);
  Event end(true, false);
  Event* events[] = {&frame, &end};
  std::atomic<int> taken{-2};
  std::thread waiter([&] { taken = Event::WaitAny(events, 2, kInfinite); });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  end.Set();
  waiter.join();
  EXPECT_EQ(taken, 1);
}

// Two threads hand a token back and forth through two auto-reset events; a lost wake-up stalls
// the exchange and shows as a failed wait.
TEST(EventTest, PingPongLosesNoWakeUp) {
  constexpr int kRounds = 5000;
  Event ping(false, false);
  Event pong(false, false);
  std::atomic<int> failures{0};
  std::thread partner([&] {
    for (int i = 0; i < kRounds; ++i) {
      if (!ping.Wait(kLongWaitMs)) ++failures;
      pong.Set();
    }
  });
  for (int i = 0; i < kRounds; ++i) {
    ping.Set();
    if (!pong.Wait(kLongWaitMs)) ++failures;
  }
  partner.join();
  EXPECT_EQ(failures, 0);
}

// Many consumers wait on two auto-reset events at once; every Set must release exactly one of
// them, so the takes per event equal the sets per event.
TEST(EventTest, EachAutoResetSetReleasesExactlyOneOfManyWaiters) {
  constexpr int kConsumers = 6;
  constexpr int kSets = 2000;
  Event a(false, false);
  Event b(false, false);
  Event quit(true, false);
  Event* events[] = {&a, &b, &quit};
  std::atomic<int> taken[2] = {0, 0};
  std::vector<std::thread> consumers;
  for (int c = 0; c < kConsumers; ++c) {
    consumers.emplace_back([&] {
      for (;;) {
        const int index = Event::WaitAny(events, 3, kLongWaitMs);
        if (index < 0 || index == 2) return;
        ++taken[index];
      }
    });
  }
  int sets[2] = {0, 0};
  bool stalled = false;
  for (int i = 0; i < kSets && !stalled; ++i) {
    const int which = (i * 7) % 3 == 0 ? 1 : 0;
    (which == 0 ? a : b).Set();
    ++sets[which];
    // Wait until the signal is taken before the next Set, so no two Sets merge into one.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLongWaitMs);
    while (taken[0] + taken[1] < i + 1 && !stalled) {
      std::this_thread::yield();
      stalled = std::chrono::steady_clock::now() > deadline;
    }
  }
  quit.Set();
  for (auto& consumer : consumers) consumer.join();
  EXPECT_FALSE(stalled);
  EXPECT_EQ(taken[0], sets[0]);
  EXPECT_EQ(taken[1], sets[1]);
}

}  // namespace
