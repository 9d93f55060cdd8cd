#pragma once
#include <cstddef>
#include <vector>

#include "platform/camsim/camsim_control.h"

namespace tv::camsim {

// The newest `limit` packets, oldest first. Room for all of them is reserved at once (the pages
// are touched only as packets come) and reused once the log is full, so logging a command never
// allocates. Not thread-safe: the camera serialises it.
class PacketLog {
 public:
  explicit PacketLog(std::size_t limit) : limit_(limit) { packets_.reserve(limit); }

  void Add(const Packet& packet) {
    if (packets_.size() < limit_) {
      packets_.push_back(packet);
      return;
    }
    packets_[oldest_] = packet;
    oldest_ = (oldest_ + 1) % limit_;
  }
  std::vector<Packet> Packets() const {
    std::vector<Packet> ordered(packets_.begin() + static_cast<std::ptrdiff_t>(oldest_),
                                packets_.end());
    ordered.insert(ordered.end(), packets_.begin(),
                   packets_.begin() + static_cast<std::ptrdiff_t>(oldest_));
    return ordered;
  }
  void Clear() {
    packets_.clear();
    oldest_ = 0;
  }

 private:
  const std::size_t limit_;
  std::vector<Packet> packets_;
  std::size_t oldest_ = 0;  // where the oldest packet is once the log is full
};

}  // namespace tv::camsim
