#pragma once
#include <cstdint>

#include "imaging/dib_image.h"
#include "output/avi_writer.h"

namespace output {

// Turns the camera's output image, of any of its depths, into the 24-bit bottom-up frame an AVI
// file holds: blue, green, red, rows padded to 4 bytes, the image's stored row 0 (the top of the
// picture) as the frame's last row. The work buffers are made once per recording; a 24-bit image
// already has the frame's rows and is handed over as it stands.
class AviFrameConverter {
 public:
  // Work buffers for frames of width x height; 1, or 0 when they cannot be made.
  int Create(int width, int height);
  void Free();
  // The frame's rows from image, valid until the next call and while the image stays as it is;
  // none when the image does not have the work buffers' size or one of the six depths, or a
  // conversion failed.
  AviFrameRows Convert(const CDibImage& image);

 private:
  CDibImage frame_;  // 24 bits: the frame for 8, 16 and 32-bit images
  CDibImage work_;   // 24 bits: the 8-bit image looked up, or the frame for 48 and 64 bits
  CDibImage grey_;   // 8 bits, grey table: the 16-bit image taken to 8 bits
};

}  // namespace output
