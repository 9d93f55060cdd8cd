#pragma once
#include <cstdint>

#include "imaging/raster_kernel.h"
#include "platform/gdi/gdi.h"

// An image buffer: a bottom-up bitmap of 8, 16, 24, 32, 48 or 64 bits per pixel, rows padded to
// 4 bytes, held in a bitmap section selected into its own memory device context so that it can
// be blitted directly while its pixels stay open to plain pointer access. Stored row 0 is the
// first line the sensor delivers (the top of the picture). When the system refuses a section the
// buffer lives in ordinary memory: the kernels work on it, the blits do not.
//
// Pixel work runs through Apply / ApplyScaled, which hand a kernel both buffers' raw pointers,
// strides and pixel sizes. The buffer has no lock; the camera's frame lock guards it.
class CDibImage {
 public:
  CDibImage();
  ~CDibImage();
  CDibImage(const CDibImage&) = delete;
  CDibImage& operator=(const CDibImage&) = delete;

  // 1, or 0: refused (width or height <= 0, bit count 0, more than tv::kMaxPicturePixels
  // pixels) leaves the buffer as it was; a failure
  // after that leaves it empty. The pixels start zeroed; 8 bits get the grey colour table.
  int Create(int width, int height, uint16_t bitCount);
  // A fresh zeroed buffer of the source's format (header, size, stride, bit count).
  int CopyFormat(const CDibImage* source);
  void Free();
  // Mode 0: the grey ramp into m_info and the section's table; mode 2: colors[0 .. count) into
  // the section's table at start. Always 1.
  int SetPalette(int mode, const tv::RgbQuad* colors, int start, int count);
  // Copies the source's rect (picture coordinates, whole source when null) to (x, y).
  int BlitFrom(const CDibImage* source, const RECT* rect, int x, int y);
  // Runs kernel from source into this buffer over rect at (x, y), both counting rows from the
  // last stored row, clipped against both buffers. 0 without a call when the kernel or source is
  // null or nothing remains; else the kernel's result.
  int Apply(imaging::RasterKernel kernel, const CDibImage* source, const RECT* rect, int x, int y,
            void* param1, void* param2);
  // Runs kernel from sourceRect of source into destRect of this buffer (null: whole buffers).
  // 0 without a call when the kernel or source is null, a buffer has no pixels, or a rectangle
  // is empty or reaches outside its buffer; else the kernel's result.
  int ApplyScaled(imaging::ScalingKernel kernel, const CDibImage* source, const RECT* sourceRect,
                  const RECT* destRect, void* param1, void* param2);

  int Width() const { return m_nWidth; }
  int Height() const { return m_nHeight; }
  int Stride() const { return m_nStride; }
  uint16_t BitCount() const { return m_nBitCount; }
  uint16_t BytesPerPixel() const { return m_nBitCount / 8; }
  int64_t PixelBytes() const { return int64_t{m_nHeight} * m_nStride; }
  uint8_t* Bits() const { return m_pBits; }
  tv::HDC DC() const { return m_hDC; }
  const tv::BitmapInfo& Info() const { return m_info; }

  tv::BitmapInfo m_info;
  tv::HDC m_hDC;
  tv::HBITMAP m_hBitmap;
  uint8_t* m_pBits;
  int32_t m_nWidth;
  int32_t m_nHeight;
  int32_t m_nStride;
  uint16_t m_nBitCount;
  tv::HGDIOBJ m_hOldBitmap;

 private:
  int MakeSection(tv::HDC reference);
};
