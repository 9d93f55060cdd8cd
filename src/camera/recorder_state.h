#pragma once
#include <atomic>
#include <cstdint>

// What the recorder thread shares with the acquisition worker: the recording clock (milliseconds
// of the multimedia timer) and the flag the preview loop raises for every processed frame. The AVI
// writer joins this record, ahead of the clock, with recording.
struct RECORDERSTATE {
  uint32_t dwStartTime = 0;
  uint32_t dwEndTime = 0;
  std::atomic<int32_t> bNewFrame{0};
};
