#pragma once
#include <cstdint>

// The Bayer conversion step of the frame pipeline, as a function of plain values. The camera
// layer's ConvertBayer reads its settings into BayerConversion and calls ConvertBayerFrame; when
// automatic white balance is on it first measures the raw frame with the layout of
// RemapBayerMode(bayerMode, mirrorV, mirrorH) and puts the gains it found into the settings, so
// this very frame is converted with them.
namespace imaging {

// Pixel memory of an image buffer: width x height pixels of bytesPerPixel bytes, rows `stride`
// bytes apart, stored row 0 first.
struct PixelPlane {
  uint8_t* bits;
  int32_t width;
  int32_t height;
  int32_t stride;
  uint16_t bytesPerPixel;
};

struct BayerConversion {
  int32_t bayerMode;  // the raw frame's Bayer mode, before mirror remapping
  bool mirrorV;       // the raw frame was mirrored vertically before conversion
  bool mirrorH;       // ... and horizontally
  int32_t redGain;    // percent
  int32_t greenGain;  // percent; passed on, never applied
  int32_t blueGain;   // percent
};

// Demosaics raw (8-bit samples into a 24 or 32-bit destination, 16-bit into 48 or 64-bit) with the
// interior kernel and then the border kernel over the frame both buffers hold, from position
// (0, 0). A buffer without pixel memory, or a frame smaller than 4 x 4, is left as it is.
// Returns 1.
int32_t ConvertBayerFrame(const PixelPlane& dest, const PixelPlane& raw,
                          const BayerConversion& settings);

}  // namespace imaging
