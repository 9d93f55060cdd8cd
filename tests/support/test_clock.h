#pragma once
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

#include "platform/camsim/camsim_control.h"

namespace tavro::test {

// A test's hand on the process clock (through the simulator's control interface, which every
// test may use), for the test's lifetime: it moves the clock forward so
// that time-outs of seconds pass in milliseconds. The clock keeps running with the system's
// meanwhile, so a wait nobody moves the clock for still ends at its own pace and cannot hang a
// test. Only one may be installed at a time; on exit the control is given back, and the time
// it moved stays, because the clock never goes back.
class TestClock {
 public:
  TestClock() {
    EXPECT_FALSE(Installed()) << "a second TestClock while one is installed";
    Installed() = true;
  }
  // Also moves the clock forward until the tick count reads startTick, e.g. just before the
  // 32-bit wrap.
  explicit TestClock(uint32_t startTick) : TestClock() {
    Advance(std::chrono::milliseconds(startTick - Ticks()));
  }
  ~TestClock() { Installed() = false; }
  TestClock(const TestClock&) = delete;
  TestClock& operator=(const TestClock&) = delete;

  // Moves the clock forward at once; waits whose deadline it passes end.
  void Advance(std::chrono::milliseconds by) { tv::camsim::AdvanceClock(by); }
  // The tick count, milliseconds wrapping at 32 bits.
  uint32_t Ticks() const { return tv::camsim::ClockTicks(); }

  // Runs body and, from another thread, moves the clock forward by `step` after every
  // millisecond of real time until body returns: whatever body waits for on the clock arrives
  // about `step` times sooner, however late body's waits begin. Returns what body returns.
  template <class Body>
  auto WhileAdvancing(std::chrono::milliseconds step, Body body) {
    std::atomic<bool> done{false};
    std::thread stepper([&] {
      while (!done) {
        Advance(step);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
    struct Stop {
      std::atomic<bool>& done;
      std::thread& stepper;
      ~Stop() {
        done = true;
        stepper.join();
      }
    } stop{done, stepper};
    return body();
  }

 private:
  static bool& Installed() {
    static bool installed = false;
    return installed;
  }
};

}  // namespace tavro::test
