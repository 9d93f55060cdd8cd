/*
 * Works out how far a window's frame reaches around its client area from the style bits, and
 * answers screen-size queries. AdjustWindowRect relies on FrameInsetsOf, so both accept the same
 * set of styles. GetSystemMetrics reads the environment again at each call and keeps no state
 * between calls.
 */
#include "platform/window/window_frame.h"

#include <charconv>
#include <cstdlib>
#include <cstring>

#include "platform/window/window.h"

namespace tv {
namespace {

// Fixed metrics, so that frame arithmetic is the same on every host.
constexpr int kFrameBorder = 8;
constexpr int kCaptionHeight = 23;

constexpr uint32_t kKnownStyles = kWsChild | kWsVisible | kWsClipSiblings | kWsClipChildren |
                                  kWsCaption | kWsSysMenu | kWsThickFrame | kWsMinimizeBox |
                                  kWsMaximizeBox;

constexpr int kDefaultScreenWidth = 1920;
constexpr int kDefaultScreenHeight = 1080;

struct ScreenSize {
  int width = kDefaultScreenWidth, height = kDefaultScreenHeight;
};

// TAVRO_SCREEN=WxH with two positive numbers; anything else gives the default screen.
ScreenSize ScreenFromEnvironment() {
  ScreenSize screen;
  const char* text = std::getenv("TAVRO_SCREEN");
  if (!text) return screen;
  const char* end = text + std::strlen(text);
  int width = 0, height = 0;
  auto [afterWidth, widthError] = std::from_chars(text, end, width);
  // For "1280x720" the first parse stops at the 'x', and the second starts one character behind
  // it.
  if (widthError != std::errc() || afterWidth == end || *afterWidth != 'x') return screen;
  auto [afterHeight, heightError] = std::from_chars(afterWidth + 1, end, height);
  // from_chars accepts a minus sign, so the sign is checked here; trailing text as in "1280x720p"
  // is refused too.
  if (heightError != std::errc() || afterHeight != end || width <= 0 || height <= 0) return screen;
  return ScreenSize{width, height};
}

}  // namespace

bool FrameInsetsOf(uint32_t style, FrameInsets* insets) {
  // Tested before insets is written, so a refused style leaves the caller's value as it was.
  if (style & ~kKnownStyles) return false;
  *insets = FrameInsets{};
  if (style & (kWsCaption | kWsThickFrame)) {
    *insets = FrameInsets{kFrameBorder, kFrameBorder, kFrameBorder, kFrameBorder};
  }
  // One bit of kWsCaption is enough for the border, but the bar needs all of them: top is then 8 +
  // 23 = 31.
  if ((style & kWsCaption) == kWsCaption) insets->top += kCaptionHeight;
  return true;
}

// With a full caption, a client area of (0, 0, 640, 480) becomes (-8, -31, 648, 488).
bool AdjustWindowRect(Rect* rect, uint32_t style) {
  FrameInsets insets;
  if (!rect || !FrameInsetsOf(style, &insets)) return false;
  rect->left -= insets.left;
  rect->top -= insets.top;
  rect->right += insets.right;
  rect->bottom += insets.bottom;
  return true;
}

int GetSystemMetrics(int index) {
  const ScreenSize screen = ScreenFromEnvironment();
  switch (index) {
    case kSmCxScreen:
      return screen.width;
    case kSmCyScreen:
      return screen.height;
    default:
      return 0;
  }
}

}  // namespace tv
