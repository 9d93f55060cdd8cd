#pragma once
// The thread counts the frame kernels are timed at, and the reference their output is checked
// against before they are timed: the plain loops on one thread.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "imaging/row_bands.h"
#include "imaging/simd_path.h"
#include "platform/thread/worker_pool.h"

namespace bench {

// The frame kernels run on a pool of this many threads while the object lives.
class FrameThreads {
 public:
  explicit FrameThreads(int32_t threads) : pool_(threads) { imaging::SetFrameWorkers(&pool_); }
  ~FrameThreads() { imaging::SetFrameWorkers(nullptr); }
  FrameThreads(const FrameThreads&) = delete;
  FrameThreads& operator=(const FrameThreads&) = delete;

 private:
  tv::WorkerPool pool_;
};

// One thread, and the process's own count (TAVRO_THREADS or the hardware's): the ranges of a
// benchmark's "threads" argument.
inline std::vector<int64_t> ThreadCounts() {
  const int32_t all = tv::WorkerPool::ThreadsFromEnvironment();
  if (all == 1) return {1};
  return {1, all};
}

// The plain loops while the object lives; the path the processor gave comes back after.
class PlainLoops {
 public:
  PlainLoops() : previous_(imaging::ActiveSimdPath()) {
    imaging::SelectSimdPath(imaging::SimdPath::kPlain);
  }
  ~PlainLoops() { imaging::SelectSimdPath(previous_); }
  PlainLoops(const PlainLoops&) = delete;
  PlainLoops& operator=(const PlainLoops&) = delete;

 private:
  imaging::SimdPath previous_;
};

// Runs the kernel once as the reference (the plain loops on one thread) and once as timed, each
// after prepare(fill) has set up its input and filled what is written with that byte (a different
// one each time, so output left unwritten shows), and compares what output() then holds. false,
// with the benchmark marked failed, when they differ: a benchmark times only work that gives the
// reference's result.
template <typename Prepare, typename Kernel, typename Output>
bool MatchesReference(benchmark::State& state, int32_t threads, const Prepare& prepare,
                      const Kernel& kernel, const Output& output) {
  std::vector<uint8_t> reference;
  {
    const PlainLoops plain;
    const FrameThreads one(1);
    prepare(uint8_t{0x00});
    kernel();
    const auto [bytes, size] = output();
    reference.assign(bytes, bytes + size);
  }
  {
    const FrameThreads timed(threads);
    prepare(uint8_t{0xA5});
    kernel();
  }
  const auto [bytes, size] = output();
  if (size == reference.size() && std::memcmp(bytes, reference.data(), size) == 0) return true;
  state.SkipWithError("the output differs from the reference");
  return false;
}

}  // namespace bench
