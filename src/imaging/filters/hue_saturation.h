#pragma once
#include <array>
#include <cstdint>

#include "imaging/raster_kernel.h"

// Hue rotation and saturation change of colour pictures in a hexcone of 1530 steps per turn (six
// sectors of 255 steps) on 8-bit channels; the 48/64-bit kernel works on the top eight of the
// block's bit depth and writes its results back there. Grey pixels keep their level. Parameter
// block: HueSaturationBlock; second caller parameter: the camera's HueSaturationTables, or null
// to build the tables for this call alone.

// The tables that depend on the saturation, kept per camera: a frame reads them while they are
// current and they are rebuilt only when the saturation changes. The block's lightness is always 0,
// which leaves lightness unchanged; it is the one lightness the tables serve, and is not read.
namespace imaging {

class HueSaturationTables {
 public:
  HueSaturationTables();

  // Rebuilds the saturation table when saturation differs from the one it was built for.
  void Prepare(int32_t saturation);

  int32_t Saturation() const { return saturation_; }
  // floor(((256 + S) c + 128) / 256) for chroma c, S the saturation limited to -255 .. 255.
  const std::array<int32_t, 256>& SaturatedChroma() const { return saturatedChroma_; }

 private:
  void Build(int32_t saturation);

  int32_t saturation_;
  std::array<int32_t, 256> saturatedChroma_;
};

}  // namespace imaging

extern const imaging::RasterKernel HueSaturationRgb24;
extern const imaging::RasterKernel HueSaturationRgb48;
