// The window and message functions that applications call directly (include/tavro/platform.h).
#include <algorithm>
#include <cstring>
#include <string>

#include "platform/window/window.h"

#define TV_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// A top-level window of the common application kind: caption, system menu, sizing frame,
// minimise and maximise boxes.
constexpr uint32_t kOverlappedWindow =
    tv::kWsCaption | tv::kWsSysMenu | tv::kWsThickFrame | tv::kWsMinimizeBox | tv::kWsMaximizeBox;

}  // namespace

TV_EXPORT HWND TvCreateMessageWindow(void) { return tv::CreateMessageOnlyWindow(); }

TV_EXPORT HWND TvCreateWindow(HWND parent, int x, int y, int width, int height, const char* title) {
  // Checked on the caller's numbers, because adding a frame below could turn a small negative size
  // into a positive one.
  if (width < 0 || height < 0) return nullptr;
  tv::WindowParams params;
  params.title = title ? title : "";
  params.parent = parent;
  params.x = x;
  params.y = y;
  tv::Rect outer{0, 0, width, height};
  // A child's width and height are used as its outer size. For a top-level window they are the
  // client size, and the frame is added around them.
  if (parent) {
    params.style = tv::kWsChild | tv::kWsVisible | tv::kWsClipSiblings;
  } else {
    params.style = kOverlappedWindow | tv::kWsVisible;
    tv::AdjustWindowRect(&outer, params.style);
  }
  // Only the size is taken from the adjusted rectangle; x and y remain the outer corner the caller
  // asked for.
  params.width = outer.Width();
  params.height = outer.Height();
  return tv::CreateWindow(params);
}

TV_EXPORT int TvDestroyWindow(HWND window) { return tv::DestroyWindow(window) ? 1 : 0; }

TV_EXPORT int TvIsWindow(HWND window) { return tv::IsWindow(window) ? 1 : 0; }

TV_EXPORT HWND TvWrapNativeWindow(uint64_t nativeId, char* reason, size_t reasonSize) {
  std::string why;
  const HWND window = tv::WrapNativeWindow(nativeId, &why);
  // The buffer is written on failure only and always ends in a terminator. A longer reason is cut:
  // with reasonSize 8, 7 characters are copied and the eighth byte is the zero.
  if (!window && reason && reasonSize > 0) {
    const size_t length = std::min(why.size(), reasonSize - 1);
    std::memcpy(reason, why.data(), length);
    reason[length] = '\0';
  }
  return window;
}

TV_EXPORT int TvGetMessage(TvMessage* msg, HWND window, int timeoutMs) {
  return tv::GetMessage(msg, window, timeoutMs) ? 1 : 0;
}

TV_EXPORT int TvPeekMessage(TvMessage* msg, HWND window) {
  return tv::PeekMessage(msg, window) ? 1 : 0;
}

TV_EXPORT uint64_t TvGetDroppedMessageCount(HWND window) { return tv::DroppedMessageCount(window); }
