#pragma once
#include <chrono>
#include <optional>

#include "platform/camsim/firmware.h"

namespace tv::camsim {

// The external trigger input. It latches one trigger until a frame read takes it; triggers come
// from Fire or, with a period, at origin + k * period. Not thread-safe: the camera serialises it.
class TriggerSource {
 public:
  TriggerSource(std::chrono::milliseconds period, SimClock::time_point origin)
      : period_(period), origin_(origin) {}

  // Trigger mode switched on: triggers that came before are forgotten.
  void Arm(SimClock::time_point now);
  void Fire(SimClock::time_point now);
  // The time of the trigger that has arrived by now, if any; the latch is empty afterwards.
  std::optional<SimClock::time_point> Take(SimClock::time_point now);
  // When the next periodic trigger arrives (time_point::max() without a period).
  SimClock::time_point NextPeriodic(SimClock::time_point now) const;

 private:
  long long PeriodsUntil(SimClock::time_point now) const;
  void Poll(SimClock::time_point now);

  std::chrono::milliseconds period_;
  SimClock::time_point origin_;
  long long periodsSeen_ = 0;
  std::optional<SimClock::time_point> latched_;
};

}  // namespace tv::camsim
