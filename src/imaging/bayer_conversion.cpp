/*
 * Turns a raw Bayer frame into colour by running two raster kernels directly over the area both
 * planes share.
 */
#include "imaging/bayer_conversion.h"

#include <algorithm>

#include "imaging/bayer_demosaic.h"
#include "imaging/bayer_layout.h"

namespace imaging {

int32_t ConvertBayerFrame(const PixelPlane& dest, const PixelPlane& raw,
                          const BayerConversion& settings) {
  if (dest.bits == nullptr || raw.bits == nullptr) return 1;
  // Mirroring changes which colour the first sample has, so the kernels get the remapped mode.
  BayerParameterBlock block{RemapBayerMode(settings.bayerMode, settings.mirrorV, settings.mirrorH),
                            settings.redGain, settings.greenGain, settings.blueGain};
  // The kernels expect the address of a pointer to the block.
  BayerParameterBlock* parameters = &block;
  // As the apply operation would clip it: the part of the frame that fits both buffers.
  const RECT frame{0, 0, std::min(dest.width, raw.width), std::min(dest.height, raw.height)};
  if (frame.right <= 0 || frame.bottom <= 0) return 1;
  const bool sixteenBit = raw.bytesPerPixel == 2;
  // The interior kernel leaves out the two outermost rows and columns on each side; the border
  // kernel fills them.
  for (const RasterKernel kernel :
       {sixteenBit ? BayerInterior16 : BayerInterior8, sixteenBit ? BayerBorder16 : BayerBorder8}) {
    kernel(dest.bits, raw.bits, &frame, 0, 0, dest.bytesPerPixel, raw.bytesPerPixel, dest.stride,
           raw.stride, &parameters, nullptr);
  }
  return 1;
}

}  // namespace imaging
