#pragma once
#include <cstdint>
#include <memory>

#include "camera/capture_window.h"
#include "camera/error_reporter.h"
#include "camera/video_format.h"
#include "platform/gdi/gdi.h"
#include "platform/sync/critical_section.h"
#include "tavro/tavro518qx.h"

class CDibImage;

namespace camera {

// Where the preview window goes: position and size, not a corner rectangle.
struct PREVIEWRECT {
  int32_t nLeft, nTop, nWidth, nHeight;
};

// The library's own window that shows the live picture: where it goes, its making and
// destruction, and the drawing of each frame into it, 1:1 or scaled through the display image.
//
// Threads: the placement, opening, release and class are an application thread's, under the
// camera's operation lock. The worker draws under the frame lock, which opening and release
// take too, so a frame is never drawn into a window that is being replaced or destroyed; the
// display image is used only under the frame lock. The camera's Close releases the window and
// its class, before the frame lock goes.
class PreviewWindow {
 public:
  // camera names the window classes (its address, as the classes of every camera differ).
  PreviewWindow(const void* camera, const CaptureWindow& window, const VideoFormat& format,
                ErrorReporter& errors, tv::CriticalSection& frameLock);
  PreviewWindow(const PreviewWindow&) = delete;
  PreviewWindow& operator=(const PreviewWindow&) = delete;

  // The display image; false when it cannot be allocated.
  bool CreateDisplayImage();
  // Where the next window goes; an existing one is not moved.
  void Place(HWND parent, const PREVIEWRECT& rect);
  // No parent, the capture window's size at the top left.
  void PlaceAtCaptureSize();
  // Opens a new window (replacing one that exists) when a parent or a placement is set; 1, or 0
  // with code 4 when the window or its device context cannot be made.
  int Open();
  // Releases the device context and destroys the window.
  void Release();
  // Unregisters the class of the last window; afterwards no class name is held.
  void UnregisterClass();
  // A display image at the window's client size for the colour mode, when the window is
  // visible, not empty and has a device context.
  void SizeDisplayImageToClient(int32_t colorMode);
  // Whether a frame drawn now would show: the window is visible, not empty and has a device
  // context.
  bool CanDraw() const {
    int width = 0, height = 0;
    return ClientSize(&width, &height);
  }
  // Shows source (the colour mode's 8 or 24-bit picture) in the window. Under the frame lock.
  void Draw(const CDibImage* source, int32_t colorMode);

 private:
  friend struct PreviewWindowTestPeer;

  // A window in a newly registered class of its own, or null.
  HWND CreatePreviewWindow(HWND parent, const PREVIEWRECT& rect);
  // The client size when the window is visible, not empty and has a device context.
  bool ClientSize(int* width, int* height) const;
  // A fresh display image: 8-bit grey for the grey modes, else 24-bit.
  void SizeDisplayImage(int width, int height, int32_t colorMode);

  const void* m_pCamera;
  const CaptureWindow& m_window;
  const VideoFormat& m_format;
  ErrorReporter& m_errors;
  tv::CriticalSection& m_csFrame;

  HWND m_hParentWnd = nullptr;
  PREVIEWRECT m_rcPreview = {};
  HWND m_hPreviewWnd = nullptr;
  tv::HDC m_hPreviewDC = nullptr;
  char m_szWndClass[256] = {};
  std::unique_ptr<CDibImage> m_pImageDisplay;
};

}  // namespace camera
