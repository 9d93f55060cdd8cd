#pragma once
#include <cstdint>

namespace tv {

constexpr int kInfinite = -1;

// A signalling event. A manual-reset event stays set until Reset; an auto-reset event releases
// exactly one waiter and clears itself.
class Event {
 public:
  Event(bool manualReset, bool initiallySet);
  ~Event();
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  void Set();
  void Reset();
  bool IsManualReset() const;

  // true when the event was set within timeoutMs (kInfinite or any negative value: no limit).
  // Time-outs run on the process clock (platform/clock/clock.h); a Set ends any wait at once.
  bool Wait(int timeoutMs);

  // Waits until any of the events is set; returns the index of the one taken (lowest index when
  // several are set), or -1 after timeoutMs.
  static int WaitAny(Event* const* events, int count, int timeoutMs);

 private:
  struct State;
  State* state_;
};

}  // namespace tv
