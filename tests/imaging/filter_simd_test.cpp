/*
 * Holds the vector paths of the hue and saturation kernels to the plain loop, byte for byte. Each
 * test asks for the vector paths of this processor, skips when there are none, and otherwise calls
 * Filter twice with the same run and block, once per path. Filter builds its pictures from fixed
 * seeds, so the two calls start from identical memory and a difference can only come from the
 * path.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "filter_test_image.h"
#include "imaging/filters/filter_blocks.h"
#include "imaging/filters/hue_saturation.h"
#include "simd_paths.h"

namespace {

using filter_test::TestImage;
using imaging::SimdPath;
using simd_paths::ScopedSimdPath;

// A filter kernel on a random picture, in place or from a copy into another buffer, on the given
// path; returns the result (padding and fourth channels included).
struct FilterRun {
  imaging::RasterKernel kernel;
  int32_t width, height, bytesPerPixel;
  bool inPlace;
};

template <typename Block>
TestImage Filter(const FilterRun& run, Block block, SimdPath path) {
  // Needs a name: an unnamed temporary would be destroyed at the end of this statement, before the
  // kernel runs.
  const ScopedSimdPath scoped(path);
  TestImage source(run.width, run.height, run.bytesPerPixel);
  source.FillRandom(static_cast<uint32_t>(run.width * 31 + run.height));
  TestImage dest = source;
  // The same seed on both paths makes bytes the kernel leaves alone compare equal, and a stray
  // write on one path stands out.
  if (!run.inPlace) dest.FillRandom(99);
  Block* parameters = &block;
  // New tables for each call, so nothing built on one path carries over to the other.
  imaging::HueSaturationTables tables;
  const RECT rect = source.Whole();
  run.kernel(dest.Bits(), run.inPlace ? dest.Bits() : source.Bits(), &rect, 0, 0,
             dest.BytesPerPixel(), source.BytesPerPixel(), dest.Stride(), source.Stride(),
             &parameters, &tables);
  return dest;
}

// At 3 bytes a pixel, widths 64 and 1600 give rows without padding (192 and 4800 bytes); the
// others are padded, 333 from 999 bytes to 1000.
const int32_t kSizes[][2] = {{1, 3}, {9, 2}, {10, 3}, {17, 5}, {64, 4}, {333, 7}, {1600, 2}};

// 16-bit channels at their bit depth, and above it (which counts as 255).
TEST(FilterSimdTest, HueSaturation48VectorPathMatchesThePlainLoop) {
  const auto paths = simd_paths::VectorPaths();
  if (paths.empty()) GTEST_SKIP() << "no vector path on this processor";
  // The last value is the bit depth. FillRandom covers the whole 16-bit range, so over-range words
  // occur at every depth here except 16; depth 3 has fewer bits than the eight the kernel works
  // on.
  const imaging::HueSaturationBlock blocks[] = {
      {120, 0, 60, 10}, {-45, 0, -200, 10}, {300, 0, 255, 12}, {7, 0, 90, 16}, {200, 0, 10, 3}};
  for (const SimdPath path : paths) {
    for (const auto& size : kSizes) {
      for (const int32_t bytesPerPixel : {6, 8}) {
        for (const bool inPlace : {true, false}) {
          const FilterRun run{HueSaturationRgb48, size[0], size[1], bytesPerPixel, inPlace};
          for (const auto& block : blocks) {
            EXPECT_TRUE(Filter(run, block, path).SameBytes(Filter(run, block, SimdPath::kPlain)))
                << simd_paths::NameOf(path) << ": " << size[0] << " x " << size[1] << " of "
                << bytesPerPixel << " bytes, " << (inPlace ? "in place" : "into another buffer")
                << ", hue " << block.hue << ", saturation " << block.saturation << ", bit depth "
                << block.bitDepth;
          }
        }
      }
    }
  }
}

TEST(FilterSimdTest, HueSaturationVectorPathMatchesThePlainLoop) {
  const auto paths = simd_paths::VectorPaths();
  if (paths.empty()) GTEST_SKIP() << "no vector path on this processor";
  // Includes hues beyond a full turn, where 100000 is 277 turns and 280 degrees, and saturations
  // beyond 255 either way.
  const imaging::HueSaturationBlock blocks[] = {
      {0, 0, 0, 10},     {120, 0, 0, 10},        {60, 0, 255, 10},  {359, 0, -255, 10},
      {-720, 0, 40, 10}, {100000, 0, -1000, 10}, {13, 0, 1000, 10}, {-61, 0, 77, 10},
  };
  for (const SimdPath path : paths) {
    for (const auto& size : kSizes) {
      for (const int32_t bytesPerPixel : {3, 4}) {
        for (const bool inPlace : {true, false}) {
          const FilterRun run{HueSaturationRgb24, size[0], size[1], bytesPerPixel, inPlace};
          for (const auto& block : blocks) {
            EXPECT_TRUE(Filter(run, block, path).SameBytes(Filter(run, block, SimdPath::kPlain)))
                << simd_paths::NameOf(path) << ": " << size[0] << " x " << size[1] << " of "
                << bytesPerPixel << " bytes, " << (inPlace ? "in place" : "into another buffer")
                << ", hue " << block.hue << ", saturation " << block.saturation;
          }
        }
      }
    }
  }
}

}  // namespace
