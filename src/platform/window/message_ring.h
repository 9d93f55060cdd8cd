#pragma once
#include <cstddef>
#include <vector>

#include "tavro/platform.h"

namespace tv {

// A posted message as a queue keeps it: the tag (null for none) says which messages replace
// or withdraw each other and never reaches the reader.
struct QueuedMessage {
  TvMessage msg;
  const void* tag;
};

// Oldest-first storage of at most `capacity` messages in one circular buffer. The buffer grows
// by doubling until it reaches the capacity and is then reused, so a busy queue stops allocating
// and an idle one costs little. Not thread-safe: its owner locks.
class MessageRing {
 public:
  explicit MessageRing(std::size_t capacity) : capacity_(capacity) {}

  std::size_t Size() const { return size_; }
  bool Full() const { return size_ == capacity_; }
  // Requires !Full().
  void PushBack(const QueuedMessage& entry);
  // Requires Size() > 0.
  QueuedMessage PopFront();
  // Removes every message posted with this tag, keeping the others in order; how many went.
  std::size_t RemoveTagged(const void* tag);
  void Clear();

 private:
  QueuedMessage& At(std::size_t index) { return slots_[(head_ + index) % slots_.size()]; }
  void Grow();

  std::size_t capacity_;
  std::vector<QueuedMessage> slots_;
  std::size_t head_ = 0;  // slot of the oldest message
  std::size_t size_ = 0;
};

}  // namespace tv
