#pragma once

namespace output {

// The pixel depths of the library's images: 8-bit grey, 16-bit grey of 10-bit words, 24 and
// 32-bit blue, green, red (and a fourth byte), 48 and 64-bit of 16-bit words.
inline bool IsImageDepth(int bitsPerPixel) {
  return bitsPerPixel == 8 || bitsPerPixel == 16 || bitsPerPixel == 24 || bitsPerPixel == 32 ||
         bitsPerPixel == 48 || bitsPerPixel == 64;
}

inline bool HasWordChannels(int bitsPerPixel) {
  return bitsPerPixel == 16 || bitsPerPixel == 48 || bitsPerPixel == 64;
}

}  // namespace output
