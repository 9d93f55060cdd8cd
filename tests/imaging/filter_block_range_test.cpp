/*
 * Runs filter kernels with block values far outside the normal settings, and filter and
 * measurement kernels with no block at all. The first suite feeds one extreme value at a time to a
 * kernel together with a random source, then checks the return value and, for 16-bit samples, the
 * 10-bit limit. The second calls the kernel directly, so that it can pass the raw block parameter
 * in both of its empty forms, and compares the picture with a copy taken before. Kernels join a
 * suite through a row in its table.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "filter_test_image.h"
#include "imaging/filters/brightness.h"
#include "imaging/filters/contrast.h"
#include "imaging/filters/filter_blocks.h"
#include "imaging/filters/gamma.h"
#include "imaging/filters/gray_gain_offset.h"
#include "imaging/filters/hue_saturation.h"
#include "imaging/filters/sharpness.h"
#include "imaging/measure/gray_gains.h"
#include "imaging/measure/white_balance.h"

// Values outside the accepted ranges never reach the kernels through the filter values, but the
// dialogs and stored settings write the blocks directly: whatever a block holds, a kernel keeps
// every channel within its range (and, under the sanitizers, does nothing undefined).
namespace {

using filter_test::RunKernel;
using filter_test::TestImage;

// words marks 16-bit samples, which makes bytesPerPixel / 2 the channel count: 6 bytes are three
// channels.
struct RangeCase {
  const char* name;
  imaging::RasterKernel kernel;
  int32_t bytesPerPixel;
  bool words;
};

class BlockValuesOutOfRange : public testing::TestWithParam<RangeCase> {};

TEST_P(BlockValuesOutOfRange, ChannelsStayInRange) {
  const RangeCase& k = GetParam();
  // -256 and 256 lie just outside -255..255, while INT_MIN and INT_MAX can overflow plain 32-bit
  // arithmetic, even a negation.
  for (int32_t value : {INT_MIN, -100000, -1000, -256, 256, 1000, 100000, INT_MAX}) {
    TestImage source(9, 7, k.bytesPerPixel);
    if (k.words) {
      // The value doubles as the random seed. The conversion to unsigned wraps, so INT_MIN becomes
      // 2147483648. The limit 1024 goes with bit depth 10 in the blocks below.
      source.FillRandomWords(static_cast<uint32_t>(value), 1024);
    } else {
      source.FillRandom(static_cast<uint32_t>(value));
    }
    TestImage dest = source;
    imaging::ValueBlock valueBlock{value, 10};
    imaging::HueSaturationBlock hueBlock{value, value, value, 10};
    // The hue kernels take a block with three values before the bit depth, so the block type has
    // to be chosen by kernel.
    const bool hue = k.kernel == HueSaturationRgb24 || k.kernel == HueSaturationRgb48;
    const int32_t result = hue ? RunKernel(k.kernel, dest, source, hueBlock)
                               : RunKernel(k.kernel, dest, source, valueBlock);
    EXPECT_EQ(result, 1);
    if (!k.words) continue;  // every byte is in range
    // A word can hold up to 65535, so a missing clamp to 1023 shows up here.
    for (int32_t y = 0; y < dest.Height(); ++y)
      for (int32_t x = 0; x < dest.Width(); ++x)
        for (int32_t c = 0; c < k.bytesPerPixel / 2; ++c)
          ASSERT_LE(dest.Word(x, y, c), 1023) << k.name << " value " << value;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Kernels, BlockValuesOutOfRange,
    testing::Values(
        RangeCase{"Brightness8", Brightness8, 1, false},
        RangeCase{"Brightness16", Brightness16, 2, true},
        RangeCase{"BrightnessRgb48", BrightnessRgb48, 6, true},
        RangeCase{"Contrast8", Contrast8, 1, false}, RangeCase{"Contrast16", Contrast16, 2, true},
        RangeCase{"ContrastRgb48", ContrastRgb48, 6, true}, RangeCase{"Gamma8", Gamma8, 1, false},
        RangeCase{"GammaRgb24", GammaRgb24, 3, false}, RangeCase{"Gamma16", Gamma16, 2, true},
        RangeCase{"GammaRgb48", GammaRgb48, 6, true},
        RangeCase{"HueSaturationRgb24", HueSaturationRgb24, 3, false},
        RangeCase{"HueSaturationRgb48", HueSaturationRgb48, 6, true},
        RangeCase{"Sharpen8", Sharpen8, 1, false}, RangeCase{"Sharpen16", Sharpen16, 2, true},
        RangeCase{"SharpenRgb48", SharpenRgb48, 6, true}),
    [](const testing::TestParamInfo<RangeCase>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

using filter_test::TestImage;

struct MissingBlockCase {
  const char* name;
  imaging::RasterKernel kernel;
  int32_t bytesPerPixel;
  int32_t result;  // filters report 1 whatever happens, measurements 0 for "nothing measured"
};

class MissingBlock : public testing::TestWithParam<MissingBlockCase> {};

TEST_P(MissingBlock, LeavesThePixelsAlone) {
  const MissingBlockCase& k = GetParam();
  TestImage image(8, 6, k.bytesPerPixel);
  image.FillRandom(31);
  const TestImage before = image;
  const RECT rect = image.Whole();
  void* nullBlock = nullptr;
  // Kernels receive the address of a pointer to the block, so a block can be missing in two ways:
  // no address at all, or the address of a null pointer.
  for (void* param1 : {static_cast<void*>(nullptr), static_cast<void*>(&nullBlock)}) {
    // Source and destination are the same buffer, so a write of anything but the original pixels
    // shows up against the copy.
    EXPECT_EQ(k.kernel(image.Bits(), image.Bits(), &rect, 0, 0, image.BytesPerPixel(),
                       image.BytesPerPixel(), image.Stride(), image.Stride(), param1, nullptr),
              k.result);
    EXPECT_TRUE(image.SameBytes(before));
  }
}

// HueSaturationRgb24 runs on 4-byte pixels here, so the comparison covers the fourth byte too.
INSTANTIATE_TEST_SUITE_P(
    Kernels, MissingBlock,
    testing::Values(MissingBlockCase{"BrightnessRgb24", BrightnessRgb24, 3, 1},
                    MissingBlockCase{"Contrast16", Contrast16, 2, 1},
                    MissingBlockCase{"GammaRgb48", GammaRgb48, 6, 1},
                    MissingBlockCase{"HueSaturationRgb24", HueSaturationRgb24, 4, 1},
                    MissingBlockCase{"Sharpen8", Sharpen8, 1, 1},
                    MissingBlockCase{"GrayGainOffset8", GrayGainOffset8, 1, 1},
                    MissingBlockCase{"MeasureGrayGains", MeasureGrayGains, 1, 0},
                    MissingBlockCase{"MeasureWhiteBalance16", MeasureWhiteBalance16, 2, 0}),
    [](const testing::TestParamInfo<MissingBlockCase>& info) {
      return std::string(info.param.name);
    });

}  // namespace
