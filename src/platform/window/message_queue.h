#pragma once
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "platform/window/message_ring.h"
#include "tavro/platform.h"

namespace tv {

// A window's or a thread's queue of posted messages. It holds at most kCapacity unread
// messages: posting to a full queue drops the oldest one, so posting never blocks and a queue
// nobody reads stays small. 4096 is far more than any burst the library posts to a reader that
// reads at all (a failing operation posts a handful of codes, frame announcements replace each
// other by tag), yet a forgotten queue holds no more than 160 KB (40 bytes a message).
//
// Dropped messages are counted: those pushed out of a full queue and those replaced by a newer
// message with their tag. Withdrawn messages are not counted: their poster took them back
// because what they announced is gone (a stopped stream), so no reader missed anything live.
//
// Thread rules: any thread may post, take, withdraw and read the count at any time; mutex_
// guards ring_, dropped_ and closed_, and is never held while anything else is locked or
// waited for except posted_. Close (the window is being destroyed) wakes every waiting reader.
class MessageQueue {
 public:
  static constexpr std::size_t kCapacity = 4096;

  // A tag (null: none) first removes every unread message with the same tag. false once the
  // queue is closed.
  bool Post(const TvMessage& msg, const void* tag);
  // Takes the oldest message; waits up to timeoutMs (negative: no limit, 0: does not wait).
  // false on time-out or when the queue is or becomes closed.
  bool Take(TvMessage* msg, int timeoutMs);
  // Removes every unread message posted with this tag (null: none is removed); how many went.
  std::size_t Withdraw(const void* tag);
  // Messages dropped since the queue was made.
  uint64_t DroppedCount() const;
  void Close();

 private:
  mutable std::mutex mutex_;
  std::condition_variable posted_;
  MessageRing ring_{kCapacity};
  uint64_t dropped_ = 0;
  bool closed_ = false;
};

}  // namespace tv
