#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace tv {

// The process's time: every tick count, sleep and timed wait of the library and of the
// simulated camera reads this one clock. It runs with the system's monotonic clock; a test may
// move it forward at once (clock_control.h), so that a long time-out passes in an instant while
// everything else keeps its pace. It never goes back.
struct ProcessClock {
  using duration = std::chrono::nanoseconds;
  using rep = duration::rep;
  using period = duration::period;
  using time_point = std::chrono::time_point<ProcessClock>;
  static constexpr bool is_steady = true;
  static time_point now() noexcept;
};

// Milliseconds of the process clock, wrapping at 32 bits like the system tick count.
uint32_t GetTickCount();
// The multimedia timer: the same clock, millisecond resolution.
uint32_t TimeGetTime();
// Returns once the process clock has moved on by `milliseconds`.
void Sleep(uint32_t milliseconds);

// While it lives, a move of the process clock notifies `wake` with `mutex` held, so that a
// WaitUntil on the pair looks at the new time. The mutex must not be held while a watch is
// made or destroyed: moving the clock takes the watch list's lock first and then `mutex`.
class ClockWatch {
 public:
  ClockWatch(std::mutex& mutex, std::condition_variable& wake);
  ~ClockWatch();
  ClockWatch(const ClockWatch&) = delete;
  ClockWatch& operator=(const ClockWatch&) = delete;

  // Notifies every watched pair: the clock has moved.
  static void NotifyAll();

 private:
  std::mutex& mutex_;
  std::condition_variable& wake_;
  // The process's watches form one list, changed and walked under its lock (clock.cpp).
  ClockWatch* previous_ = nullptr;
  ClockWatch* next_ = nullptr;
};

// Waits on `wake`, with the caller holding `lock`, until it is notified or the process clock
// reaches `deadline`. false once the deadline has been reached; true after a notification (or a
// spurious wake-up), when the caller checks its condition and waits again. Without a ClockWatch
// on the pair, a move of the clock is seen only at the next wake-up.
bool WaitUntil(std::condition_variable& wake, std::unique_lock<std::mutex>& lock,
               ProcessClock::time_point deadline);

}  // namespace tv
