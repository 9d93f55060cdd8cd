/*
 * Keeps one process-wide choice of vector path that kernels can read cheaply. The first access
 * fills it from the environment and the processor, and a later selection replaces it after the
 * same processor check.
 */
#include "imaging/simd_path.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace imaging {
namespace {

SimdPath PathOfProcess() {
  // Only the exact text "none" has an effect; any other value leaves the decision to the
  // processor.
  const char* wanted = std::getenv("TAVRO_SIMD");
  if (wanted != nullptr && std::strcmp(wanted, "none") == 0) return SimdPath::kPlain;
  return ProcessorRuns(SimdPath::kAvx2) ? SimdPath::kAvx2 : SimdPath::kPlain;
}

// Read by every dispatching kernel; written once on first use and by tests between frames.
std::atomic<SimdPath>& Active() {
  // A function-local static is initialised once even when several threads arrive together.
  static std::atomic<SimdPath> active{PathOfProcess()};
  return active;
}

}  // namespace

SimdPath ActiveSimdPath() { return Active().load(std::memory_order_relaxed); }

bool ProcessorRuns(SimdPath path) {
  switch (path) {
    case SimdPath::kPlain:
      return true;
    case SimdPath::kAvx2:
#if defined(__x86_64__)
      return __builtin_cpu_supports("avx2");
#else
      return false;
#endif
  }
  return false;
}

SimdPath SelectSimdPath(SimdPath path) {
  // A path the processor lacks is never stored.
  const SimdPath chosen = ProcessorRuns(path) ? path : SimdPath::kPlain;
  Active().store(chosen, std::memory_order_relaxed);
  return chosen;
}

}  // namespace imaging
