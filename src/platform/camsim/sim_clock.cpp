/*
 * Passes the simulator's clock calls to the process clock; zero or negative advances do nothing.
 */
#include "platform/camsim/camsim_control.h"
#include "platform/clock/clock.h"
#include "platform/clock/clock_control.h"

namespace tv::camsim {

void AdvanceClock(std::chrono::milliseconds by) { AdvanceProcessClock(by); }

uint32_t ClockTicks() { return GetTickCount(); }

}  // namespace tv::camsim
