#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "platform/clock/clock.h"
#include "platform/sync/event.h"
#include "support/test_clock.h"

namespace {

using namespace std::chrono_literals;
using tavro::test::TestClock;

// A wait that must end "at once" may take this much real time here, generous for loaded and
// sanitised runs; the waits it stands for last a minute of clock time or more.
constexpr auto kPromptly = 1000ms;

struct Timed {
  uint32_t clockMs;                          // on the process clock
  std::chrono::steady_clock::duration real;  // on the system's clock
};

template <class Body>
Timed Time(Body body) {
  const uint32_t startTick = tv::GetTickCount();
  const auto startReal = std::chrono::steady_clock::now();
  body();
  return {tv::GetTickCount() - startTick, std::chrono::steady_clock::now() - startReal};
}

// Sleeps and timed event waits take their time from the process clock: a minute passes in
// milliseconds when the clock is moved on, and never before the minute is over on the clock.
TEST(ProcessClock, SleepsAndTimedWaitsEndWhenTheClockHasMovedOnFarEnough) {
  TestClock clock;
  tv::Event event(false, false);
  bool signalled = true;
  const Timed sleep = Time([&] { clock.WhileAdvancing(500ms, [] { tv::Sleep(60000); }); });
  const Timed wait =
      Time([&] { signalled = clock.WhileAdvancing(500ms, [&] { return event.Wait(60000); }); });
  for (const Timed& timed : {sleep, wait}) {
    EXPECT_GE(timed.clockMs, 60000u);
    EXPECT_LT(timed.real, kPromptly);
  }
  EXPECT_FALSE(signalled);
}

TEST(ProcessClock, AWaitWhoseDeadlineIsNotReachedGoesOnUntilItsEventIsSet) {
  TestClock clock;
  tv::Event event(false, false);
  auto waiting = std::async(std::launch::async, [&] { return event.Wait(600000); });
  for (int i = 0; i < 5; ++i) {
    clock.Advance(60000ms);
    EXPECT_EQ(waiting.wait_for(5ms), std::future_status::timeout);
  }
  event.Set();
  ASSERT_EQ(waiting.wait_for(kPromptly), std::future_status::ready);
  EXPECT_TRUE(waiting.get());
}

// The tick counts are the low 32 bits of the clock's milliseconds: across the wrap a difference
// of unsigned ticks still gives the time between them, and waits across it end as usual.
TEST(ProcessClock, TickCountsWrapAt32BitsAndWaitsGoOnAcrossTheWrap) {
  TestClock clock(0xFFFFFF00u);
  const uint32_t start = tv::GetTickCount();
  EXPECT_GE(start, 0xFFFFFF00u);
  tv::Event event(true, false);
  const Timed wait = Time([&] { clock.WhileAdvancing(100ms, [&] { return event.Wait(1000); }); });
  const uint32_t end = tv::TimeGetTime();
  EXPECT_LT(end, start) << "wrapped";
  EXPECT_GE(end - start, 1000u);
  EXPECT_GE(wait.clockMs, 1000u);
  EXPECT_LT(wait.real, kPromptly);
}

TEST(ProcessClock, NeverGoesBack) {
  TestClock clock;
  const tv::ProcessClock::time_point before = tv::ProcessClock::now();
  clock.Advance(-5000ms);
  clock.Advance(0ms);
  const tv::ProcessClock::time_point after = tv::ProcessClock::now();
  EXPECT_GE(after, before);
  EXPECT_LT(after - before, 5000ms);
  clock.Advance(5000ms);
  EXPECT_GE(tv::ProcessClock::now() - after, 5000ms);
}

}  // namespace
