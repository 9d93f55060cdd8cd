#include "platform/sync/event.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "platform/clock/clock.h"

namespace tv {
namespace {

// One waiting thread. Every event it waits on holds a pointer to it while it waits, so that a Set
// on any of them wakes it; the flag makes a Set between its check and its sleep count.
struct Waiter {
  std::mutex mutex;
  std::condition_variable wake;
  bool signalled = false;
};

}  // namespace

struct Event::State {
  State(bool manual, bool set) : manualReset(manual), isSet(set) {}

  const bool manualReset;
  std::mutex mutex;
  bool isSet;
  std::vector<Waiter*> waiters;

  // Takes the signal when it is there; an auto-reset event gives it to this one caller only.
  bool TryTake() {
    std::lock_guard lock(mutex);
    if (!isSet) return false;
    if (!manualReset) isSet = false;
    return true;
  }
  void Add(Waiter* waiter) {
    std::lock_guard lock(mutex);
    waiters.push_back(waiter);
  }
  void Remove(Waiter* waiter) {
    std::lock_guard lock(mutex);
    waiters.erase(std::find(waiters.begin(), waiters.end(), waiter));
  }
};

Event::Event(bool manualReset, bool initiallySet) : state_(new State(manualReset, initiallySet)) {}

Event::~Event() { delete state_; }

void Event::Set() {
  std::lock_guard lock(state_->mutex);
  state_->isSet = true;
  // Every waiter is woken, also for an auto-reset event: the one that takes the signal is decided
  // in TryTake, and a woken waiter that finds it gone sleeps again. Waking only one could pick a
  // waiter that is just leaving (timed out, or taken by another event) and lose the signal.
  for (Waiter* waiter : state_->waiters) {
    {
      std::lock_guard waiterLock(waiter->mutex);
      waiter->signalled = true;
    }
    waiter->wake.notify_one();
  }
}

void Event::Reset() {
  std::lock_guard lock(state_->mutex);
  state_->isSet = false;
}

bool Event::IsManualReset() const { return state_->manualReset; }

bool Event::Wait(int timeoutMs) {
  Event* self = this;
  return WaitAny(&self, 1, timeoutMs) == 0;
}

int Event::WaitAny(Event* const* events, int count, int timeoutMs) {
  if (events == nullptr || count <= 0) return -1;
  const bool limited = timeoutMs >= 0;
  const ProcessClock::time_point deadline =
      ProcessClock::now() + std::chrono::milliseconds(limited ? timeoutMs : 0);

  Waiter waiter;
  // A move of the process clock (tests) wakes the waiter to look at its deadline again.
  const ClockWatch watch(waiter.mutex, waiter.wake);
  for (int i = 0; i < count; ++i) events[i]->state_->Add(&waiter);

  int taken = -1;
  for (;;) {
    {
      std::lock_guard lock(waiter.mutex);
      waiter.signalled = false;
    }
    for (int i = 0; i < count && taken < 0; ++i) {
      if (events[i]->state_->TryTake()) taken = i;
    }
    if (taken >= 0) break;

    std::unique_lock lock(waiter.mutex);
    bool timedOut = false;
    while (!waiter.signalled && !timedOut) {
      if (!limited) {
        waiter.wake.wait(lock);
      } else {
        timedOut = !WaitUntil(waiter.wake, lock, deadline);
      }
    }
    if (!waiter.signalled) break;
  }

  for (int i = 0; i < count; ++i) events[i]->state_->Remove(&waiter);
  return taken;
}

}  // namespace tv
