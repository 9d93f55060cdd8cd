#include "platform/thread/worker_pool.h"

#include <pthread.h>
#include <algorithm>
#include <cstdlib>
#include <system_error>

namespace tv {
namespace {

// Set on the workers and on a caller for the length of its run: a run started from there runs on
// its own thread instead of waiting for the workers it is part of.
thread_local bool t_insideRun = false;

// The process's pool. A forked child has none of the parent's workers, so it forgets the pool it
// inherited (leaving it unfreed: its threads cannot be joined there) and makes its own. The lock
// is held across fork, so a child never inherits it locked by a thread that does not exist there.
std::mutex g_processPoolLock;
WorkerPool* g_processPool = nullptr;

void LockBeforeFork() { g_processPoolLock.lock(); }
void UnlockInParent() { g_processPoolLock.unlock(); }
void ForgetInChild() {
  g_processPool = nullptr;
  g_processPoolLock.unlock();
}

}  // namespace

WorkerPool::WorkerPool(int32_t threads) : threads_(std::clamp(threads, 1, kMaxThreads)) {
  StartWorkers();
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard<std::mutex> lock(state_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

WorkerPool& WorkerPool::Process() {
  std::lock_guard<std::mutex> lock(g_processPoolLock);
  if (g_processPool == nullptr) {
    static std::once_flag registered;
    std::call_once(registered,
                   [] { pthread_atfork(LockBeforeFork, UnlockInParent, ForgetInChild); });
    g_processPool = new WorkerPool(ThreadsFromEnvironment());
  }
  return *g_processPool;
}

int32_t WorkerPool::ThreadsFromEnvironment() {
  if (const char* text = std::getenv("TAVRO_THREADS"); text != nullptr && *text != '\0') {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (*end == '\0' && value >= 1) return static_cast<int32_t>(std::min<long>(value, kMaxThreads));
  }
  const auto hardware = static_cast<int32_t>(std::thread::hardware_concurrency());
  return std::clamp(hardware, 1, kDefaultMaxThreads);
}

void WorkerPool::StartWorkers() {
  workers_.reserve(static_cast<size_t>(threads_ - 1));
  for (int32_t i = 1; i < threads_; ++i) {
    try {
      workers_.emplace_back([this] { WorkerLoop(); });
    } catch (const std::system_error&) {
      break;  // fewer workers; the caller still runs every part that is left
    }
  }
}

void WorkerPool::RunParts(int32_t parts, PartCall call, const void* context) {
  if (parts <= 0) return;
  std::unique_lock<std::mutex> run(run_, std::defer_lock);
  if (parts == 1 || workers_.empty() || t_insideRun || !run.try_lock()) {
    for (int32_t i = 0; i < parts; ++i) call(context, i);
    return;
  }
  t_insideRun = true;
  const Job job{call, context, parts};
  uint32_t current;
  {
    std::lock_guard<std::mutex> lock(state_);
    job_ = job;
    current = ++runCount_;
    partsDone_ = 0;
    nextClaim_.store(uint64_t{current} << 32, std::memory_order_relaxed);
  }
  wake_.notify_all();
  const int32_t ran = TakeParts(job, current);
  {
    std::unique_lock<std::mutex> lock(state_);
    partsDone_ += ran;
    done_.wait(lock, [&] { return partsDone_ == parts; });
  }
  t_insideRun = false;
}

void WorkerPool::WorkerLoop() {
  t_insideRun = true;
  uint32_t seen = 0;
  std::unique_lock<std::mutex> lock(state_);
  for (;;) {
    wake_.wait(lock, [&] { return stopping_ || runCount_ != seen; });
    if (stopping_) return;
    seen = runCount_;
    const Job job = job_;
    lock.unlock();
    const int32_t ran = TakeParts(job, seen);
    lock.lock();
    // Only parts of the run still waiting were claimed, so they count towards it.
    partsDone_ += ran;
    if (ran > 0 && partsDone_ == job.parts) done_.notify_one();
  }
}

int32_t WorkerPool::TakeParts(const Job& job, uint32_t run) {
  int32_t ran = 0;
  uint64_t claim = nextClaim_.load(std::memory_order_relaxed);
  for (;;) {
    if (static_cast<uint32_t>(claim >> 32) != run) return ran;
    const auto part = static_cast<int32_t>(static_cast<uint32_t>(claim));
    if (part >= job.parts) return ran;
    if (nextClaim_.compare_exchange_weak(claim, claim + 1, std::memory_order_relaxed)) {
      job.call(job.context, part);
      ++ran;
      claim = nextClaim_.load(std::memory_order_relaxed);
    }
  }
}

}  // namespace tv
