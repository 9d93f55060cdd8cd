/*
 * Builds the Bayer samples that the simulated sensor looks at. BuildMosaic picks the source by the
 * scene's kind: a flat colour goes straight to UniformMosaic, while a picture file or the built-in
 * chart first becomes an RgbImage that MosaicOf scales and samples. The result is shared and
 * const, so several cameras can read one mosaic.
 */
#include "platform/camsim/scene_mosaic.h"

#include <algorithm>

#include "platform/camsim/picture_file.h"

namespace tv::camsim {
namespace {

// Bars at three quarters of full scale, so brighter settings still show a difference.
constexpr uint16_t kBarLevel = 768;

}  // namespace

RgbImage ColourChart() {
  // white, yellow, cyan, green, magenta, red, blue, black
  static constexpr bool kBars[8][3] = {{1, 1, 1}, {1, 1, 0}, {0, 1, 1}, {0, 1, 0},
                                       {1, 0, 1}, {1, 0, 0}, {0, 0, 1}, {0, 0, 0}};
  RgbImage chart{kSensorWidth, kSensorHeight,
                 std::vector<uint16_t>(size_t{kSensorWidth} * kSensorHeight * 3)};
  const int barLines = kSensorHeight * 2 / 3;
  for (int y = 0; y < kSensorHeight; ++y) {
    uint16_t* row = &chart.rgb[size_t{3} * y * kSensorWidth];
    for (int x = 0; x < kSensorWidth; ++x) {
      for (int c = 0; c < 3; ++c) {
        // x * 8 / kSensorWidth numbers the bars 0 to 7 from left to right. The ramp gives 0 in the
        // first column and exactly kFullScale in the last.
        row[3 * x + c] = y < barLines ? (kBars[x * 8 / kSensorWidth][c] ? kBarLevel : 0)
                                      : static_cast<uint16_t>(x * kFullScale / (kSensorWidth - 1));
      }
    }
  }
  return chart;
}

Mosaic MosaicOf(const RgbImage& picture) {
  // The larger ratio makes the picture cover both directions, and the excess is cut equally from
  // both sides. A picture twice as wide as the sensor and equally high has ratios 0.5 and 1, so
  // scale is 1 and the middle half of its width is kept. The picture needs at least one pixel each
  // way.
  const double scale =
      std::max(double(kSensorWidth) / picture.width, double(kSensorHeight) / picture.height);
  const double left = (picture.width - kSensorWidth / scale) / 2;
  const double top = (picture.height - kSensorHeight / scale) / 2;
  std::vector<int> sourceColumn(kSensorWidth);
  for (int x = 0; x < kSensorWidth; ++x)
    sourceColumn[x] = std::min(int(left + (x + 0.5) / scale), picture.width - 1);

  Mosaic mosaic(size_t{kSensorWidth} * kSensorHeight);
  for (int y = 0; y < kSensorHeight; ++y) {
    // Adding 0.5 samples at the centre of the sensor line; the bound keeps rounding from stepping
    // past the last row.
    const int sy = std::min(int(top + (y + 0.5) / scale), picture.height - 1);
    const uint16_t* source = &picture.rgb[size_t{3} * sy * picture.width];
    uint16_t* row = &mosaic[size_t(y) * kSensorWidth];
    for (int x = 0; x < kSensorWidth; ++x)
      row[x] = source[3 * sourceColumn[x] + BayerChannel(x, y)];
  }
  return mosaic;
}

Mosaic UniformMosaic(uint16_t red, uint16_t green, uint16_t blue) {
  // Levels above full scale are cut to it, so the samples stay within 10 bits.
  const uint16_t level[3] = {std::min<uint16_t>(red, kFullScale),
                             std::min<uint16_t>(green, kFullScale),
                             std::min<uint16_t>(blue, kFullScale)};
  Mosaic mosaic(size_t{kSensorWidth} * kSensorHeight);
  for (int y = 0; y < kSensorHeight; ++y)
    for (int x = 0; x < kSensorWidth; ++x)
      mosaic[size_t(y) * kSensorWidth + x] = level[BayerChannel(x, y)];
  return mosaic;
}

std::shared_ptr<const Mosaic> BuildMosaic(const Scene& scene) {
  switch (scene.kind) {
    case Scene::Kind::kUniform:
      return std::make_shared<const Mosaic>(UniformMosaic(scene.red, scene.green, scene.blue));
    case Scene::Kind::kPicture:
      return std::make_shared<const Mosaic>(MosaicOf(LoadPicture(scene.path)));
    case Scene::Kind::kMovingBars:
    case Scene::Kind::kStillBars:
      // Both kinds of bars use the same chart; the mosaic itself holds no movement.
      break;
  }
  return std::make_shared<const Mosaic>(MosaicOf(ColourChart()));
}

}  // namespace tv::camsim
