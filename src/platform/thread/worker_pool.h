#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

// A small pool of worker threads that runs the parts of one piece of work at the same time, for
// work that splits into independent parts (the row bands of a frame). The calling thread takes
// parts too and returns when every part has finished; nothing is allocated per run.
namespace tv {

class WorkerPool {
 public:
  // threads counts the caller: a pool of 1 starts no worker and runs everything on the caller.
  explicit WorkerPool(int32_t threads);
  ~WorkerPool();  // stops and joins the workers
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // The process's pool, made on first use with ThreadsFromEnvironment() threads. It lives until
  // the process ends, and a child process made by fork gets a fresh one on its first use.
  static WorkerPool& Process();

  // TAVRO_THREADS when it holds a number from 1 up (larger ones are limited to kMaxThreads),
  // otherwise the hardware's threads up to kDefaultMaxThreads.
  static int32_t ThreadsFromEnvironment();
  // Past this many threads the frame kernels, bound by memory bandwidth, get no faster.
  static constexpr int32_t kDefaultMaxThreads = 8;
  static constexpr int32_t kMaxThreads = 64;

  int32_t Threads() const { return threads_; }

  // Runs part(i) once for every i in 0 .. parts - 1, spread over the workers and the caller, and
  // returns when all have returned. While another thread's run holds the workers (another camera's
  // frame), or when called from inside a part, every part runs on the caller instead: the result
  // is the same, and no run waits for another.
  template <typename Part>
  void Run(int32_t parts, const Part& part) {
    RunParts(
        parts, [](const void* context, int32_t i) { (*static_cast<const Part*>(context))(i); },
        &part);
  }

 private:
  using PartCall = void (*)(const void* context, int32_t part);
  struct Job {
    PartCall call = nullptr;
    const void* context = nullptr;
    int32_t parts = 0;
  };

  void RunParts(int32_t parts, PartCall call, const void* context);
  void StartWorkers();
  void WorkerLoop();
  // Claims and runs parts of the job of the given run until none is left, and returns how many
  // it ran. A claim is made only while that run is the current one.
  int32_t TakeParts(const Job& job, uint32_t run);

  const int32_t threads_;
  std::vector<std::thread> workers_;

  // Held by the thread whose run owns the workers, for the whole run; a run that cannot take it
  // at once runs on its own thread.
  std::mutex run_;

  // Guards job_, runCount_, stopping_ and partsDone_, and is what the workers and the caller
  // wait on. A worker copies the job under it; the caller waits for the parts done, not for the
  // workers, so a worker that is not scheduled in time holds up no run.
  std::mutex state_;
  std::condition_variable wake_;  // workers: a new run, or stop
  std::condition_variable done_;  // caller: partsDone_ reached the job's parts
  Job job_;
  uint32_t runCount_ = 0;
  bool stopping_ = false;
  int32_t partsDone_ = 0;
  // The run (high half) and its next unclaimed part (low half), claimed without the lock by
  // compare-and-swap: a worker still holding the job of an earlier run finds the run changed and
  // claims nothing, so it never calls a job that has returned. Set under state_ when a run starts.
  std::atomic<uint64_t> nextClaim_{0};
};

}  // namespace tv
