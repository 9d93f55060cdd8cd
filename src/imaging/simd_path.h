#pragma once

// Which hand-written vector paths the hot kernels take. Each such path sits next to the plain
// loops it replaces and gives the same output; the plain loops are the reference, and the path on
// any processor without the vector unit.
namespace imaging {

enum class SimdPath {
  kPlain,  // the plain loops (vectorised by the compiler for the build's baseline only)
  kAvx2,   // AVX2 on x86-64
};

// The path of this process: the best the processor runs, or the plain loops when TAVRO_SIMD is
// "none". Decided on first use.
SimdPath ActiveSimdPath();
// Whether this processor runs the path.
bool ProcessorRuns(SimdPath path);
// Makes path the active one when the processor runs it, else the plain loops, and returns the
// path now active. For tests that compare the paths, called while no frame is being processed.
SimdPath SelectSimdPath(SimdPath path);

}  // namespace imaging
