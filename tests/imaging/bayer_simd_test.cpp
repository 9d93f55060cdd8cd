#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "conversion_test_plane.h"
#include "imaging/bayer_demosaic.h"
#include "simd_paths.h"

namespace {

using imaging::SimdPath;
using simd_paths::ScopedSimdPath;

// Demosaics a sub-rectangle of a random raw buffer into a destination at an offset, with the
// interior and then the border kernel, on the given path; returns the destination's bytes.
struct Conversion {
  int32_t width, height;  // the rectangle
  int32_t left, top;      // its place in the raw buffer, which is 3 columns and 2 rows larger
  int32_t x, y;           // where it is written
  uint16_t sampleBytes;
  uint16_t destBpp;
  int32_t maxSample;
  imaging::BayerParameterBlock block;
};

std::vector<uint8_t> Convert(const Conversion& c, SimdPath path) {
  const ScopedSimdPath scoped(path);
  TestPlane raw(c.width + 3, c.height + 2, c.sampleBytes);
  std::mt19937 random(static_cast<uint32_t>(c.width * 131 + c.height * 7 + c.block.mode));
  std::uniform_int_distribution<int32_t> level(0, c.maxSample);
  for (int32_t row = 0; row < raw.height; ++row) {
    for (int32_t column = 0; column < raw.width; ++column) {
      const auto sample = static_cast<uint16_t>(level(random));
      if (c.sampleBytes == 1) {
        raw.Pixel(column, row)[0] = static_cast<uint8_t>(sample);
      } else {
        raw.SetWord(column, row, 0, sample);
      }
    }
  }
  TestPlane dest(c.width + c.x, c.height + c.y, c.destBpp);
  imaging::BayerParameterBlock block = c.block;
  imaging::BayerParameterBlock* parameters = &block;
  const RECT rect{c.left, c.top, c.left + c.width, c.top + c.height};
  const bool sixteen = c.sampleBytes == 2;
  for (const imaging::RasterKernel kernel :
       {sixteen ? imaging::BayerInterior16 : imaging::BayerInterior8,
        sixteen ? imaging::BayerBorder16 : imaging::BayerBorder8}) {
    kernel(dest.bytes.data(), raw.bytes.data(), &rect, c.x, c.y, dest.bpp, raw.bpp, dest.stride,
           raw.stride, &parameters, nullptr);
  }
  return dest.bytes;
}

// Every vector path against the plain loops on frames of odd and even sizes, every mode and
// parity of the rectangle's corner, gains from 0 to past the limit, and 16-bit samples of 10, 12
// and 16 bits (the last beyond what the vector path's 16-bit sums hold, so the row falls back).
TEST(BayerSimdTest, VectorPathsMatchThePlainLoops) {
  const auto paths = simd_paths::VectorPaths();
  if (paths.empty()) GTEST_SKIP() << "no vector path on this processor";
  struct Size {
    int32_t width, height;
  };
  const Size sizes[] = {{40, 5}, {41, 7}, {64, 64}, {77, 33}, {600, 9}, {1001, 12}, {1600, 6}};
  struct Depth {
    uint16_t sampleBytes;
    uint16_t destBpp;
    int32_t maxSample;
  };
  const Depth depths[] = {{1, 3, 255},  {1, 4, 255},   {2, 6, 1023},
                          {2, 6, 4095}, {2, 6, 65535}, {2, 8, 1023}};
  struct Gains {
    int32_t red, blue;
  };
  const Gains gains[] = {{100, 100}, {0, 400}, {157, 33}, {100000, -5}};
  for (const SimdPath path : paths) {
    for (const Size& size : sizes) {
      for (const Depth& depth : depths) {
        for (int32_t mode = 0; mode < 4; ++mode) {
          const Gains& gain = gains[(mode + size.width) % 4];
          const int32_t corner = (mode + size.height) % 3;
          const Conversion conversion{size.width,
                                      size.height,
                                      corner,
                                      corner % 2,
                                      corner,
                                      corner % 2,
                                      depth.sampleBytes,
                                      depth.destBpp,
                                      depth.maxSample,
                                      {mode, gain.red, 100, gain.blue}};
          EXPECT_EQ(Convert(conversion, path), Convert(conversion, SimdPath::kPlain))
              << simd_paths::NameOf(path) << ": " << size.width << " x " << size.height
              << ", samples of " << depth.sampleBytes << " bytes up to " << depth.maxSample
              << " into " << depth.destBpp << ", mode " << mode << ", gains " << gain.red << "/"
              << gain.blue << ", corner " << corner;
        }
      }
    }
  }
}

TEST(BayerSimdTest, TheNoneSettingAndTheProcessorDecideThePath) {
  // As the process started: TAVRO_SIMD=none keeps the plain loops (CI runs the suite both ways).
  const char* setting = std::getenv("TAVRO_SIMD");
  const bool none = setting != nullptr && std::strcmp(setting, "none") == 0;
  EXPECT_EQ(imaging::ActiveSimdPath(),
            none || !imaging::ProcessorRuns(SimdPath::kAvx2) ? SimdPath::kPlain : SimdPath::kAvx2);
  {
    const ScopedSimdPath plain(SimdPath::kPlain);
    EXPECT_EQ(plain.Active(), SimdPath::kPlain);
    EXPECT_EQ(imaging::ActiveSimdPath(), SimdPath::kPlain);
  }
  const ScopedSimdPath vector(SimdPath::kAvx2);
  EXPECT_EQ(vector.Active(),
            imaging::ProcessorRuns(SimdPath::kAvx2) ? SimdPath::kAvx2 : SimdPath::kPlain);
  EXPECT_EQ(imaging::ActiveSimdPath(), vector.Active());
}

}  // namespace
