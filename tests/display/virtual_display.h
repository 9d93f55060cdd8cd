#pragma once
#include <cstdint>
#include <string>
#include <vector>

// X11's own types, without its header (whose macros clash with the test framework's names).
struct _XDisplay;
using Display = _XDisplay;
using Window = unsigned long;

namespace display_test {

// An X server of its own for the test process (Xvfb on a free display number), started before
// the first test and stopped when the process ends; DISPLAY names it and TAVRO_DISPLAY no longer
// keeps windows off screen. Every test is skipped, saying why, where Xvfb is not installed.
constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 1024;
Display* TestDisplay();

// A picture as top-down 24-bit BGR rows padded to 4 bytes, as the library delivers frames.
struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> bgr;
  int Stride() const { return (width * 3 + 3) & ~3; }
  const uint8_t* At(int x, int y) const { return bgr.data() + y * Stride() + x * 3; }
};

// What the screen shows of a window's area (x, y, width, height); empty for a window gone.
Picture Screenshot(Window window, int x, int y, int width, int height);
// Nearest-neighbour scaling to width x height, as the library scales the picture to a window
// (rows counted from the bottom).
Picture ScaledNearest(const Picture& picture, int width, int height);
// The number of pixels where two pictures of one size differ; every pixel when the sizes do.
int DifferingPixels(const Picture& a, const Picture& b);
// Writes the picture as a PNG file; false when it cannot.
bool WritePng(const Picture& picture, const std::string& path);

// The first window below the root whose title is title; 0 when none is there.
Window FindWindowTitled(const std::string& title);
// Waits up to timeoutMs for the window titled title to appear; 0 when it does not.
Window WaitForWindowTitled(const std::string& title, int timeoutMs = 10000);
// The sanitizers' suppressions for the toolkit's own libraries (not built with them), for this
// process and for programs it starts (LSAN_OPTIONS and TSAN_OPTIONS suppressions=FILE).
const char* ToolkitLeakSuppressions();
const char* ToolkitRaceSuppressions();

// Closes a top-level window as a window manager does for its close box.
void AskWindowToClose(Window window);

}  // namespace display_test
