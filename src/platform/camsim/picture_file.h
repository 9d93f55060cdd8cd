#pragma once
#include <string>

#include "platform/camsim/scene_mosaic.h"

namespace tv::camsim {

// Reads a PNG or binary PPM (P6) picture, told apart by their first bytes, into 10-bit RGB.
// std::invalid_argument, with the reason, when the file cannot be read as either.
RgbImage LoadPicture(const std::string& path);

}  // namespace tv::camsim
