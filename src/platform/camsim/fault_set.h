#pragma once
#include <array>

#include "platform/camsim/camsim_control.h"

namespace tv::camsim {

// Faults armed for a number of occurrences (or kAlways). Not thread-safe: the camera serialises it.
class FaultSet {
 public:
  void Arm(Fault fault, int times) { left_[Index(fault)] = times < 0 ? kAlways : times; }
  void Clear() { left_.fill(0); }
  // true when the fault is armed; uses up one occurrence.
  bool Take(Fault fault) {
    int& left = left_[Index(fault)];
    if (left == 0) return false;
    if (left > 0) --left;
    return true;
  }

 private:
  static constexpr int kFaultKinds = static_cast<int>(Fault::kRefuseCommand) + 1;
  static int Index(Fault fault) { return static_cast<int>(fault); }
  std::array<int, kFaultKinds> left_{};
};

}  // namespace tv::camsim
