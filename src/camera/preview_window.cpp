// The preview window: where it goes, how it is made, and how each processed frame is shown in it.
#include "camera/preview_window.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "camera/sub_sampling.h"
#include "imaging/dib_image.h"
#include "imaging/nearest_scaling.h"
#include "platform/clock/clock.h"
#include "platform/window/window.h"

namespace camera {

namespace {

constexpr uint32_t kChildStyle = tv::kWsChild | tv::kWsVisible | tv::kWsClipChildren;
constexpr uint32_t kTopLevelStyle = tv::kWsVisible | tv::kWsClipSiblings | tv::kWsClipChildren |
                                    tv::kWsCaption | tv::kWsSysMenu | tv::kWsThickFrame |
                                    tv::kWsMinimizeBox | tv::kWsMaximizeBox;
// Pins the combined flags to their Win32 values, so a changed constant in the platform layer stops
// the build. For the child: 0x40000000 (child) + 0x10000000 (visible) + 0x02000000 (clip children)
// = 0x52000000.
static_assert(kChildStyle == 0x52000000 && kTopLevelStyle == 0x16CF0000);
constexpr int kChildId = 6540;

// The display image is 8-bit grey for the grey modes 0 and 1, else 24-bit colour.
uint16_t DisplayBitCount(int32_t colorMode) { return colorMode < 2 ? 8 : 24; }

// Only four zeros count as empty. A placement such as {10, 0, 0, 0} has no size but still passes
// as set.
bool IsEmpty(const PREVIEWRECT& r) {
  return r.nLeft == 0 && r.nTop == 0 && r.nWidth == 0 && r.nHeight == 0;
}

// Half the spare room on each side: 1920 and 800 give 560. A window larger than the screen gives 0
// instead of a negative position, so its top left corner stays visible.
int Centred(int screen, int windowSize) { return std::max((screen - windowSize) / 2, 0); }

}  // namespace

// window and format are kept as references and must outlive this object. Their current values are
// read when a top-level window is made. The capture size must already be set here, because the
// body takes the default placement from it.
PreviewWindow::PreviewWindow(const void* camera, const CaptureWindow& window,
                             const VideoFormat& format, ErrorReporter& errors,
                             tv::CriticalSection& frameLock)
    : m_pCamera(camera),
      m_window(window),
      m_format(format),
      m_errors(errors),
      m_csFrame(frameLock) {
  PlaceAtCaptureSize();
}

bool PreviewWindow::CreateDisplayImage() {
  m_pImageDisplay.reset(new (std::nothrow) CDibImage);
  return m_pImageDisplay != nullptr;
}

void PreviewWindow::Place(HWND parent, const PREVIEWRECT& rect) {
  m_hParentWnd = parent;
  m_rcPreview = rect;
}

void PreviewWindow::PlaceAtCaptureSize() {
  Place(nullptr, {0, 0, m_window.Width(), m_window.Height()});
}

int PreviewWindow::Open() {
  // Neither a parent nor a placement means no window is wanted. That counts as success, and a
  // window already open stays as it is.
  if (m_hParentWnd == nullptr && IsEmpty(m_rcPreview)) return 1;
  {
    // A running worker may be drawing into the window this one replaces.
    tv::CsLock lock(m_csFrame);
    // The window goes before its class, since Windows does not unregister a class that still has
    // windows. Release takes the frame lock again on this thread, so the lock has to be
    // re-entrant.
    Release();
    UnregisterClass();
    m_hPreviewWnd = CreatePreviewWindow(m_hParentWnd, m_rcPreview);
    m_hPreviewDC = m_hPreviewWnd != nullptr ? tv::GetDC(m_hPreviewWnd) : nullptr;
    if (m_hPreviewDC != nullptr) return 1;
  }
  // Reported after the block, once the frame lock taken there has been let go.
  m_errors.Report(ErrWindowOrPreset);
  return 0;
}

HWND PreviewWindow::CreatePreviewWindow(HWND parent, const PREVIEWRECT& rect) {
  // The low 32 bits of the camera's address, then the clock plus a random number, so a reopened
  // window gets a new class name. The text is 31 characters long and stays in the member for
  // UnregisterClass.
  std::snprintf(m_szWndClass, sizeof m_szWndClass, "VideoRenderer_%08x_%08x",
                static_cast<unsigned>(reinterpret_cast<uintptr_t>(m_pCamera)),
                static_cast<unsigned>(tv::TimeGetTime() + static_cast<uint32_t>(std::rand())));
  if (!tv::RegisterWindowClass(m_szWndClass)) return nullptr;
  tv::WindowParams params;
  params.className = m_szWndClass;
  if (parent != nullptr) {
    params.title = "ActiveMovie Window";
    params.style = kChildStyle;
    params.x = rect.nLeft;
    params.y = rect.nTop;
    params.width = rect.nWidth;
    params.height = rect.nHeight;
    params.parent = parent;
    params.childId = kChildId;
  } else {
    if (IsEmpty(rect)) return nullptr;
    // A top-level window shows the picture at its own size; the placement's values are unused.
    const int32_t divisor = SubSampleDivisor(m_format.SubSample());
    // This is the client area: a 1280 x 960 capture with a divisor of 2 gives 640 x 480.
    // AdjustWindowRect then grows it by the caption and borders, and only the resulting width and
    // height are used.
    tv::Rect frame{0, 0, m_window.Width() / divisor, m_window.Height() / divisor};
    if (!tv::AdjustWindowRect(&frame, kTopLevelStyle)) return nullptr;
    params.title = "Active Window";
    params.style = kTopLevelStyle;
    params.x = Centred(tv::GetSystemMetrics(tv::kSmCxScreen), frame.Width());
    params.y = Centred(tv::GetSystemMetrics(tv::kSmCyScreen), frame.Height());
    params.width = frame.Width();
    params.height = frame.Height();
  }
  HWND window = tv::CreateWindow(params);
  if (window == nullptr) return nullptr;
  tv::SetFocus(window);
  tv::ShowWindow(window, true);
  // The handle is not yet in m_hPreviewWnd, so Release could not reach this window; it has to be
  // destroyed here.
  if (!tv::UpdateWindow(window)) {
    tv::DestroyWindow(window);
    return nullptr;
  }
  return window;
}

// The device context is given back while its window still exists. Both handles are then null, so a
// repeated call does nothing.
void PreviewWindow::Release() {
  tv::CsLock lock(m_csFrame);
  if (m_hPreviewDC != nullptr) tv::ReleaseDC(m_hPreviewWnd, m_hPreviewDC);
  m_hPreviewDC = nullptr;
  if (m_hPreviewWnd != nullptr) tv::DestroyWindow(m_hPreviewWnd);
  m_hPreviewWnd = nullptr;
}

void PreviewWindow::UnregisterClass() {
  if (m_szWndClass[0] != '\0') tv::UnregisterWindowClass(m_szWndClass);
  m_szWndClass[0] = '\0';
}

// The outputs are written only on success. A minimized window has an empty client area and so
// fails here.
bool PreviewWindow::ClientSize(int* width, int* height) const {
  tv::Rect client{};
  if (!tv::IsWindowVisible(m_hPreviewWnd) || !tv::GetClientRect(m_hPreviewWnd, &client) ||
      client.Width() <= 0 || client.Height() <= 0 || m_hPreviewDC == nullptr) {
    return false;
  }
  *width = client.Width();
  *height = client.Height();
  return true;
}

void PreviewWindow::SizeDisplayImage(int width, int height, int32_t colorMode) {
  // 8-bit images come with the grey colour table.
  if (m_pImageDisplay != nullptr)
    m_pImageDisplay->Create(width, height, DisplayBitCount(colorMode));
}

void PreviewWindow::SizeDisplayImageToClient(int32_t colorMode) {
  int width = 0, height = 0;
  // A size that goes stale before the lock is taken does no harm: Draw compares it again before
  // scaling.
  if (!ClientSize(&width, &height)) return;
  tv::CsLock lock(m_csFrame);
  SizeDisplayImage(width, height, colorMode);
}

void PreviewWindow::Draw(const CDibImage* source, int32_t colorMode) {
  int width = 0, height = 0;
  if (source == nullptr || !ClientSize(&width, &height)) return;
  // Mode 1 goes through the display image even when the sizes match.
  if (width == source->Width() && height == source->Height() && colorMode != 1) {
    // One copy, turned over: memory row 0 (the top of the picture) lands on the window's top.
    tv::StretchBlt(m_hPreviewDC, 0, 0, width, height, source->DC(), 0, height, width, -height,
                   tv::kSrcCopy);
    return;
  }
  // Without a display image only frames of exactly the client size can be shown; others are
  // dropped.
  if (m_pImageDisplay == nullptr) return;
  const uint16_t depth = DisplayBitCount(colorMode);
  // The image is kept from frame to frame and remade only when the window is resized or the depth
  // changes, as from mode 0 (8 bits) to mode 2 (24 bits).
  if (m_pImageDisplay->Width() != width || m_pImageDisplay->Height() != height ||
      m_pImageDisplay->BitCount() != depth) {
    SizeDisplayImage(width, height, colorMode);
  }
  // The scaling turns the rows over itself.
  m_pImageDisplay->ApplyScaled(depth == 8 ? imaging::ScaleNearest8 : imaging::ScaleNearest24,
                               source, nullptr, nullptr, nullptr, nullptr);
  tv::BitBlt(m_hPreviewDC, 0, 0, width, height, m_pImageDisplay->DC(), 0, 0, tv::kSrcCopy);
}

}  // namespace camera
