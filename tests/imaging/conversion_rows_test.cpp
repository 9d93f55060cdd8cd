/*
 * Checks the kernels that spread tightly packed rows out to a padded stride. The parameterised
 * test does this within one buffer, where the packed and the spread rows overlap; the others use a
 * second buffer and a pixel size too small for the kernel.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "conversion_test_plane.h"
#include "imaging/row_expansion.h"

namespace {

// A frame copied out packed (rows back to back from the first byte) into a buffer whose rows
// are padded; expanded in place, every sample lands at its stride position.
struct ExpansionCase {
  imaging::RasterKernel kernel;
  int32_t width;
  int32_t height;
  uint16_t sampleBytes;
};

class RowExpansion : public testing::TestWithParam<ExpansionCase> {};

// With 5 x 3 bytes the stride is 8, so row 1 moves from byte 5 to byte 8 and covers bytes 10 to
// 12, where packed row 2 begins. The last row therefore has to move first, and a move must cope
// with a row overlapping its own old place.
TEST_P(RowExpansion, SpreadsPackedRowsToTheStrideInPlace) {
  const ExpansionCase& c = GetParam();
  TestPlane image(c.width, c.height, c.sampleBytes);
  const int32_t pitch = c.width * c.sampleBytes;
  // Without padding the rows would already be in place and the case would prove nothing.
  ASSERT_LT(pitch, image.stride);
  const int32_t packedBytes = pitch * c.height;
  // As 7 is odd, the pattern repeats only after 256 bytes, so a row shifted by a few bytes is
  // noticed.
  for (int32_t i = 0; i < packedBytes; ++i) image.bytes[i] = static_cast<uint8_t>(i * 7 + 1);

  ASSERT_EQ(RunWhole(c.kernel, image, image), 1);

  for (int32_t y = 0; y < c.height; ++y) {
    for (int32_t b = 0; b < pitch; ++b) {
      EXPECT_EQ(image.bytes[y * image.stride + b], static_cast<uint8_t>((y * pitch + b) * 7 + 1))
          << "row " << y << ", byte " << b;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Kernels, RowExpansion,
                         testing::Values(ExpansionCase{imaging::ExpandRows8, 5, 3, 1},
                                         ExpansionCase{imaging::ExpandRows8, 1339, 4, 1},
                                         ExpansionCase{imaging::ExpandRows8, 1, 6, 1},
                                         ExpansionCase{imaging::ExpandRows16, 3, 4, 2},
                                         ExpansionCase{imaging::ExpandRows16, 641, 3, 2}));

TEST(RowExpansion, ExpandsIntoAnotherBuffer) {
  TestPlane packed(3, 2, 1);
  TestPlane dest(3, 2, 1);
  const uint8_t bytes[] = {1, 2, 3, 4, 5, 6};
  std::memcpy(packed.bytes.data(), bytes, sizeof bytes);
  ASSERT_EQ(RunWhole(imaging::ExpandRows8, dest, packed), 1);
  constexpr uint8_t s = TestPlane::kSentinel;
  EXPECT_EQ(dest.bytes, (std::vector<uint8_t>{1, 2, 3, s, 4, 5, 6, s}));
}

// One-byte pixels cannot hold the 16-bit samples; the kernel still returns 1, so the unchanged
// bytes are the evidence.
TEST(RowExpansion, LeavesABufferWithTooSmallPixelsAlone) {
  TestPlane image(3, 2, 1);
  const std::vector<uint8_t> before = image.bytes;
  ASSERT_EQ(RunWhole(imaging::ExpandRows16, image, image), 1);
  EXPECT_EQ(image.bytes, before);
}

}  // namespace
