/*
 * Implements the circular buffer: logical index 0 is the oldest message, and At maps an index to
 * its slot by wrapping around the end.
 */
#include "platform/window/message_ring.h"

#include <algorithm>

namespace tv {

void MessageRing::PushBack(const QueuedMessage& entry) {
  // The buffer starts with no slots, so growing has to come before At, which divides by the slot
  // count.
  if (size_ == slots_.size()) Grow();
  At(size_) = entry;
  ++size_;
}

QueuedMessage MessageRing::PopFront() {
  const QueuedMessage entry = At(0);
  head_ = (head_ + 1) % slots_.size();
  --size_;
  return entry;
}

std::size_t MessageRing::RemoveTagged(const void* tag) {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < size_; ++i) {
    // kept never passes i, so compacting in place overwrites no entry still to be read.
    if (At(i).tag != tag) At(kept++) = At(i);
  }
  const std::size_t removed = size_ - kept;
  size_ = kept;
  return removed;
}

void MessageRing::Clear() {
  head_ = 0;
  size_ = 0;
}

// Moves the messages to the front of a buffer twice the size (capped at the capacity).
void MessageRing::Grow() {
  const std::size_t slots = std::min(capacity_, std::max<std::size_t>(16, slots_.size() * 2));
  std::vector<QueuedMessage> grown(slots);
  for (std::size_t i = 0; i < size_; ++i) grown[i] = At(i);
  slots_ = std::move(grown);
  head_ = 0;
}

}  // namespace tv
