// The simulator's picture loader (PNG and binary PPM) on any file content: it reads the picture
// or refuses it with std::invalid_argument, nothing else.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>

#include "fuzz_file.h"
#include "platform/camsim/picture_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzz::ScratchFile file;
  try {
    const tv::camsim::RgbImage picture = tv::camsim::LoadPicture(file.Hold(data, size));
    // A picture read is whole: three 10-bit samples a pixel.
    if (picture.width <= 0 || picture.height <= 0 ||
        picture.rgb.size() != 3 * static_cast<size_t>(picture.width) * picture.height) {
      std::abort();
    }
    for (const uint16_t sample : picture.rgb) {
      if (sample > 1023) std::abort();
    }
  } catch (const std::invalid_argument&) {
  }
  return 0;
}
