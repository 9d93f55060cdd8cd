#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/camsim/camsim_control.h"

namespace tv::camsim {

// A picture of 10-bit values, row after row, red, green, blue per pixel.
struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<uint16_t> rgb;
};

// What the sensor sees at a fresh camera's settings: kSensorWidth x kSensorHeight 10-bit samples,
// each the colour of its Bayer site (even lines green, red, green, red ...; odd lines blue,
// green, blue, green ...).
using Mosaic = std::vector<uint16_t>;

// Colour of a Bayer site: 0 red, 1 green, 2 blue.
inline int BayerChannel(int x, int y) { return (y & 1) ? ((x & 1) ? 1 : 2) : ((x & 1) ? 0 : 1); }

// The test chart at sensor size: eight colour bars over the upper two thirds, a grey ramp from
// black to full scale below.
RgbImage ColourChart();
// The picture scaled to cover the sensor (nearest pixel), centre kept, mosaicked.
Mosaic MosaicOf(const RgbImage& picture);
Mosaic UniformMosaic(uint16_t red, uint16_t green, uint16_t blue);

// The mosaic of a scene; std::invalid_argument when its picture cannot be read.
std::shared_ptr<const Mosaic> BuildMosaic(const Scene& scene);

}  // namespace tv::camsim
