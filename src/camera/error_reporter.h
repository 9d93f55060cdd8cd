#pragma once
#include <cstdint>

#include "camera/error_history.h"
#include "tavro/platform.h"

namespace camera {

// How a camera tells its application why an operation failed: the code goes into the error
// history and, as a notification message, to the application window.
//
// Threads: any application thread and the camera's workers report. m_hAppWnd is set once by
// Init, before any worker exists, and only read afterwards. The history has a small lock of its
// own (CErrorHistory); nothing is locked while a message is posted.
class ErrorReporter {
 public:
  // The window given to Init; null leaves reports recorded only.
  void SetAppWindow(HWND window) { m_hAppWnd = window; }
  HWND AppWindow() const { return m_hAppWnd; }

  // Records code and posts it to the application window when there is one.
  void Report(int32_t code);
  // Posts code without recording it. A null application window queues it to the calling
  // thread, as the operations that report this way always have.
  void Post(int32_t code);
  // The newest recorded code, removed from the history; 0 when none is left.
  int32_t TakeNewest() { return m_nErrors.TakeNewest(); }

 private:
  HWND m_hAppWnd = nullptr;
  CErrorHistory m_nErrors;
};

}  // namespace camera
