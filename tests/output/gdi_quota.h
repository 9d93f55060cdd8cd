#pragma once
#include "platform/gdi/gdi.h"

namespace output_test {

// Lowers the process's GDI quota to the handles alive now, so that no bitmap section or device
// context can be made, and restores it when the test ends.
struct NoMoreGdiHandles {
  NoMoreGdiHandles() : previous(tv::SetGdiHandleQuota(tv::GdiHandleCount())) {}
  ~NoMoreGdiHandles() { tv::SetGdiHandleQuota(previous); }
  NoMoreGdiHandles(const NoMoreGdiHandles&) = delete;
  NoMoreGdiHandles& operator=(const NoMoreGdiHandles&) = delete;
  int previous;
};

}  // namespace output_test
