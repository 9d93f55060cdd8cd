#pragma once
#include "imaging/bayer_conversion.h"
#include "imaging/dib_image.h"

namespace camera {

// How the frame processing checks the camera's image buffers before a step touches them. A buffer
// may be empty, or still sized for another colour mode or capture window when a setting changed
// during acquisition; a step whose buffers do not match is skipped, so nothing is read or written
// outside a buffer.

inline imaging::PixelPlane PlaneOf(const CDibImage& image) {
  return {image.Bits(), image.Width(), image.Height(), image.Stride(), image.BytesPerPixel()};
}

// A raw frame the pipeline works on: pixel memory of 8-bit or 16-bit samples.
inline bool IsRawFrame(const CDibImage* image) {
  return image != nullptr && image->Bits() != nullptr &&
         (image->BytesPerPixel() == 1 || image->BytesPerPixel() == 2);
}

// dest can take the Bayer conversion of raw: the same width and height, 8-bit samples into 24 or 32
// bits, 16-bit samples into 48 or 64.
inline bool HoldsBayerConversion(const CDibImage* dest, const CDibImage* raw) {
  if (!IsRawFrame(raw) || dest == nullptr || dest->Bits() == nullptr) return false;
  if (dest->Width() != raw->Width() || dest->Height() != raw->Height()) return false;
  const int sampleBytes = raw->BytesPerPixel();
  return dest->BytesPerPixel() == 3 * sampleBytes || dest->BytesPerPixel() == 4 * sampleBytes;
}

// Both have pixel memory of the same geometry and format, so one's pixel memory can be copied over
// the other's.
inline bool SameFormat(const CDibImage& a, const CDibImage& b) {
  return a.Bits() != nullptr && b.Bits() != nullptr && a.Width() == b.Width() &&
         a.Height() == b.Height() && a.BitCount() == b.BitCount() && a.Stride() == b.Stride();
}

}  // namespace camera
