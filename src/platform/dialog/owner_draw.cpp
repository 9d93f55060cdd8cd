// Brushes, filling and text drawing into window surfaces for owner-drawn controls.
#include <algorithm>
#include <mutex>
#include <unordered_map>

#include "platform/dialog/dialog.h"
#include "platform/window/window_surface.h"

namespace tv {
namespace {

constexpr uint32_t kButtonFace = 0x00F0F0F0;

// Live brushes and their colours. Handles are never reused.
class BrushRegistry {
 public:
  std::mutex mutex;  // guards brushes and nextId_
  std::unordered_map<HBRUSH, uint32_t> brushes;

  // The caller holds mutex, since nextId_ changes here without a lock of its own. The first handle
  // is 0x10010, so the sequence does not start at null.
  HBRUSH NewHandle() {
    nextId_ += 0x10;
    return reinterpret_cast<HBRUSH>(nextId_);
  }

 private:
  uintptr_t nextId_ = 0x10000;
};

BrushRegistry& Brushes() {
  // Allocated once and never deleted, so a call made while static objects are being destroyed at
  // exit still finds it.
  static BrushRegistry* registry = new BrushRegistry;
  return *registry;
}

// Copies the colour out under the lock, so the caller can fill pixels without holding it. For a
// deleted or unknown handle *color stays as it was.
bool BrushColor(HBRUSH brush, uint32_t* color) {
  BrushRegistry& registry = Brushes();
  std::lock_guard lock(registry.mutex);
  auto it = registry.brushes.find(brush);
  if (it == registry.brushes.end()) return false;
  *color = it->second;
  return true;
}

// color holds red in its low byte, while the surface stores blue first. The rectangle is clipped
// to the view: columns -5 to 10 on a view 8 wide fill columns 0 to 7, and one wholly outside runs
// no loop.
void FillPixels(const SurfaceView& view, const Rect& rect, uint32_t color) {
  const uint8_t red = color & 0xFF, green = (color >> 8) & 0xFF, blue = (color >> 16) & 0xFF;
  const int left = std::max(rect.left, 0), right = std::min(rect.right, view.width);
  const int top = std::max(rect.top, 0), bottom = std::min(rect.bottom, view.height);
  for (int y = top; y < bottom; ++y) {
    uint8_t* pixel = view.bits + static_cast<ptrdiff_t>(y) * view.stride + left * 3;
    for (int x = left; x < right; ++x, pixel += 3) {
      pixel[0] = blue;
      pixel[1] = green;
      pixel[2] = red;
    }
  }
}

}  // namespace

uint32_t GetSysColor(int index) { return index == kColorBtnFace ? kButtonFace : 0; }

HBRUSH CreateSolidBrush(uint32_t color) {
  BrushRegistry& registry = Brushes();
  std::lock_guard lock(registry.mutex);
  const HBRUSH brush = registry.NewHandle();
  registry.brushes.emplace(brush, color);
  return brush;
}

bool DeleteBrush(HBRUSH brush) {
  BrushRegistry& registry = Brushes();
  std::lock_guard lock(registry.mutex);
  return registry.brushes.erase(brush) == 1;
}

bool FillRect(HDC dc, const Rect& rect, HBRUSH brush) {
  uint32_t color = 0;
  if (!BrushColor(brush, &color)) return false;
  const std::shared_ptr<WindowSurface> surface = WindowSurfaceOf(WindowFromDC(dc));
  if (!surface) return false;
  if (!surface->Draw([&](const SurfaceView& view) { FillPixels(view, rect, color); })) {
    return false;
  }
  // Reached only once the pixels are filled, so a failed draw leaves the recorded texts alone.
  surface->EraseTextsWithin(rect);
  return true;
}

bool DrawText(HDC dc, const std::string& text, const Rect& rect, uint32_t /*format*/) {
  // The format places glyphs within rect; headless the surface keeps the rectangle as given.
  const std::shared_ptr<WindowSurface> surface = WindowSurfaceOf(WindowFromDC(dc));
  // The background colour is read from dc at this moment, so SetBkColor must come before DrawText.
  return surface && surface->AddText(SurfaceText{text, rect, GetBkColor(dc)});
}

}  // namespace tv
