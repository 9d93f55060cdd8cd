#pragma once
#include <cstdint>
#include <mutex>

namespace camera {

// The camera's last 20 error codes, newest first. Workers record while the application reads, so
// each step runs under a lock of its own that is never held while anything else happens.
class CErrorHistory {
 public:
  static constexpr int kDepth = 20;

  // Makes code the newest entry; the oldest falls off.
  void Record(int32_t code);
  // Removes and returns the newest entry; 0 when the history is empty.
  int32_t TakeNewest();

 private:
  std::mutex m_lock;
  int32_t m_nCodes[kDepth] = {};
};

}  // namespace camera
