/*
 * Works out periodic triggers from the clock when asked, without a timer. Take polls for elapsed
 * periods and empties the latch; Arm discards what came before.
 */
#include "platform/camsim/trigger_source.h"

namespace tv::camsim {

long long TriggerSource::PeriodsUntil(SimClock::time_point now) const {
  return now < origin_ ? 0 : (now - origin_) / period_;
}

void TriggerSource::Poll(SimClock::time_point now) {
  if (period_.count() <= 0) return;
  const long long periods = PeriodsUntil(now);
  if (periods > periodsSeen_) {
    periodsSeen_ = periods;
    // Missed periods collapse into the newest: first polled at origin + 350 ms with a 100 ms
    // period, it latches origin + 300 ms. A trigger already waiting is kept.
    if (!latched_) latched_ = origin_ + periods * period_;
  }
}

void TriggerSource::Arm(SimClock::time_point now) {
  if (period_.count() > 0) periodsSeen_ = PeriodsUntil(now);
  latched_.reset();
}

void TriggerSource::Fire(SimClock::time_point now) {
  if (!latched_) latched_ = now;
}

std::optional<SimClock::time_point> TriggerSource::Take(SimClock::time_point now) {
  Poll(now);
  auto trigger = latched_;
  latched_.reset();
  return trigger;
}

SimClock::time_point TriggerSource::NextPeriodic(SimClock::time_point now) const {
  if (period_.count() <= 0) return SimClock::time_point::max();
  return origin_ + (PeriodsUntil(now) + 1) * period_;
}

}  // namespace tv::camsim
