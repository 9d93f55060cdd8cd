#pragma once
#include "imaging/dib_image.h"

namespace output {

// Runs kernel over the whole of source into dest, which has source's size; false when the
// kernel did not run.
inline bool ApplyWhole(CDibImage& dest, imaging::RasterKernel kernel, const CDibImage& source) {
  return dest.Apply(kernel, &source, nullptr, 0, 0, nullptr, nullptr) == 1;
}

}  // namespace output
