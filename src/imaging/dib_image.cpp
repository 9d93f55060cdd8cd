/*
 * Allocates, describes and releases one pixel buffer, and runs pixel kernels from another buffer
 * into it. Create and CopyFormat both empty the buffer through Free, fill in the format and end in
 * MakeSection, which obtains a bitmap section or, failing that, heap memory. Free relies on
 * m_hBitmap to tell which of the two m_pBits points to. Apply clips and flips the caller's
 * rectangle before calling its kernel, while ApplyScaled refuses a rectangle that does not fit.
 */
#include "imaging/dib_image.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kPaletteGreyRamp = 0;
constexpr int kPaletteLoad = 2;
constexpr int kColorCount = 256;

// Whether rect is a non-empty rectangle lying wholly inside a width x height buffer.
bool LiesInside(const RECT& rect, int width, int height) {
  // Right and bottom are exclusive, so they may equal the buffer's size; a zero-sized buffer holds
  // no rectangle at all.
  return rect.left >= 0 && rect.top >= 0 && rect.left < rect.right && rect.top < rect.bottom &&
         rect.right <= width && rect.bottom <= height;
}

}  // namespace

CDibImage::CDibImage()
    : m_info{},
      m_hDC(nullptr),
      m_hBitmap(nullptr),
      m_pBits(nullptr),
      m_nWidth(0),
      m_nHeight(0),
      m_nStride(0),
      m_nBitCount(0),
      m_hOldBitmap(nullptr) {
  // GDI reads biSize to learn which header it is given. Create never sets it, so it has to stay
  // filled in even while the buffer is empty.
  m_info.bmiHeader.biSize = sizeof(tv::BitmapInfoHeader);
}

CDibImage::~CDibImage() { Free(); }

int CDibImage::Create(int width, int height, uint16_t bitCount) {
  if (width <= 0 || height <= 0 || bitCount == 0 ||
      int64_t{width} * height > tv::kMaxPicturePixels) {
    return 0;
  }
  Free();
  // Rounds the row up to 4 bytes: 5 pixels of 24 bits take 15 bytes, and (15 + 3) & ~3 gives 16.
  // The sum is 64-bit so that the check below sees the true value.
  const int64_t stride = (int64_t{width} * (bitCount / 8) + 3) & ~int64_t{3};
  if (stride > INT32_MAX) return 0;
  tv::BitmapInfoHeader& header = m_info.bmiHeader;
  header.biPlanes = 1;
  header.biWidth = width;
  header.biHeight = height;
  header.biBitCount = bitCount;
  header.biCompression = 0;
  m_nWidth = width;
  m_nHeight = height;
  m_nStride = static_cast<int32_t>(stride);
  m_nBitCount = bitCount;
  return MakeSection(nullptr);
}

int CDibImage::CopyFormat(const CDibImage* source) {
  if (!source || source->m_nWidth <= 0 || source->m_nHeight <= 0 || source->m_nBitCount == 0) {
    return 0;
  }
  // Taken before Free, which would otherwise wipe a buffer copying its own format.
  const tv::BitmapInfoHeader header = source->m_info.bmiHeader;
  const int32_t width = source->m_nWidth, height = source->m_nHeight, stride = source->m_nStride;
  const uint16_t bitCount = source->m_nBitCount;
  // Free deletes this buffer's own device context, so a buffer copying itself must not keep that
  // handle as its reference.
  const tv::HDC reference = source == this ? nullptr : source->m_hDC;
  Free();
  // Only the header is carried over, not the colour table: an 8-bit copy gets the grey ramp again
  // in MakeSection.
  m_info.bmiHeader = header;
  m_nWidth = width;
  m_nHeight = height;
  m_nStride = stride;
  m_nBitCount = bitCount;
  return MakeSection(reference);
}

int CDibImage::MakeSection(tv::HDC reference) {
  // Must precede CreateDIBSection, which takes the section's initial colours from m_info. No
  // device context exists yet, so only m_info is written here.
  if (m_nBitCount == 8) SetPalette(kPaletteGreyRamp, nullptr, 0, 0);
  void* bits = nullptr;
  m_hBitmap = tv::CreateDIBSection(reference, &m_info, &bits);
  if (m_hBitmap) {
    m_pBits = static_cast<uint8_t*>(bits);
    m_hDC = tv::CreateCompatibleDC(nullptr);
    m_hOldBitmap = m_hDC ? tv::SelectObject(m_hDC, m_hBitmap) : nullptr;
    // A section that cannot be selected ends in failure; the heap fallback below serves only a
    // refused section.
    if (!m_hOldBitmap) {
      Free();
      return 0;
    }
    return 1;
  }
  // No section: ordinary zeroed memory, usable by the kernels though not by the blits.
  const int64_t bytes = PixelBytes();
  m_pBits = bytes > 0 ? static_cast<uint8_t*>(std::calloc(static_cast<size_t>(bytes), 1)) : nullptr;
  if (!m_pBits) {
    Free();
    return 0;
  }
  return 1;
}

void CDibImage::Free() {
  if (m_hBitmap) {
    // GDI does not delete a bitmap that is still selected into a device context, so the old one
    // goes back in first, and the context itself is deleted last.
    tv::SelectObject(m_hDC, m_hOldBitmap);
    tv::DeleteObject(m_hBitmap);
    m_hBitmap = nullptr;
    m_hOldBitmap = nullptr;
    m_pBits = nullptr;  // the section's own memory
  }
  if (m_hDC) {
    tv::DeleteDC(m_hDC);
    m_hDC = nullptr;
  }
  // Only heap memory from MakeSection's fallback can still be here; for a section the pointer is
  // already null, which free ignores.
  std::free(m_pBits);
  m_pBits = nullptr;
  m_nWidth = m_nHeight = m_nStride = 0;
  m_nBitCount = 0;
  std::memset(&m_info, 0, sizeof(m_info));
  m_info.bmiHeader.biSize = sizeof(tv::BitmapInfoHeader);
}

int CDibImage::SetPalette(int mode, const tv::RgbQuad* colors, int start, int count) {
  if (mode == kPaletteGreyRamp) {
    for (int i = 0; i < kColorCount; ++i) {
      const auto level = static_cast<uint8_t>(i);
      m_info.bmiColors[i] = tv::RgbQuad{level, level, level, 0};
    }
    if (m_hDC) tv::SetDIBColorTable(m_hDC, 0, kColorCount, m_info.bmiColors);
  } else if (mode == kPaletteLoad && m_hDC) {
    tv::SetDIBColorTable(m_hDC, start, count, colors);
  }
  return 1;
}

int CDibImage::BlitFrom(const CDibImage* source, const RECT* rect, int x, int y) {
  if (!source) return 0;
  const RECT area = rect ? *rect : RECT{0, 0, source->m_nWidth, source->m_nHeight};
  const int64_t width = int64_t{area.right} - area.left;
  const int64_t height = int64_t{area.bottom} - area.top;
  // The difference of two 32-bit edges can need 33 bits, so the extents are checked before being
  // narrowed for BitBlt.
  if (width < INT32_MIN || width > INT32_MAX || height < INT32_MIN || height > INT32_MAX) return 0;
  return tv::BitBlt(m_hDC, x, y, static_cast<int>(width), static_cast<int>(height), source->m_hDC,
                    area.left, area.top, tv::kSrcCopy)
             ? 1
             : 0;
}

int CDibImage::Apply(imaging::RasterKernel kernel, const CDibImage* source, const RECT* rect, int x,
                     int y, void* param1, void* param2) {
  if (!kernel || !source) return 0;
  const int64_t destWidth = m_nWidth, destHeight = m_nHeight;
  const int64_t sourceWidth = source->m_nWidth, sourceHeight = source->m_nHeight;
  // Caller coordinates count rows from the last stored row. 64-bit arithmetic throughout, so
  // no caller rectangle can overflow.
  const RECT whole{0, 0, source->m_nWidth, source->m_nHeight};
  const RECT& r = rect ? *rect : whole;
  int64_t tLeft = x, tTop = y;
  int64_t tRight = tLeft + (int64_t{r.right} - r.left);
  int64_t tBottom = tTop + (int64_t{r.bottom} - r.top);
  if (tRight <= 0 || tBottom <= 0 || tLeft >= destWidth || tTop >= destHeight) return 0;

  // Clip to the destination first. With x = -20 and a rect spanning columns 10 to 60, the target
  // -20 to 30 becomes 0 to 30.
  tLeft = std::max<int64_t>(tLeft, 0);
  tTop = std::max<int64_t>(tTop, 0);
  tRight = std::min(tRight, destWidth);
  tBottom = std::min(tBottom, destHeight);

  // Moves the source start by whatever was clipped off the target, keeping pixels paired: in that
  // example qLeft = 10 + (0 + 20) = 30 and qRight = 60.
  int64_t qLeft = r.left + (tLeft - x);
  int64_t qTop = r.top + (tTop - y);
  int64_t qRight = qLeft + (tRight - tLeft);
  int64_t qBottom = qTop + (tBottom - tTop);
  if (qRight <= 0 || qBottom <= 0 || qLeft >= sourceWidth || qTop >= sourceHeight) return 0;

  // Clip the source and cut the destination by the same amounts, side by side.
  const int64_t cutLeft = std::max<int64_t>(0, -qLeft);
  const int64_t cutTop = std::max<int64_t>(0, -qTop);
  const int64_t cutRight = std::max<int64_t>(0, qRight - sourceWidth);
  const int64_t cutBottom = std::max<int64_t>(0, qBottom - sourceHeight);
  // Both sides shrink together, so their sizes stay equal. If the source is only 50 wide, cutRight
  // is 10, leaving source columns 30 to 50 and target columns 0 to 20.
  qLeft += cutLeft;
  tLeft += cutLeft;
  qTop += cutTop;
  tTop += cutTop;
  qRight -= cutRight;
  tRight -= cutRight;
  qBottom -= cutBottom;
  tBottom -= cutBottom;
  // Also catches an empty or inverted caller rectangle, which can pass the two overlap tests
  // above.
  if (tRight <= tLeft || tBottom <= tTop) return 0;

  // Turns caller rows into stored rows. The flip swaps the edges, so the bottom one gives the new
  // top: in a source of 480 rows, caller rows 0 to 100 become stored rows 380 to 480. The
  // destination row is flipped the same way from tBottom.
  const RECT stored{static_cast<int32_t>(qLeft), static_cast<int32_t>(sourceHeight - qBottom),
                    static_cast<int32_t>(qRight), static_cast<int32_t>(sourceHeight - qTop)};
  return kernel(m_pBits, source->m_pBits, &stored, static_cast<int32_t>(tLeft),
                static_cast<int32_t>(destHeight - tBottom), BytesPerPixel(),
                source->BytesPerPixel(), m_nStride, source->m_nStride, param1, param2);
}

int CDibImage::ApplyScaled(imaging::ScalingKernel kernel, const CDibImage* source,
                           const RECT* sourceRect, const RECT* destRect, void* param1,
                           void* param2) {
  if (!kernel || !source || !m_pBits || !source->m_pBits) return 0;
  const RECT dest = destRect ? *destRect : RECT{0, 0, m_nWidth, m_nHeight};
  const RECT from = sourceRect ? *sourceRect : RECT{0, 0, source->m_nWidth, source->m_nHeight};
  // The kernel trusts its rectangles, so one reaching outside a buffer is refused here.
  if (!LiesInside(dest, m_nWidth, m_nHeight) ||
      !LiesInside(from, source->m_nWidth, source->m_nHeight)) {
    return 0;
  }
  // Unlike in Apply, the rectangles go through as given, without a row flip, along with both
  // buffers' full sizes.
  return kernel(m_pBits, source->m_pBits, &dest, &from, SIZE{m_nWidth, m_nHeight},
                SIZE{source->m_nWidth, source->m_nHeight}, BytesPerPixel(), source->BytesPerPixel(),
                m_nStride, source->m_nStride, param1, param2);
}
