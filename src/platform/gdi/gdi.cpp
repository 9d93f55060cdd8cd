#include "platform/gdi/gdi.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <unordered_map>
#include <vector>

#include "platform/display/display_backend.h"
#include "platform/gdi/pixel_copy.h"
#include "platform/window/window_surface.h"

namespace tv {
namespace {

constexpr int kDefaultHandleQuota = 10000;
constexpr int kColorTableSize = 256;
constexpr uint32_t kWhite = 0x00FFFFFF;

// What a memory context holds before the library selects a bitmap into it, so the library has
// something to put back. It cannot be drawn from or deleted.
const HGDIOBJ kStockBitmap = reinterpret_cast<HGDIOBJ>(uintptr_t{0x10});

struct Bitmap {
  int width = 0, height = 0, stride = 0, bitCount = 0;
  RgbQuad colors[kColorTableSize] = {};
  std::unique_ptr<uint8_t[]> pixels;
  HGDIOBJ selectedInto = nullptr;  // the memory context holding it, if any

  size_t PixelBytes() const { return static_cast<size_t>(stride) * static_cast<size_t>(height); }
  PixelPlane Plane(uint8_t* bits, const RgbQuad* table) const {
    return PixelPlane{bits, width, height, stride, bitCount, true, table};
  }
};

// A memory context holds a selected object; a window context draws into the window's surface.
struct DeviceContext {
  HGDIOBJ selected = kStockBitmap;
  HWND window = nullptr;
  std::shared_ptr<WindowSurface> surface;
  uint32_t background = kWhite;
};

// Live bitmaps and contexts by handle. One handle space for both, never reused, so a handle of
// a deleted object stays unknown and a handle is never mistaken for an object of the other kind.
class GdiRegistry {
 public:
  std::mutex mutex;
  std::unordered_map<HGDIOBJ, std::shared_ptr<Bitmap>> bitmaps;
  std::unordered_map<HGDIOBJ, DeviceContext> contexts;
  int quota = kDefaultHandleQuota;

  bool Full() const { return static_cast<int64_t>(bitmaps.size() + contexts.size()) >= quota; }

  HGDIOBJ NewHandle() {
    nextId_ += 0x10;
    return reinterpret_cast<HGDIOBJ>(nextId_);
  }

  std::shared_ptr<Bitmap> FindBitmap(HGDIOBJ handle) const {
    auto it = bitmaps.find(handle);
    return it == bitmaps.end() ? nullptr : it->second;
  }

  DeviceContext* FindContext(HGDIOBJ handle) {
    auto it = contexts.find(handle);
    return it == contexts.end() ? nullptr : &it->second;
  }

  // The bitmap selected into a memory context; null for other contexts or the stock object.
  std::shared_ptr<Bitmap> SelectedBitmap(HGDIOBJ dc) {
    const DeviceContext* context = FindContext(dc);
    return context && !context->surface ? FindBitmap(context->selected) : nullptr;
  }

 private:
  uintptr_t nextId_ = 0x10000;
};

// Never destroyed: worker threads may still draw while the process exits.
GdiRegistry& Registry() {
  static GdiRegistry* registry = new GdiRegistry;
  return *registry;
}

bool IsSupportedBitCount(int bitCount) {
  switch (bitCount) {
    case 8:
    case 16:
    case 24:
    case 32:
    case 48:
    case 64:
      return true;
    default:
      return false;
  }
}

// A new bitmap for the header, with zeroed pixel memory; null when the header is not one this
// host makes (bottom-up, uncompressed, one plane) or the memory cannot be had.
std::shared_ptr<Bitmap> MakeBitmap(const BitmapInfo& info) {
  const BitmapInfoHeader& header = info.bmiHeader;
  if (header.biSize != sizeof(BitmapInfoHeader) || header.biWidth <= 0 || header.biHeight <= 0 ||
      header.biPlanes != 1 || header.biCompression != 0 ||
      !IsSupportedBitCount(header.biBitCount)) {
    return nullptr;
  }
  const int64_t stride = (int64_t{header.biWidth} * header.biBitCount + 31) / 32 * 4;
  if (stride * header.biHeight > INT32_MAX) return nullptr;
  auto bitmap = std::make_shared<Bitmap>();
  bitmap->width = header.biWidth;
  bitmap->height = header.biHeight;
  bitmap->stride = static_cast<int>(stride);
  bitmap->bitCount = header.biBitCount;
  bitmap->pixels.reset(new (std::nothrow) uint8_t[bitmap->PixelBytes()]());
  if (!bitmap->pixels) return nullptr;
  if (header.biBitCount == 8) std::memcpy(bitmap->colors, info.bmiColors, sizeof(bitmap->colors));
  return bitmap;
}

// Runs access(bitmap) on the 8-bit bitmap selected into dc with the entries [start, start + n)
// clipped to the table; returns n, or 0 when there is no such bitmap or range.
template <typename AccessFn>
int AccessColorTable(HDC dc, int start, int count, AccessFn access) {
  if (start < 0 || start >= kColorTableSize || count <= 0) return 0;
  GdiRegistry& registry = Registry();
  std::lock_guard lock(registry.mutex);
  const std::shared_ptr<Bitmap> bitmap = registry.SelectedBitmap(dc);
  if (!bitmap || bitmap->bitCount != 8) return 0;
  const int n = std::min(count, kColorTableSize - start);
  access(bitmap->colors + start, n);
  return n;
}

// What a blit reads and writes, taken under the registry lock so that the objects stay alive
// (and the colour table stays put) while the pixels are copied without it.
struct BlitObjects {
  std::shared_ptr<Bitmap> source;
  RgbQuad sourceColors[kColorTableSize];
  std::shared_ptr<Bitmap> destBitmap;
  std::shared_ptr<WindowSurface> destSurface;
  HWND destWindow = nullptr;
};

bool TakeBlitObjects(HDC dest, HDC source, BlitObjects* objects) {
  GdiRegistry& registry = Registry();
  std::lock_guard lock(registry.mutex);
  objects->source = registry.SelectedBitmap(source);
  const DeviceContext* destContext = registry.FindContext(dest);
  if (!objects->source || !destContext) return false;
  std::memcpy(objects->sourceColors, objects->source->colors, sizeof(objects->sourceColors));
  if (destContext->surface) {
    objects->destSurface = destContext->surface;
    objects->destWindow = destContext->window;
    return true;
  }
  objects->destBitmap = registry.FindBitmap(destContext->selected);
  return objects->destBitmap != nullptr;
}

bool Blit(HDC dest, const BlitArea& destArea, HDC source, const BlitArea& sourceArea,
          uint32_t rop) {
  if (rop != kSrcCopy) return false;
  BlitObjects objects;
  if (!TakeBlitObjects(dest, source, &objects)) return false;
  const Bitmap& from = *objects.source;
  PixelPlane sourcePlane = from.Plane(from.pixels.get(), objects.sourceColors);

  if (objects.destSurface) {
    const PixelPlane surfaceFormat{nullptr, 0, 0, 0, 24, false, nullptr};
    if (!CanCopyPixels(surfaceFormat, sourcePlane)) return false;
    const bool drawn = objects.destSurface->Draw([&](const SurfaceView& view) {
      const PixelPlane target{view.bits, view.width, view.height, view.stride, 24, false, nullptr};
      StretchPixels(target, destArea, sourcePlane, sourceArea);
    });
    if (DisplayBackend* display = drawn ? Display() : nullptr) {
      display->SurfaceDrawn(objects.destWindow);
    }
    return drawn;
  }

  const Bitmap& to = *objects.destBitmap;
  const PixelPlane target = to.Plane(to.pixels.get(), nullptr);
  if (!CanCopyPixels(target, sourcePlane)) return false;
  // A bitmap copied onto itself is read from a snapshot, so overlapping areas come out whole.
  std::vector<uint8_t> snapshot;
  if (&from == &to) {
    snapshot.assign(from.pixels.get(), from.pixels.get() + from.PixelBytes());
    sourcePlane.bits = snapshot.data();
  }
  StretchPixels(target, destArea, sourcePlane, sourceArea);
  return true;
}

}  // namespace

HBITMAP CreateDIBSection(HDC reference, const BitmapInfo* info, void** bits) {
  if (!info) return nullptr;
  std::shared_ptr<Bitmap> bitmap = MakeBitmap(*info);
  if (!bitmap) return nullptr;
  GdiRegistry& registry = Registry();
  std::lock_guard lock(registry.mutex);
  if (registry.Full() || (reference && !registry.FindContext(reference))) return nullptr;
  const HGDIOBJ handle = registry.NewHandle();
  if (bits) *bits = bitmap->pixels.get();
  registry.bitmaps.emplace(handle, std::move(bitmap));
  return static_cast<HBITMAP>(handle);
}

HDC CreateCompatibleDC(HDC reference) {
  GdiRegistry& registry = Registry();
  std::lock_guard lock(registry.mutex);
  if (registry.Full() || (reference && !registry.FindContext(reference))) return nullptr;
  const HGDIOBJ handle = registry.NewHandle();
  registry.contexts.emplace(handle, DeviceContext{});
  return static_cast<HDC>(handle);
}

bool DeleteDC(HDC dc) {
  GdiRegistry& registry = Registry();
  std::lock_guard lock(registry.mutex);
  const DeviceContext* context = registry.FindContext(dc);
  if (!context || context->surface) return false;  // window contexts go back through ReleaseDC
  if (const std::shared_ptr<Bitmap> bitmap = registry.FindBitmap(context->selected)) {
    bitmap->selectedInto = nullptr;
  }
  registry.contexts.erase(dc);
  return true;
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
  GdiRegistry& registry = Registry();
  std::lock_guard lock(registry.mutex);
  DeviceContext* context = registry.FindContext(dc);
  if (!context || context->surface) return nullptr;
  const std::shared_ptr<Bitmap> incoming = registry.FindBitmap(object);
  if (!incoming && object != kStockBitmap) return nullptr;
  // A bitmap lives in one context at a time.
  if (incoming && incoming->selectedInto && incoming->selectedInto != dc) return nullptr;
  const HGDIOBJ displaced = context->selected;
  if (const std::shared_ptr<Bitmap> outgoing = registry.FindBitmap(displaced)) {
    outgoing->selectedInto = nullptr;
  }
  if (incoming) incoming->selectedInto = dc;
  context->selected = object;
  return displaced;
}

bool DeleteObject(HGDIOBJ object) {
  GdiRegistry& registry = Registry();
  std::lock_guard lock(registry.mutex);
  const std::shared_ptr<Bitmap> bitmap = registry.FindBitmap(object);
  if (!bitmap || bitmap->selectedInto) return false;
  registry.bitmaps.erase(object);
  return true;
}

int SetDIBColorTable(HDC dc, int start, int count, const RgbQuad* colors) {
  if (!colors) return 0;
  return AccessColorTable(
      dc, start, count, [colors](RgbQuad* table, int n) { std::copy(colors, colors + n, table); });
}

int GetDIBColorTable(HDC dc, int start, int count, RgbQuad* colors) {
  if (!colors) return 0;
  return AccessColorTable(dc, start, count, [colors](const RgbQuad* table, int n) {
    std::copy(table, table + n, colors);
  });
}

HDC GetDC(HWND window) {
  std::shared_ptr<WindowSurface> surface = WindowSurfaceOf(window);
  if (!surface) return nullptr;
  GdiRegistry& registry = Registry();
  std::lock_guard lock(registry.mutex);
  if (registry.Full()) return nullptr;
  const HGDIOBJ handle = registry.NewHandle();
  DeviceContext context;
  context.window = window;
  context.surface = std::move(surface);
  registry.contexts.emplace(handle, std::move(context));
  return static_cast<HDC>(handle);
}

int ReleaseDC(HWND window, HDC dc) {
  GdiRegistry& registry = Registry();
  std::lock_guard lock(registry.mutex);
  const DeviceContext* context = registry.FindContext(dc);
  if (!context || !context->surface || context->window != window) return 0;
  registry.contexts.erase(dc);
  return 1;
}

HWND WindowFromDC(HDC dc) {
  GdiRegistry& registry = Registry();
  std::lock_guard lock(registry.mutex);
  const DeviceContext* context = registry.FindContext(dc);
  return context ? context->window : nullptr;
}

uint32_t SetBkColor(HDC dc, uint32_t color) {
  GdiRegistry& registry = Registry();
  std::lock_guard lock(registry.mutex);
  DeviceContext* context = registry.FindContext(dc);
  if (!context) return 0;
  const uint32_t previous = context->background;
  context->background = color;
  return previous;
}

uint32_t GetBkColor(HDC dc) {
  GdiRegistry& registry = Registry();
  std::lock_guard lock(registry.mutex);
  const DeviceContext* context = registry.FindContext(dc);
  return context ? context->background : 0;
}

bool BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy,
            uint32_t rop) {
  return Blit(dest, BlitArea{x, y, width, height}, source, BlitArea{sx, sy, width, height}, rop);
}

bool StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy,
                int sourceWidth, int sourceHeight, uint32_t rop) {
  return Blit(dest, BlitArea{x, y, width, height}, source,
              BlitArea{sx, sy, sourceWidth, sourceHeight}, rop);
}

int GdiHandleCount() {
  GdiRegistry& registry = Registry();
  std::lock_guard lock(registry.mutex);
  return static_cast<int>(registry.bitmaps.size() + registry.contexts.size());
}

int SetGdiHandleQuota(int quota) {
  GdiRegistry& registry = Registry();
  std::lock_guard lock(registry.mutex);
  const int previous = registry.quota;
  registry.quota = quota;
  return previous;
}

}  // namespace tv
