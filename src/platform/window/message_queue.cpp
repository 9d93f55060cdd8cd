/*
 * Passes messages from posting threads to readers through a bounded ring guarded by one mutex.
 * Post adds an entry and wakes one reader, while Take sleeps on the same condition variable until
 * an entry or Close arrives. Close discards unread messages, and from then on Post and Take return
 * false.
 */
#include "platform/window/message_queue.h"

#include <chrono>

namespace tv {

bool MessageQueue::Post(const TvMessage& msg, const void* tag) {
  {
    std::lock_guard lock(mutex_);
    if (closed_) return false;
    // Done before the full check, so replacing a tagged message in a full queue pushes out no
    // other message.
    if (tag) dropped_ += ring_.RemoveTagged(tag);
    if (ring_.Full()) {
      ring_.PopFront();
      ++dropped_;
    }
    ring_.PushBack(QueuedMessage{msg, tag});
  }
  posted_.notify_one();
  return true;
}

bool MessageQueue::Take(TvMessage* msg, int timeoutMs) {
  std::unique_lock lock(mutex_);
  const auto ready = [this] { return closed_ || ring_.Size() > 0; };
  if (timeoutMs < 0) {
    posted_.wait(lock, ready);
  } else if (!posted_.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready)) {
    return false;
  }
  if (closed_) return false;
  *msg = ring_.PopFront().msg;
  return true;
}

std::size_t MessageQueue::Withdraw(const void* tag) {
  if (!tag) return 0;
  std::lock_guard lock(mutex_);
  return ring_.RemoveTagged(tag);
}

uint64_t MessageQueue::DroppedCount() const {
  std::lock_guard lock(mutex_);
  return dropped_;
}

void MessageQueue::Close() {
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
    ring_.Clear();
  }
  posted_.notify_all();
}

}  // namespace tv
