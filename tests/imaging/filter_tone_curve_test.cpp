/*
 * Verifies that one tone curve pass gives the same bytes as the gamma, contrast and brightness
 * kernels run one after the other. Each pixel format pairs its tone curve kernel with the three
 * single ones, and both routes start from copies of one random picture. A last test covers a
 * missing parameter block.
 */
#include "imaging/filters/tone_curve.h"

#include <gtest/gtest.h>

#include "filter_test_image.h"
#include "imaging/filters/brightness.h"
#include "imaging/filters/contrast.h"
#include "imaging/filters/filter_blocks.h"
#include "imaging/filters/gamma.h"

namespace {

using filter_test::TestImage;

struct Variant {
  const char* name;
  imaging::RasterKernel toneCurve;
  imaging::RasterKernel gamma;
  imaging::RasterKernel contrast;
  imaging::RasterKernel brightness;
  int32_t bytesPerPixel;
  bool words;
};

// Takes an untyped pointer so that it can also pass null, which the shared helper's block
// reference can't. The compiler therefore doesn't check the block: tone curve kernels need a
// ToneBlock, the others a ValueBlock.
void RunInPlace(imaging::RasterKernel kernel, TestImage& image, void* block) {
  void* parameters = block;
  const RECT rect = image.Whole();
  kernel(image.Bits(), image.Bits(), &rect, 0, 0, image.BytesPerPixel(), image.BytesPerPixel(),
         image.Stride(), image.Stride(), &parameters, nullptr);
}

// The one pass against the three filters one after the other, each left out at its neutral
// value, on pictures whose 16-bit values also exceed the bit depth (which the tables limit).
TEST(ToneCurveTest, OnePassEqualsTheFiltersInTurn) {
  const Variant variants[] = {
      {"8", ToneCurve8, Gamma8, Contrast8, Brightness8, 1, false},
      {"16", ToneCurve16, Gamma16, Contrast16, Brightness16, 2, true},
      {"24", ToneCurveRgb24, GammaRgb24, ContrastRgb24, BrightnessRgb24, 3, false},
      {"32", ToneCurveRgb24, GammaRgb24, ContrastRgb24, BrightnessRgb24, 4, false},
      {"48", ToneCurveRgb48, GammaRgb48, ContrastRgb48, BrightnessRgb48, 6, true},
      {"64", ToneCurveRgb48, GammaRgb48, ContrastRgb48, BrightnessRgb48, 8, true},
  };
  // In the block of 100, 0, 0 no single filter runs, so the one pass must return the picture
  // unchanged, words above 1023 included.
  const imaging::ToneBlock blocks[] = {
      {70, 40, 30, 10},     {100, 40, 30, 10}, {70, 0, 30, 10},
      {70, 40, 0, 10},      {100, 0, -60, 10}, {0, -127, 255, 10},
      {200, 127, -255, 10}, {150, -20, 5, 12}, {100, 0, 0, 10},
  };
  for (const Variant& v : variants) {
    for (const imaging::ToneBlock& block : blocks) {
      TestImage picture(37, 5, v.bytesPerPixel);
      if (v.words) {
        // Words reach 1399: above the ten-bit maximum of 1023, but within the 4095 of the 12-bit
        // block.
        picture.FillRandomWords(5, 1400);
      } else {
        picture.FillRandom(5);
      }
      TestImage inTurn = picture;
      imaging::ValueBlock gamma{block.gamma, block.bitDepth};
      imaging::ValueBlock contrast{block.contrast, block.bitDepth};
      imaging::ValueBlock brightness{block.brightness, block.bitDepth};
      // The order matters, since each filter works on the already rounded and limited result of
      // the one before.
      if (block.gamma != 100) RunInPlace(v.gamma, inTurn, &gamma);
      if (block.contrast != 0) RunInPlace(v.contrast, inTurn, &contrast);
      if (block.brightness != 0) RunInPlace(v.brightness, inTurn, &brightness);
      // A copy, because the address of a const block doesn't convert to void*.
      imaging::ToneBlock tone = block;
      RunInPlace(v.toneCurve, picture, &tone);
      EXPECT_TRUE(picture.SameBytes(inTurn))
          << v.name << " bits, gamma " << block.gamma << ", contrast " << block.contrast
          << ", brightness " << block.brightness << ", bit depth " << block.bitDepth;
    }
  }
}

TEST(ToneCurveTest, WithoutABlockThePixelsStay) {
  TestImage picture(8, 3, 3);
  picture.FillRandom(2);
  const TestImage before = picture;
  // The kernel still receives a valid address; it is the block pointer stored there that is null.
  RunInPlace(ToneCurveRgb24, picture, nullptr);
  EXPECT_TRUE(picture.SameBytes(before));
}

}  // namespace
