#pragma once
#include <cstdint>

#include "imaging/dib_image.h"

namespace output {

// Turns the camera's output image, of any of its depths, into the 24-bit bottom-up frame an AVI
// file holds: blue, green, red, rows padded to 4 bytes, the image's stored row 0 (the top of the
// picture) as the frame's last row. The work buffers are made once per recording.
class AviFrameConverter {
 public:
  // Work buffers for frames of width x height; 1, or 0 when they cannot be made.
  int Create(int width, int height);
  void Free();
  // The frame converted from image, AviWriter::FrameBytes() bytes valid until the next call;
  // null when the image does not have the work buffers' size or one of the six depths, or a
  // conversion failed.
  const uint8_t* Convert(const CDibImage& image);

 private:
  CDibImage frame_;  // 24 bits: the frame for 8, 16, 24 and 32-bit images
  CDibImage work_;   // 24 bits: the 8-bit image looked up, or the frame for 48 and 64 bits
  CDibImage grey_;   // 8 bits, grey table: the 16-bit image taken to 8 bits
};

}  // namespace output
