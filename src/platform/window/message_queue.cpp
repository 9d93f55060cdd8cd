#include "platform/window/message_queue.h"

#include <chrono>

namespace tv {

bool MessageQueue::Post(const TvMessage& msg) {
  {
    std::lock_guard lock(mutex_);
    if (closed_) return false;
    messages_.push_back(msg);
  }
  posted_.notify_one();
  return true;
}

bool MessageQueue::Take(TvMessage* msg, int timeoutMs) {
  std::unique_lock lock(mutex_);
  const auto ready = [this] { return closed_ || !messages_.empty(); };
  if (timeoutMs < 0) {
    posted_.wait(lock, ready);
  } else if (!posted_.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready)) {
    return false;
  }
  if (closed_) return false;
  *msg = messages_.front();
  messages_.pop_front();
  return true;
}

void MessageQueue::Close() {
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
    messages_.clear();
  }
  posted_.notify_all();
}

}  // namespace tv
