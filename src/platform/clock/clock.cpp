#include "platform/clock/clock.h"

#include <algorithm>
#include <atomic>

#include "platform/clock/clock_control.h"

namespace tv {
namespace {

using namespace std::chrono_literals;

// How far the process clock has been moved forward by hand.
std::atomic<ProcessClock::rep> g_movedBy{0};

// The list of watches. Lock order: g_watchLock, then a watch's own mutex (NotifyAll); a thread
// holding a watch's mutex never takes g_watchLock. Both are constant-initialised, so watches of
// static objects may come and go at any time of the process's life.
constinit std::mutex g_watchLock;
constinit ClockWatch* g_firstWatch = nullptr;

// The longest single wait handed to the system: a far-off deadline (time_point::max) must not
// overflow the system clock's arithmetic; a waiter woken after it just waits again.
constexpr ProcessClock::duration kLongestSystemWait = 24h;

}  // namespace

ProcessClock::time_point ProcessClock::now() noexcept {
  return time_point(std::chrono::steady_clock::now().time_since_epoch() +
                    duration(g_movedBy.load()));
}

uint32_t GetTickCount() {
  const auto now = ProcessClock::now().time_since_epoch();
  return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

uint32_t TimeGetTime() { return GetTickCount(); }

void Sleep(uint32_t milliseconds) {
  std::mutex mutex;
  std::condition_variable wake;
  const ClockWatch watch(mutex, wake);
  const ProcessClock::time_point deadline =
      ProcessClock::now() + std::chrono::milliseconds(milliseconds);
  std::unique_lock lock(mutex);
  while (WaitUntil(wake, lock, deadline)) {
  }
}

bool WaitUntil(std::condition_variable& wake, std::unique_lock<std::mutex>& lock,
               ProcessClock::time_point deadline) {
  const ProcessClock::duration left = deadline - ProcessClock::now();
  if (left <= ProcessClock::duration::zero()) return false;
  wake.wait_for(lock, std::min(left, kLongestSystemWait));
  return ProcessClock::now() < deadline;
}

ClockWatch::ClockWatch(std::mutex& mutex, std::condition_variable& wake)
    : mutex_(mutex), wake_(wake) {
  std::lock_guard list(g_watchLock);
  next_ = g_firstWatch;
  if (next_ != nullptr) next_->previous_ = this;
  g_firstWatch = this;
}

ClockWatch::~ClockWatch() {
  std::lock_guard list(g_watchLock);
  if (previous_ != nullptr) {
    previous_->next_ = next_;
  } else {
    g_firstWatch = next_;
  }
  if (next_ != nullptr) next_->previous_ = previous_;
}

void ClockWatch::NotifyAll() {
  std::lock_guard list(g_watchLock);
  for (ClockWatch* watch = g_firstWatch; watch != nullptr; watch = watch->next_) {
    // Under the waiter's mutex: it is either before its look at the clock, and sees the new
    // time, or inside its wait, and is woken.
    std::lock_guard waiter(watch->mutex_);
    watch->wake_.notify_all();
  }
}

void AdvanceProcessClock(std::chrono::nanoseconds by) {
  if (by <= std::chrono::nanoseconds::zero()) return;
  g_movedBy += by.count();
  ClockWatch::NotifyAll();
}

}  // namespace tv
