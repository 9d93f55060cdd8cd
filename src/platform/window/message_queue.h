#pragma once
#include <condition_variable>
#include <deque>
#include <mutex>

#include "tavro/platform.h"

namespace tv {

// A queue of posted messages. Posting never blocks (the queue is unbounded); a reader waits with
// a time limit. Closing the queue (its window was destroyed) wakes every reader with no message.
class MessageQueue {
 public:
  // false once the queue is closed.
  bool Post(const TvMessage& msg);
  // Takes the oldest message; waits up to timeoutMs (negative: no limit, 0: does not wait).
  // false on time-out or when the queue is or becomes closed.
  bool Take(TvMessage* msg, int timeoutMs);
  void Close();

 private:
  std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<TvMessage> messages_;
  bool closed_ = false;
};

}  // namespace tv
