#pragma once
#include <algorithm>
#include <cstdint>

#include "platform/thread/worker_pool.h"

// Frame kernels whose rows are independent of each other split a frame into bands of whole rows
// and run the bands on the frame workers at the same time. Every row is computed as on one thread,
// so the output is the same for any number of threads.
namespace imaging {

// The pool the frame kernels use: the process's pool, unless a test has put another in place.
tv::WorkerPool& FrameWorkers();
// Puts pool in place of the process's (null: the process's again); for tests that compare thread
// counts, called while no frame is being processed.
void SetFrameWorkers(tv::WorkerPool* pool);

// A band must carry at least this much work (bytes written) to be worth a thread: below it the
// hand-over to a worker costs about as much as the band saves.
inline constexpr int64_t kMinBandBytes = 96 * 1024;
// Bands per thread: a frame goes in more bands than threads, so that the threads that start at
// once take over the bands of one that the system schedules late.
inline constexpr int32_t kBandsPerThread = 4;

// Runs band(first, end) over rows 0 .. rows - 1 in consecutive bands [first, end) that together
// cover every row once, each band on some frame worker (or the caller). bytesPerRow is the work of
// one row, which decides how many bands pay. band must be safe to run on several threads at once
// for disjoint bands.
template <typename Band>
void ForEachRowBand(int32_t rows, int64_t bytesPerRow, const Band& band) {
  if (rows <= 0) return;
  tv::WorkerPool& workers = FrameWorkers();
  const int64_t worthy =
      std::max<int64_t>(1, rows * std::max<int64_t>(bytesPerRow, 1) / kMinBandBytes);
  const auto bands = static_cast<int32_t>(
      std::min<int64_t>({worthy, int64_t{workers.Threads()} * kBandsPerThread, rows}));
  if (bands == 1) {
    band(0, rows);
    return;
  }
  workers.Run(bands, [&](int32_t i) {
    const auto first = static_cast<int32_t>(int64_t{rows} * i / bands);
    const auto end = static_cast<int32_t>(int64_t{rows} * (i + 1) / bands);
    band(first, end);
  });
}

}  // namespace imaging
