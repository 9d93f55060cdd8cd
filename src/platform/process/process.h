#pragma once
#include <cstdint>

namespace tv {

uint64_t CurrentProcessId();
// true while a process with that id exists.
bool IsProcessAlive(uint64_t processId);

}  // namespace tv
