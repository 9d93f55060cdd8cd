#include "imaging/row_bands.h"

#include <atomic>

namespace imaging {
namespace {

// Read by every banded kernel; written only by tests between frames.
std::atomic<tv::WorkerPool*> g_replacement{nullptr};

}  // namespace

tv::WorkerPool& FrameWorkers() {
  tv::WorkerPool* const replacement = g_replacement.load(std::memory_order_acquire);
  return replacement != nullptr ? *replacement : tv::WorkerPool::Process();
}

void SetFrameWorkers(tv::WorkerPool* pool) { g_replacement.store(pool, std::memory_order_release); }

}  // namespace imaging
