#include "platform/thread/thread.h"

#include <sys/resource.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <system_error>
#include <thread>

namespace tv {
namespace {

// Ids are handed out from one counter, never 0, and cached per thread on first use.
std::atomic<uint32_t> g_nextThreadId{1};
thread_local uint32_t t_threadId = 0;

uint32_t NewThreadId() {
  uint32_t id;
  do {
    id = g_nextThreadId.fetch_add(1, std::memory_order_relaxed);
  } while (id == 0);
  return id;
}

// The highest priority of the normal class is two nice steps above the current one. Lowering
// the nice value needs privilege (or RLIMIT_NICE); without it the thread keeps its priority.
void RaiseCallingThreadPriority() {
  const id_t self = static_cast<id_t>(gettid());
  errno = 0;
  const int nice = getpriority(PRIO_PROCESS, self);
  if (errno != 0) return;
  setpriority(PRIO_PROCESS, self, nice - 2);
}

}  // namespace

struct Thread::State {
  std::thread thread;
  uint32_t id = 0;
};

Thread::Thread() : state_(std::make_unique<State>()) {}

Thread::~Thread() { Join(); }

bool Thread::Start(std::function<void()> body, ThreadPriority priority) {
  if (state_->thread.joinable() || !body) return false;
  const uint32_t id = NewThreadId();
  try {
    state_->thread = std::thread([id, priority, body = std::move(body)] {
      t_threadId = id;
      if (priority == ThreadPriority::kHighest) RaiseCallingThreadPriority();
      body();
    });
  } catch (const std::system_error&) {
    state_->id = 0;
    return false;
  }
  state_->id = id;
  return true;
}

void Thread::Join() {
  if (state_->thread.joinable()) state_->thread.join();
}

bool Thread::Joinable() const { return state_->thread.joinable(); }

uint32_t Thread::Id() const { return state_->id; }

uint32_t CurrentThreadId() {
  if (t_threadId == 0) t_threadId = NewThreadId();
  return t_threadId;
}

}  // namespace tv
