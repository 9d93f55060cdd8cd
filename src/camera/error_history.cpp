/*
 * Shifts a fixed array one place per call; 0 fills empty places.
 */
#include "camera/error_history.h"

#include <algorithm>

namespace camera {

void CErrorHistory::Record(int32_t code) {
  std::lock_guard<std::mutex> hold(m_lock);
  // Copies from the end because the ranges overlap upward.
  std::copy_backward(m_nCodes, m_nCodes + kDepth - 1, m_nCodes + kDepth);
  m_nCodes[0] = code;
}

int32_t CErrorHistory::TakeNewest() {
  std::lock_guard<std::mutex> hold(m_lock);
  const int32_t newest = m_nCodes[0];
  std::copy(m_nCodes + 1, m_nCodes + kDepth, m_nCodes);
  // Lets a drained history return 0.
  m_nCodes[kDepth - 1] = 0;
  return newest;
}

}  // namespace camera
