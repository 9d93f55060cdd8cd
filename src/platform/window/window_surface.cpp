/*
 * Keeps a window's pixels, drawn texts and draw count behind one mutex, which each method holds
 * for its whole body. Readers therefore get copies and never references into the surface. Closing
 * only sets a flag: the last picture stays readable while new texts are refused.
 */
#include "platform/window/window_surface.h"

namespace tv {
namespace {

// Rounds the row up to a multiple of 4 bytes: width 5 needs 15 bytes and gets 16.
int SurfaceStride(int width) { return (width * 3 + 3) & ~3; }

}  // namespace

WindowSurface::WindowSurface(int width, int height) { Resize(width, height); }

void WindowSurface::Resize(int width, int height) {
  std::lock_guard lock(mutex_);
  if (width == width_ && height == height_) return;
  width_ = width;
  height_ = height;
  stride_ = SurfaceStride(width);
  pixels_.assign(static_cast<size_t>(stride_) * static_cast<size_t>(height), 0);
  texts_.clear();
}

void WindowSurface::Close() {
  std::lock_guard lock(mutex_);
  closed_ = true;
}

void WindowSurface::Read(SurfaceCopy* copy) const {
  std::lock_guard lock(mutex_);
  copy->width = width_;
  copy->height = height_;
  copy->stride = stride_;
  copy->pixels.assign(pixels_.begin(), pixels_.end());
}

uint64_t WindowSurface::DrawCount() const {
  std::lock_guard lock(mutex_);
  return draws_;
}

bool WindowSurface::AddText(SurfaceText text) {
  std::lock_guard lock(mutex_);
  if (closed_) return false;
  texts_.push_back(std::move(text));
  ++draws_;
  return true;
}

void WindowSurface::EraseTextsWithin(const Rect& area) {
  std::lock_guard lock(mutex_);
  std::erase_if(texts_, [&area](const SurfaceText& text) {
    // Shared edges count as inside; a text reaching one pixel beyond area stays.
    return text.rect.left >= area.left && text.rect.top >= area.top &&
           text.rect.right <= area.right && text.rect.bottom <= area.bottom;
  });
}

std::vector<SurfaceText> WindowSurface::Texts() const {
  std::lock_guard lock(mutex_);
  // The copy is made before the lock is released.
  return texts_;
}

}  // namespace tv
