#pragma once
#include <cstdint>

namespace tv {

// Milliseconds of a monotonic clock, wrapping at 32 bits like the system tick count.
uint32_t GetTickCount();
// The multimedia timer: the same clock, millisecond resolution.
uint32_t TimeGetTime();
void Sleep(uint32_t milliseconds);

}  // namespace tv
