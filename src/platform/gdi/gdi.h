#pragma once
#include <cstdint>

#include "tavro/platform.h"

// Bitmaps with colour tables, device contexts and block copies, as the image buffer and the
// preview window need them. Handles are checked: an operation on a deleted bitmap or a released
// device context fails harmlessly (false / null / 0).
namespace tv {

using HDC = struct TvDeviceContext*;
using HBITMAP = struct TvBitmap*;
using HGDIOBJ = void*;

#pragma pack(push, 1)
struct BitmapInfoHeader {  // 40 bytes, the layout bitmap files carry
  uint32_t biSize;
  int32_t biWidth;
  int32_t biHeight;  // positive: bottom-up, stored row 0 is the bottom row of the picture
  uint16_t biPlanes;
  uint16_t biBitCount;
  uint32_t biCompression;
  uint32_t biSizeImage;
  int32_t biXPelsPerMeter;
  int32_t biYPelsPerMeter;
  uint32_t biClrUsed;
  uint32_t biClrImportant;
};
struct RgbQuad {
  uint8_t rgbBlue, rgbGreen, rgbRed, rgbReserved;
};
struct BitmapInfo {
  BitmapInfoHeader bmiHeader;
  RgbQuad bmiColors[256];
};
#pragma pack(pop)
static_assert(sizeof(BitmapInfoHeader) == 40);

constexpr uint32_t kSrcCopy = 0x00CC0020;

// The largest picture, in pixels, that an image or a window's client area may have: a sane bound
// far above any camera's, so that no size computation beyond it needs guarding and a mistaken
// size fails cleanly instead of taking gigabytes.
constexpr int64_t kMaxPicturePixels = 256'000'000;

// A bitmap whose pixel memory is returned in *bits: rows padded to 4 bytes, zero-filled. Bit
// counts 8, 16, 24, 32, 48, 64. 8-bit bitmaps take the colour table of info. null on failure.
HBITMAP CreateDIBSection(HDC reference, const BitmapInfo* info, void** bits);
// A memory device context; reference may be null or a window's context.
HDC CreateCompatibleDC(HDC reference);
bool DeleteDC(HDC dc);
// Selects a bitmap into a memory context; returns the object it displaced (a context starts with
// a stock placeholder object), null on failure.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
bool DeleteObject(HGDIOBJ object);  // false while the bitmap is selected into a context
// Sets entries of the colour table of the bitmap selected into dc; returns the count set.
int SetDIBColorTable(HDC dc, int start, int count, const RgbQuad* colors);
int GetDIBColorTable(HDC dc, int start, int count, RgbQuad* colors);

// The device context of a window's client area (its surface); null for a window without one.
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);  // 1 released, 0 not this window's context
// The window whose client area a context draws into; null for a memory context or a bad handle.
HWND WindowFromDC(HDC dc);
// The background colour (0x00BBGGRR) text is drawn on; a context starts with white. Both return
// the previous colour, 0 for a bad handle (SetBkColor then changes nothing).
uint32_t SetBkColor(HDC dc, uint32_t color);
uint32_t GetBkColor(HDC dc);

// Copies a rectangle from source to destination. Coordinates are picture coordinates (row 0 at
// the top) whatever the bitmap's storage order. Sources of 8 bits (through the colour table), 24
// and 32 bits; destinations of 8 bits (source of 8 bits only) and 24 bits, and window surfaces.
// Clips to both. An 8-bit copy moves the indices as they are; a window's context is a destination
// only. Only kSrcCopy is supported. false for bad handles or formats.
bool BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy,
            uint32_t rop);
// Scales a rectangle by nearest neighbour; a negative extent mirrors along that axis (the source
// rectangle then runs from its origin towards smaller coordinates).
bool StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy,
                int sourceWidth, int sourceHeight, uint32_t rop);

// Live bitmaps and device contexts of the process, and the most it may hold at once (like the
// system's per-process quota): creating one more fails. SetGdiHandleQuota returns the old quota.
int GdiHandleCount();
int SetGdiHandleQuota(int quota);

}  // namespace tv
