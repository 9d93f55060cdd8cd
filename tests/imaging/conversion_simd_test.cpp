/*
 * Compares the vector versions of the conversions to bytes with the plain loops. Each conversion
 * runs on the same random source once per path, and the complete destination buffers must be
 * equal, so stray writes outside the rectangle count as differences too.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "conversion_test_plane.h"
#include "imaging/format_conversions.h"
#include "simd_paths.h"

namespace {

using imaging::SimdPath;

struct ConversionCase {
  const char* name;
  imaging::RasterKernel kernel;
  uint16_t destBpp;
  uint16_t sourceBpp;
};

// A sub-rectangle of a random source (words above ten bits included) written at an offset, on the
// given path; returns every byte of the destination.
std::vector<uint8_t> Convert(const ConversionCase& c, int32_t width, int32_t height,
                             SimdPath path) {
  // Must be a named local: a temporary would be destroyed at the end of this statement, before the
  // kernel runs.
  const simd_paths::ScopedSimdPath scoped(path);
  TestPlane source(width + 3, height + 2, c.sourceBpp);
  // The seed depends on the size alone, so two calls with different paths convert identical bytes.
  std::mt19937 random(static_cast<uint32_t>(width * 17 + height));
  for (uint8_t& byte : source.bytes) byte = static_cast<uint8_t>(random());
  TestPlane dest(width + 1, height + 1, c.destBpp);
  // Starting at column 2, row 1 leaves a spare column and row beyond the rectangle, and the work
  // does not begin at the start of a row.
  const RECT rect{2, 1, 2 + width, 1 + height};
  c.kernel(dest.bytes.data(), source.bytes.data(), &rect, 1, 1, dest.bpp, source.bpp, dest.stride,
           source.stride, nullptr, nullptr);
  return dest.bytes;
}

TEST(ConversionSimdTest, VectorPathsMatchThePlainLoops) {
  const auto paths = simd_paths::VectorPaths();
  if (paths.empty()) GTEST_SKIP() << "no vector path on this processor";
  const ConversionCase cases[] = {
      {"Gray16To8", imaging::Gray16To8, 1, 2},
      {"Gray16To8Flip", imaging::Gray16To8Flip, 1, 2},
      {"Rgb48To24", imaging::Rgb48To24, 3, 6},
      {"Rgb48To24 from 64", imaging::Rgb48To24, 3, 8},
      {"Rgb48To24 into 32", imaging::Rgb48To24, 4, 6},
      {"Rgb48To24Flip", imaging::Rgb48To24Flip, 3, 6},
  };
  // The widths lie around 32 and include 1 and 1601, so that rows shorter than a vector and rows
  // with a leftover tail both occur.
  const int32_t sizes[][2] = {{1, 1}, {10, 3}, {31, 2}, {32, 5}, {33, 4}, {100, 7}, {1601, 3}};
  for (const SimdPath path : paths) {
    for (const ConversionCase& c : cases) {
      for (const auto& size : sizes) {
        EXPECT_EQ(Convert(c, size[0], size[1], path),
                  Convert(c, size[0], size[1], SimdPath::kPlain))
            << simd_paths::NameOf(path) << ": " << c.name << ", " << size[0] << " x " << size[1];
      }
    }
  }
}

}  // namespace
