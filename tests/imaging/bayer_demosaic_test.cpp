/*
 * Runs the interior and border demosaic kernels directly, for 8-bit and 16-bit samples, to pin
 * down which pixels each of them writes. The interior kernel takes the pixels at least two away
 * from every edge and the border kernel takes the rest, so a complete picture needs both, in
 * either order, on the same destination. Expected colours come from the per-pixel reference, and
 * sentinel bytes reveal writes outside a kernel's share.
 */
#include "imaging/bayer_demosaic.h"

#include <gtest/gtest.h>

#include <vector>

#include "bayer_reference.h"
#include "bayer_test_frames.h"

namespace {

using bayer_frames::PixelOf;
using bayer_frames::RawPlane;
using bayer_reference::RawFrame;
using bayer_reference::Rgb;

// The two kernels for one sample size, with the pixel sizes and top output level they are tested
// at. They must match: the fixture derives its raw and destination planes from these numbers.
struct KernelPair {
  imaging::RasterKernel interior;
  imaging::RasterKernel border;
  uint16_t bytesPerSample;
  uint16_t destBpp;
  int32_t maxLevel;
};
const KernelPair kEightBit{imaging::BayerInterior8, imaging::BayerBorder8, 1, 3, 255};
const KernelPair kSixteenBit{imaging::BayerInterior16, imaging::BayerBorder16, 2, 8, 1023};

// Kernels get the parameters as the address of a pointer to the block. Both the block copy and
// that pointer live here, so they are valid only during the call.
int32_t RunKernel(imaging::RasterKernel kernel, TestPlane& dest, TestPlane& raw,
                  imaging::BayerParameterBlock block) {
  imaging::BayerParameterBlock* parameters = &block;
  return RunWhole(kernel, dest, raw, &parameters);
}

// Neighbours lie from 2 before to 1 after a pixel, yet the margin is 2 on each side. A width of 5
// leaves only column 2, and a width of 4 leaves none, since x would have to be at least 2 and at
// most 1.
bool InInterior(int32_t x, int32_t y, int32_t width, int32_t height) {
  return x >= 2 && x <= width - 3 && y >= 2 && y <= height - 3;
}

// Each kernel alone writes exactly its own pixels, with the values of the full conversion.
class BayerKernelCoverage : public testing::TestWithParam<KernelPair> {};

TEST_P(BayerKernelCoverage, InteriorAndBorderSplitTheFrame) {
  const KernelPair& k = GetParam();
  // 80 columns leave 76 interior ones, enough for a full chunk of 64 plus a remainder.
  for (const auto& size :
       {std::pair{4, 4}, std::pair{5, 5}, std::pair{9, 6}, std::pair{6, 11}, std::pair{80, 6}}) {
    const auto [width, height] = size;
    const RawFrame raw = bayer_frames::RandomRaw(width, height, k.maxLevel, 9);
    TestPlane source = RawPlane(raw, k.bytesPerSample);
    const std::vector<Rgb> expected = bayer_reference::Demosaic(raw, 2, 90, 160, k.maxLevel);
    for (const bool interior : {true, false}) {
      TestPlane dest(width, height, k.destBpp);
      // The block holds mode, red, green and blue gain. Unequal gains make swapped colours
      // visible.
      ASSERT_EQ(RunKernel(interior ? k.interior : k.border, dest, source, {2, 90, 100, 160}), 1);
      for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
          // Each kernel gets a fresh destination and must fill its own share while leaving the
          // other untouched, so together the two passes rule out gaps as well as overlaps.
          if (InInterior(x, y, width, height) == interior) {
            EXPECT_EQ(PixelOf(dest, x, y), expected[y * width + x])
                << (interior ? "interior " : "border ") << width << "x" << height << " at " << x
                << "," << y;
          } else {
            EXPECT_EQ(dest.Pixel(x, y)[0], TestPlane::kSentinel)
                << (interior ? "interior " : "border ") << width << "x" << height << " at " << x
                << "," << y;
          }
        }
      }
    }
  }
}

TEST_P(BayerKernelCoverage, A4x4FrameComesFromTheBorderKernelAlone) {
  const KernelPair& k = GetParam();
  const RawFrame raw = bayer_frames::RandomRaw(4, 4, k.maxLevel, 12);
  TestPlane source = RawPlane(raw, k.bytesPerSample);
  TestPlane dest(4, 4, k.destBpp);
  ASSERT_EQ(RunKernel(k.interior, dest, source, {0, 100, 100, 100}), 1);
  // This has to be checked before the border kernel runs, because both use the same destination.
  for (const uint8_t byte : dest.bytes) ASSERT_EQ(byte, TestPlane::kSentinel);
  ASSERT_EQ(RunKernel(k.border, dest, source, {0, 100, 100, 100}), 1);
  const std::vector<Rgb> expected = bayer_reference::Demosaic(raw, 0, 100, 100, k.maxLevel);
  for (int32_t i = 0; i < 16; ++i) EXPECT_EQ(PixelOf(dest, i % 4, i / 4), expected[i]) << i;
}

TEST_P(BayerKernelCoverage, ColoursFollowTheSourceParityInASubRectangle) {
  // A rectangle starting at column 1, row 1 begins on the other colour of both axes: its frame
  // converts as the cropped samples would in the mode with rows and columns swapped (mode ^ 3).
  const KernelPair& k = GetParam();
  // One column and one row remain around the rectangle on each side. The reference sees only the
  // cropped samples, so the test fails if a kernel takes neighbours from that margin instead of
  // substituting at the rectangle's edges.
  const RawFrame raw = bayer_frames::RandomRaw(141, 9, k.maxLevel, 31);
  TestPlane source = RawPlane(raw, k.bytesPerSample);
  RawFrame cropped{139, 7, {}};
  for (int32_t y = 1; y < 8; ++y) {
    for (int32_t x = 1; x < 140; ++x)
      cropped.samples.push_back(static_cast<uint16_t>(raw.At(x, y)));
  }
  TestPlane dest(139, 7, k.destBpp);
  // Right and bottom are exclusive: 140 - 1 = 139 columns and 8 - 1 = 7 rows.
  const RECT rect{1, 1, 140, 8};
  imaging::BayerParameterBlock block{1, 100, 100, 100};
  imaging::BayerParameterBlock* parameters = &block;
  for (const imaging::RasterKernel kernel : {k.interior, k.border}) {
    ASSERT_EQ(kernel(dest.bytes.data(), source.bytes.data(), &rect, 0, 0, dest.bpp, source.bpp,
                     dest.stride, source.stride, &parameters, nullptr),
              1);
  }
  // Mode 1 has red at (0, 0) and blue at (1, 1). The crop therefore starts on blue, which is mode
  // 2, or 1 ^ 3.
  const std::vector<Rgb> expected = bayer_reference::Demosaic(cropped, 1 ^ 3, 100, 100, k.maxLevel);
  for (int32_t i = 0; i < 139 * 7; ++i) {
    ASSERT_EQ(PixelOf(dest, i % 139, i / 139), expected[i]) << i % 139 << "," << i / 139;
  }
}

// The 6 x 5 frame lands at column 2, row 3 and so covers columns 2 to 7 and rows 3 to 7. Margins
// remain on the left, on top and in column 8, while the last row is used.
TEST_P(BayerKernelCoverage, WritesFromTheDestinationPosition) {
  const KernelPair& k = GetParam();
  const RawFrame raw = bayer_frames::RandomRaw(6, 5, k.maxLevel, 44);
  TestPlane source = RawPlane(raw, k.bytesPerSample);
  TestPlane dest(9, 8, k.destBpp);
  const RECT rect = source.Whole();
  imaging::BayerParameterBlock block{3, 100, 100, 100};
  imaging::BayerParameterBlock* parameters = &block;
  for (const imaging::RasterKernel kernel : {k.interior, k.border}) {
    kernel(dest.bytes.data(), source.bytes.data(), &rect, 2, 3, dest.bpp, source.bpp, dest.stride,
           source.stride, &parameters, nullptr);
  }
  const std::vector<Rgb> expected = bayer_reference::Demosaic(raw, 3, 100, 100, k.maxLevel);
  for (int32_t y = 0; y < 8; ++y) {
    for (int32_t x = 0; x < 9; ++x) {
      const bool inside = x >= 2 && x < 8 && y >= 3 && y < 8;
      if (inside) {
        EXPECT_EQ(PixelOf(dest, x, y), expected[(y - 3) * 6 + (x - 2)]) << x << "," << y;
      } else {
        EXPECT_EQ(dest.Pixel(x, y)[0], TestPlane::kSentinel) << x << "," << y;
      }
    }
  }
}

// Parameters can be absent in two ways, as a null argument or as a pointer to a null block
// pointer. A kernel has to test both levels before reading the mode.
TEST_P(BayerKernelCoverage, NoParameterBlockConvertsNothing) {
  const KernelPair& k = GetParam();
  TestPlane source = RawPlane(bayer_frames::UniformRaw(6, 6, 50), k.bytesPerSample);
  TestPlane dest(6, 6, k.destBpp);
  imaging::BayerParameterBlock* noBlock = nullptr;
  for (const imaging::RasterKernel kernel : {k.interior, k.border}) {
    EXPECT_EQ(RunWhole(kernel, dest, source, nullptr), 1);
    EXPECT_EQ(RunWhole(kernel, dest, source, &noBlock), 1);
  }
  for (const uint8_t byte : dest.bytes) ASSERT_EQ(byte, TestPlane::kSentinel);
}

TEST_P(BayerKernelCoverage, RefusesADestinationWithoutThreeChannels) {
  const KernelPair& k = GetParam();
  TestPlane source = RawPlane(bayer_frames::UniformRaw(6, 6, 50), k.bytesPerSample);
  // With 1 or 2 bytes per pixel, writing three channels would spill into the next pixels and past
  // the end of the last row.
  TestPlane dest(6, 6, k.bytesPerSample);  // a raw-sized destination
  for (const imaging::RasterKernel kernel : {k.interior, k.border}) {
    EXPECT_EQ(RunKernel(kernel, dest, source, {0, 100, 100, 100}), 1);
  }
  for (const uint8_t byte : dest.bytes) ASSERT_EQ(byte, TestPlane::kSentinel);
}

INSTANTIATE_TEST_SUITE_P(Depths, BayerKernelCoverage, testing::Values(kEightBit, kSixteenBit),
                         [](const testing::TestParamInfo<KernelPair>& info) {
                           return info.param.bytesPerSample == 1 ? "EightBit" : "SixteenBit";
                         });

}  // namespace
