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

  void RunParts(int32_t parts, PartCall call, const void* context);
  void StartWorkers();
  void WorkerLoop();
  // Takes and runs parts of the current job until none is left.
  void TakeParts();

  const int32_t threads_;
  std::vector<std::thread> workers_;

  // Held by the thread whose run owns the workers, for the whole run; a run that cannot take it
  // at once runs on its own thread.
  std::mutex run_;

  // Guards job_, generation_, stopping_ and busy_, and is what the workers and the caller wait on.
  std::mutex state_;
  std::condition_variable wake_;  // workers: a new generation, or stop
  std::condition_variable done_;  // caller: busy_ fell to 0
  struct Job {
    PartCall call = nullptr;
    const void* context = nullptr;
    int32_t parts = 0;
  };
  Job job_;
  uint64_t generation_ = 0;
  bool stopping_ = false;
  int32_t busy_ = 0;  // workers still inside the current generation's job
  // The next part to run; taken by the workers and the caller without the lock. Set under state_
  // before a generation is published, so every taker sees the new count.
  std::atomic<int32_t> nextPart_{0};
};

}  // namespace tv
