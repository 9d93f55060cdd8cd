#include <gtest/gtest.h>

#include <string>

#include "filter_test_image.h"
#include "imaging/filters/brightness.h"
#include "imaging/filters/contrast.h"
#include "imaging/filters/filter_blocks.h"
#include "imaging/filters/gamma.h"
#include "imaging/filters/hue_saturation.h"
#include "imaging/filters/sharpness.h"

// Every colour kernel serves two pixel sizes, and tightly packed rows take a flat loop of their
// own: 24 and 32-bit (48 and 64-bit) pictures with the same colours must come out the same, with
// the fourth byte or word untouched, in place or from a separate source.
namespace {

using filter_test::RunKernel;
using filter_test::TestImage;

struct ColourKernel {
  const char* name;
  imaging::RasterKernel kernel;
  bool words;  // 48/64-bit kernel
  int32_t value;
};

// A 32/64-bit copy of a 24/48-bit picture with random fourth bytes or words.
TestImage WithFourthChannel(TestImage& packed, bool words) {
  const int32_t sampleBytes = words ? 2 : 1;
  TestImage padded(packed.Width(), packed.Height(), 4 * sampleBytes);
  padded.FillRandom(77);
  for (int32_t y = 0; y < packed.Height(); ++y)
    for (int32_t x = 0; x < packed.Width(); ++x)
      for (int32_t b = 0; b < 3 * sampleBytes; ++b) padded.Byte(x, y, b) = packed.Byte(x, y, b);
  return padded;
}

class ColourKernels : public testing::TestWithParam<ColourKernel> {
 protected:
  // Runs the kernel on a separate source, as the pipeline runs sharpness, and otherwise in place.
  void Apply(TestImage& image) {
    const ColourKernel& k = GetParam();
    if (k.kernel == SharpenRgb24 || k.kernel == SharpenRgb48) {
      const TestImage source = image;
      imaging::ValueBlock block{k.value, 10};
      RunKernel(k.kernel, image, source, block);
    } else if (k.kernel == HueSaturationRgb24 || k.kernel == HueSaturationRgb48) {
      imaging::HueSaturationBlock block{k.value, 0, -k.value / 2, 10};
      filter_test::RunInPlace(k.kernel, image, block);
    } else {
      imaging::ValueBlock block{k.value, 10};
      filter_test::RunInPlace(k.kernel, image, block);
    }
  }
};

TEST_P(ColourKernels, PackedAndPaddedPixelsGiveTheSameColours) {
  const ColourKernel& k = GetParam();
  const int32_t sampleBytes = k.words ? 2 : 1;
  TestImage packed(37, 9, 3 * sampleBytes);  // odd width: padded rows
  if (k.words) {
    packed.FillRandomWords(5, 1024);
  } else {
    packed.FillRandom(5);
  }
  TestImage padded = WithFourthChannel(packed, k.words);
  TestImage paddedBefore = padded;
  Apply(packed);
  Apply(padded);
  for (int32_t y = 0; y < packed.Height(); ++y) {
    for (int32_t x = 0; x < packed.Width(); ++x) {
      for (int32_t b = 0; b < 3 * sampleBytes; ++b) {
        ASSERT_EQ(padded.Byte(x, y, b), packed.Byte(x, y, b)) << x << "," << y << " byte " << b;
      }
      for (int32_t b = 3 * sampleBytes; b < 4 * sampleBytes; ++b) {
        ASSERT_EQ(padded.Byte(x, y, b), paddedBefore.Byte(x, y, b))
            << "fourth at " << x << "," << y;
      }
    }
  }
}

TEST_P(ColourKernels, PixelsSmallerThanTheKernelNeedsAreLeftAlone) {
  TestImage grey(9, 5, GetParam().words ? 2 : 1);
  grey.FillRandom(8);
  const TestImage before = grey;
  Apply(grey);
  EXPECT_TRUE(grey.SameBytes(before));
}

INSTANTIATE_TEST_SUITE_P(
    Kernels, ColourKernels,
    testing::Values(ColourKernel{"BrightnessRgb24", BrightnessRgb24, false, 40},
                    ColourKernel{"BrightnessRgb48", BrightnessRgb48, true, -90},
                    ColourKernel{"ContrastRgb24", ContrastRgb24, false, 60},
                    ColourKernel{"ContrastRgb48", ContrastRgb48, true, -60},
                    ColourKernel{"GammaRgb24", GammaRgb24, false, 70},
                    ColourKernel{"GammaRgb48", GammaRgb48, true, 170},
                    ColourKernel{"HueSaturationRgb24", HueSaturationRgb24, false, 200},
                    ColourKernel{"HueSaturationRgb48", HueSaturationRgb48, true, -45},
                    ColourKernel{"SharpenRgb24", SharpenRgb24, false, 25},
                    ColourKernel{"SharpenRgb48", SharpenRgb48, true, 7}),
    [](const testing::TestParamInfo<ColourKernel>& info) { return std::string(info.param.name); });

// A kernel writing to another buffer at an offset reads the source rectangle and writes the
// same result there, leaving the rest of the destination alone.
TEST(ColourKernels, SourceRectangleToDestinationPosition) {
  TestImage source(12, 10, 3);
  source.FillRandom(12);
  TestImage inPlace = source;
  imaging::ValueBlock block{-30, 10};
  filter_test::RunInPlace(BrightnessRgb24, inPlace, block);

  TestImage dest(20, 16, 4);
  dest.FillRandom(13);
  TestImage destBefore = dest;
  imaging::ValueBlock* pointer = &block;
  const RECT rect{2, 3, 9, 8};
  BrightnessRgb24(dest.Bits(), source.Bits(), &rect, 5, 6, dest.BytesPerPixel(),
                  source.BytesPerPixel(), dest.Stride(), source.Stride(), &pointer, nullptr);
  for (int32_t y = 0; y < dest.Height(); ++y) {
    for (int32_t x = 0; x < dest.Width(); ++x) {
      const bool written = x >= 5 && x < 12 && y >= 6 && y < 11;
      for (int32_t c = 0; c < 4; ++c) {
        const int32_t expected =
            written && c < 3 ? inPlace.Byte(x - 3, y - 3, c) : destBefore.Byte(x, y, c);
        ASSERT_EQ(dest.Byte(x, y, c), expected) << x << "," << y << " channel " << c;
      }
    }
  }
}

}  // namespace
