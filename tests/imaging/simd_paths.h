#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "imaging/simd_path.h"

namespace simd_paths {

// Makes a path the active one for the object's lifetime; Active() tells what the processor gave.
class ScopedSimdPath {
 public:
  explicit ScopedSimdPath(imaging::SimdPath path)
      : previous_(imaging::ActiveSimdPath()), active_(imaging::SelectSimdPath(path)) {}
  ~ScopedSimdPath() { imaging::SelectSimdPath(previous_); }
  ScopedSimdPath(const ScopedSimdPath&) = delete;
  ScopedSimdPath& operator=(const ScopedSimdPath&) = delete;

  imaging::SimdPath Active() const { return active_; }

 private:
  imaging::SimdPath previous_;
  imaging::SimdPath active_;
};

// The vector paths this processor runs, which each fast path's test compares with the plain one.
inline std::vector<imaging::SimdPath> VectorPaths() {
  std::vector<imaging::SimdPath> paths;
  if (imaging::ProcessorRuns(imaging::SimdPath::kAvx2)) paths.push_back(imaging::SimdPath::kAvx2);
  return paths;
}

inline const char* NameOf(imaging::SimdPath path) {
  return path == imaging::SimdPath::kAvx2 ? "AVX2" : "plain";
}

}  // namespace simd_paths
