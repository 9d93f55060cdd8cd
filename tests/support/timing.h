#pragma once
#include <chrono>

namespace tavro::test {

// A bound on real time that a test asserts (how long a stop takes), stretched under the
// sanitizers, which slow every thread down several times over. The faults such bounds catch (a
// stop that sits out a six-second wait, or a wait time of weeks) stay far outside either bound.
constexpr std::chrono::milliseconds RealTimeBound(std::chrono::milliseconds plain) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  return plain * 10;
#else
  return plain;
#endif
}

}  // namespace tavro::test
