#pragma once
#include "imaging/dib_image.h"

// Runs kernel over the whole of source into dest, which has source's size; false when the
// kernel did not run.
inline bool ApplyWhole(CDibImage& dest, RasterKernel kernel, const CDibImage& source) {
  return dest.Apply(kernel, &source, nullptr, 0, 0, nullptr, nullptr) == 1;
}
