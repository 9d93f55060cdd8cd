#pragma once
#include <cstdint>
#include <functional>
#include <memory>

namespace tv {

enum class ThreadPriority { kNormal, kHighest };

// A joinable thread. The priority is raised where the host permits it; a refusal is ignored.
class Thread {
 public:
  Thread();
  ~Thread();  // joins a thread that is still running
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  // false when the thread cannot be created (or one is already running).
  bool Start(std::function<void()> body, ThreadPriority priority = ThreadPriority::kNormal);
  void Join();
  bool Joinable() const;
  uint32_t Id() const;  // 0 when not started

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// A small id for the calling thread, the same as Thread::Id of that thread.
uint32_t CurrentThreadId();

}  // namespace tv
