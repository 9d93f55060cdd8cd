#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/window/window.h"

namespace tv {

// The pixels of a surface while it is locked for drawing: top-down 24-bit BGR, rows padded to 4.
struct SurfaceView {
  uint8_t* bits;
  int width, height, stride;
};

// A text drawn into a surface. Headless there is no font to draw glyphs with, so the surface
// keeps each text with its rectangle and background colour (0x00BBGGRR): what a reader sees.
struct SurfaceText {
  std::string text;
  Rect rect;
  uint32_t background;
};

// The in-memory picture of a window's client area. Drawing threads and the window's own thread
// (resizing, destroying) meet here, so every access takes the surface's lock; once the window is
// destroyed the surface is closed and later draws fail instead of touching freed memory.
class WindowSurface {
 public:
  WindowSurface(int width, int height);

  // Keeps the pixels and texts when the size is unchanged, else starts black and empty at the
  // new size.
  void Resize(int width, int height);
  void Close();

  // Runs draw(SurfaceView) under the lock and counts one frame; false once closed.
  template <typename DrawFn>
  bool Draw(DrawFn&& draw) {
    std::lock_guard lock(mutex_);
    if (closed_) return false;
    draw(SurfaceView{pixels_.data(), width_, height_, stride_});
    ++draws_;
    return true;
  }

  void Read(SurfaceCopy* copy) const;
  uint64_t DrawCount() const;

  // Keeps a drawn text and counts one frame; false once closed.
  bool AddText(SurfaceText text);
  // Forgets the texts whose rectangles lie wholly within area (painted over).
  void EraseTextsWithin(const Rect& area);
  std::vector<SurfaceText> Texts() const;

 private:
  mutable std::mutex mutex_;
  int width_ = 0, height_ = 0, stride_ = 0;
  std::vector<uint8_t> pixels_;
  std::vector<SurfaceText> texts_;  // in drawing order
  uint64_t draws_ = 0;
  bool closed_ = false;
};

// The surface of a live window with a client area; null for an unknown or message-only window.
std::shared_ptr<WindowSurface> WindowSurfaceOf(HWND window);

}  // namespace tv
