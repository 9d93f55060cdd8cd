#pragma once
#include <chrono>

// Moving the process clock by hand, for tests (tests/support/test_clock.h wraps it).
namespace tv {

// Moves the process clock forward by `by` at once (nothing for zero or less) and wakes every
// watched wait: waits and sleeps whose deadline it passes end as if the time had gone by, tick
// counts jump by as much. Every thread of the process sees the move; the clock keeps running
// with the system's clock from the new time and never goes back.
void AdvanceProcessClock(std::chrono::nanoseconds by);

}  // namespace tv
