#pragma once
#include <cmath>

#include "platform/dialog/dialog.h"

namespace tv {

// Dialog units in pixels with fixed base units, 6 x 13 pixels per 4 x 8 units (the average
// character of a 9-point interface font), so that a template comes out the same on every host.
constexpr int kDialogBaseUnitX = 6;
constexpr int kDialogBaseUnitY = 13;

inline int HorizontalDialogPixels(int units) {
  return static_cast<int>(std::lround(units * kDialogBaseUnitX / 4.0));
}
inline int VerticalDialogPixels(int units) {
  return static_cast<int>(std::lround(units * kDialogBaseUnitY / 8.0));
}

inline Rect DialogPixelRect(const DialogUnits& units) {
  const int left = HorizontalDialogPixels(units.x);
  const int top = VerticalDialogPixels(units.y);
  return Rect{left, top, left + HorizontalDialogPixels(units.width),
              top + VerticalDialogPixels(units.height)};
}

}  // namespace tv
