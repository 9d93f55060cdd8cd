#pragma once
#include <cstdint>

namespace camera {

// What a sub-sampling code divides the capture window's width and height by: codes 1 and 17
// halve them, 2 and 18 quarter them, 3 and 19 divide them by 8; every other code leaves them.
// The capture-window check refuses all six, so a valid window always has divisor 1.
constexpr int32_t SubSampleDivisor(int32_t code) {
  switch (code) {
    case 1:
    case 17:
      return 2;
    case 2:
    case 18:
      return 4;
    case 3:
    case 19:
      return 8;
    default:
      return 1;
  }
}

}  // namespace camera
