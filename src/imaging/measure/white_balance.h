#pragma once
#include <cstdint>

#include "imaging/bayer_demosaic.h"
#include "imaging/raster_kernel.h"

// Automatic white balance measurement over the source rectangle of a raw Bayer frame: the red and
// blue gains (percent) that bring the mean of the red and blue samples to the mean of the green
// ones, at most 400; green stays 100. The colour of a sample follows from the block's mode (Bayer
// mode after mirror remapping) and its stored row and column.
//
// Parameter block: the Bayer conversion's own (imaging::BayerParameterBlock), so that the
// conversion of the same frame reads the gains the measurement wrote. The kernel's result is 1
// when it wrote new gains into the block, and 0 when it left them as they were because a colour
// class has no samples or a mean of 0 (a black frame, or one of fewer than two rows or columns),
// where the ratios are undefined.

// The largest gain the measurement sets.
namespace imaging {
constexpr int32_t kMaxWhiteBalanceGain = 400;
}  // namespace imaging

extern const imaging::RasterKernel MeasureWhiteBalance8;
extern const imaging::RasterKernel MeasureWhiteBalance16;
