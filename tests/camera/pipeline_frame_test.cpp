// The frame processing as a whole on hand-made raw frames: neutral settings, mirroring, filters
// that do not apply to the grey modes, and buffers that do not fit the frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "imaging/filters/brightness.h"
#include "imaging/filters/contrast.h"
#include "imaging/filters/filter_blocks.h"
#include "imaging/filters/gamma.h"
#include "imaging/filters/sharpness.h"
#include "pipeline_camera.h"

namespace {

using tavro::test::ChannelAt;
using tavro::test::FillPattern;
using tavro::test::FillRaw;
using tavro::test::PipelineCamera;
using tavro::test::PixelsOf;
using tavro::test::PlainConversion;

constexpr int kWidth = 20;
constexpr int kHeight = 14;

class PipelineByColourMode : public testing::TestWithParam<int> {
 protected:
  void SetUp() override { pipeline.SizeFor(GetParam(), kWidth, kHeight); }
  PipelineCamera pipeline;
};

TEST_P(PipelineByColourMode, NeutralSettingsGiveThePlainConversion) {
  FillPattern(pipeline.Raw());
  const std::vector<uint8_t> raw = PixelsOf(pipeline.Raw());
  const bool grey = GetParam() <= 16;
  const std::unique_ptr<CDibImage> expected =
      grey ? nullptr : PlainConversion(pipeline.Raw(), static_cast<uint16_t>(GetParam()), 3);

  pipeline.camera.ProcessFrame();

  EXPECT_EQ(PixelsOf(pipeline.Raw()), raw) << "the raw frame is used as it came";
  if (!grey) {
    EXPECT_EQ(PixelsOf(pipeline.Result()), PixelsOf(*expected));
  }
}

TEST_P(PipelineByColourMode, BothMirrorsTurnTheFrameBy180Degrees) {
  CDibImage& raw = pipeline.Raw();
  FillPattern(raw);
  CDibImage turned;
  ASSERT_EQ(turned.Create(kWidth, kHeight, raw.BitCount()), 1);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      tavro::test::SetSampleAt(turned, kWidth - 1 - x, kHeight - 1 - y, ChannelAt(raw, x, y));
    }
  }
  // Mode 3 seen turned by 180 degrees is mode 0.
  const bool grey = GetParam() <= 16;
  const std::unique_ptr<CDibImage> expected =
      grey ? nullptr : PlainConversion(turned, static_cast<uint16_t>(GetParam()), 0);
  camera::FramePipelineTestPeer::Analog(pipeline.camera).nMirrorH =
      camera::FramePipelineTestPeer::Analog(pipeline.camera).nMirrorV = 1;

  pipeline.camera.ProcessFrame();

  EXPECT_EQ(PixelsOf(raw), PixelsOf(turned));
  if (!grey) {
    EXPECT_EQ(PixelsOf(pipeline.Result()), PixelsOf(*expected));
  }
}

TEST_P(PipelineByColourMode, HueAndSaturationChangeOnlyColourPictures) {
  FillPattern(pipeline.Raw());
  PipelineCamera neutral;
  neutral.SizeFor(GetParam(), kWidth, kHeight);
  FillPattern(neutral.Raw());
  neutral.camera.ProcessFrame();
  camera::FramePipelineTestPeer::Filter(pipeline.camera).nHue = 120;
  camera::FramePipelineTestPeer::Filter(pipeline.camera).nSaturation = 100;

  pipeline.camera.ProcessFrame();

  if (GetParam() <= 16) {
    EXPECT_EQ(PixelsOf(pipeline.Result()), PixelsOf(neutral.Result()));
  } else {
    EXPECT_NE(PixelsOf(pipeline.Result()), PixelsOf(neutral.Result()));
  }
}

INSTANTIATE_TEST_SUITE_P(AllColourModes, PipelineByColourMode,
                         testing::Values(8, 16, 24, 32, 48, 64));

// Each mirror with the colours of a uniformly lit scene: every output pixel keeps them, so the
// Bayer mode was remapped to the mirrored mosaic.
struct MirrorCase {
  int bitsPerPixel;
  bool horizontal;
  bool vertical;
};

class MirroredColours : public testing::TestWithParam<MirrorCase> {};

TEST_P(MirroredColours, StayTheScenesColours) {
  const MirrorCase c = GetParam();
  PipelineCamera pipeline;
  pipeline.SizeFor(c.bitsPerPixel, kWidth, kHeight);
  const int scale = c.bitsPerPixel >= 48 ? 4 : 1;
  const int32_t red = 200 * scale, green = 100 * scale, blue = 40 * scale;
  // Mode 3: even rows green, red; odd rows blue, green.
  FillRaw(pipeline.Raw(), [&](int x, int y) {
    if ((y & 1) == 0) return (x & 1) == 0 ? green : red;
    return (x & 1) == 0 ? blue : green;
  });
  camera::FramePipelineTestPeer::Analog(pipeline.camera).nMirrorH = c.horizontal;
  camera::FramePipelineTestPeer::Analog(pipeline.camera).nMirrorV = c.vertical;

  pipeline.camera.ProcessFrame();

  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      ASSERT_EQ(ChannelAt(pipeline.Result(), x, y, 0), blue) << x << "," << y;
      ASSERT_EQ(ChannelAt(pipeline.Result(), x, y, 1), green) << x << "," << y;
      ASSERT_EQ(ChannelAt(pipeline.Result(), x, y, 2), red) << x << "," << y;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EachMirror, MirroredColours,
                         testing::Values(MirrorCase{24, true, false}, MirrorCase{24, false, true},
                                         MirrorCase{24, true, true}, MirrorCase{48, true, false},
                                         MirrorCase{48, false, true}, MirrorCase{64, true, true}),
                         [](const testing::TestParamInfo<MirrorCase>& info) {
                           const MirrorCase& c = info.param;
                           return std::to_string(c.bitsPerPixel) + (c.horizontal ? "H" : "") +
                                  (c.vertical ? "V" : "");
                         });

// The result buffers of a colour mode chosen during acquisition are not sized yet, or are sized
// for another frame: the pipeline leaves them as they are.
TEST(PipelineBuffers, AResultBufferOfAnotherSizeIsLeftAlone) {
  PipelineCamera pipeline;
  pipeline.SizeFor(24, kWidth, kHeight);
  FillPattern(pipeline.Raw());
  ASSERT_EQ(
      camera::FramePipelineTestPeer::Image24(pipeline.camera)->Create(kWidth / 2, kHeight, 24), 1);
  std::memset(camera::FramePipelineTestPeer::Image24(pipeline.camera)->Bits(), 0x5A,
              camera::FramePipelineTestPeer::Image24(pipeline.camera)->PixelBytes());
  const std::vector<uint8_t> before =
      PixelsOf(*camera::FramePipelineTestPeer::Image24(pipeline.camera));
  camera::FramePipelineTestPeer::Filter(pipeline.camera).nBrightness = 40;
  camera::FramePipelineTestPeer::Filter(pipeline.camera).nSharpness = 20;

  pipeline.camera.ProcessFrame();

  EXPECT_EQ(PixelsOf(*camera::FramePipelineTestPeer::Image24(pipeline.camera)), before);
}

TEST(PipelineBuffers, AColourModeWithoutBuffersDoesNothing) {
  PipelineCamera pipeline;
  pipeline.SizeFor(24, kWidth, kHeight);
  FillPattern(pipeline.Raw());
  const std::vector<uint8_t> raw = PixelsOf(pipeline.Raw());
  // Mode 48 was chosen after the preparation: no 16-bit raw frame, no 48-bit result buffer.
  CTavroTestPeer::SetColorModeIndex(pipeline.camera, 4);
  camera::FramePipelineTestPeer::Analog(pipeline.camera).nMirrorH = 1;

  pipeline.camera.ProcessFrame();
  CTavroTestPeer::SetColorModeIndex(
      pipeline.camera, 3);  // 32 bits: the raw frame is there, the result buffer is not
  pipeline.camera.ProcessFrame();

  EXPECT_EQ(camera::FramePipelineTestPeer::Image48(pipeline.camera)->Bits(), nullptr);
  EXPECT_EQ(camera::FramePipelineTestPeer::Image32(pipeline.camera)->Bits(), nullptr);
  // Mirrored once, by the second call only.
  std::vector<uint8_t> mirrored = raw;
  const int stride = pipeline.Raw().Stride();
  for (int y = 0; y < kHeight; ++y)
    std::reverse(&mirrored[y * stride], &mirrored[y * stride + kWidth]);
  EXPECT_EQ(PixelsOf(pipeline.Raw()), mirrored);
}

// The work buffer is made at the preparation in the result buffer's format. After a colour-mode
// change it is the old format, and sharpness, which copies the whole result into it, is skipped.
TEST(PipelineSharpness, RunsThroughAWorkBufferOfTheResultsFormatOnly) {
  PipelineCamera sharpened;
  sharpened.SizeFor(48, kWidth, kHeight);
  FillPattern(sharpened.Raw());
  PipelineCamera stale;
  stale.SizeFor(48, kWidth, kHeight);
  FillPattern(stale.Raw());
  ASSERT_EQ(camera::FramePipelineTestPeer::ImageWork(stale.camera)->Create(kWidth, kHeight, 24), 1);
  for (PipelineCamera* pipeline : {&sharpened, &stale})
    camera::FramePipelineTestPeer::Filter(pipeline->camera).nSharpness = 25;

  const std::unique_ptr<CDibImage> plain = PlainConversion(sharpened.Raw(), 48, 3);
  sharpened.camera.ProcessFrame();
  stale.camera.ProcessFrame();

  // The kernel itself on an unchanged copy of the plain conversion.
  CDibImage copy;
  ASSERT_EQ(copy.CopyFormat(plain.get()), 1);
  std::memcpy(copy.Bits(), plain->Bits(), plain->PixelBytes());
  imaging::ValueBlock block{25, 10};
  imaging::ValueBlock* parameters = &block;
  plain->Apply(SharpenRgb48, &copy, nullptr, 0, 0, &parameters, nullptr);
  ASSERT_NE(PixelsOf(*plain), PixelsOf(copy)) << "the pattern is sharpened somewhere";
  EXPECT_EQ(PixelsOf(sharpened.Result()), PixelsOf(*plain));
  EXPECT_EQ(PixelsOf(stale.Result()), PixelsOf(copy)) << "skipped: the plain conversion";
}

// Gamma, contrast, sharpness and brightness all on, with and without sharpness between them: the
// frame comes out as the four kernels give it run one after the other in that order.
class PipelineFilterOrder : public testing::TestWithParam<int> {};

TEST_P(PipelineFilterOrder, GammaContrastSharpnessBrightnessInTurn) {
  const int bits = GetParam();
  struct FilterKernels {
    imaging::RasterKernel gamma, contrast, sharpen, brightness;
  };
  const FilterKernels kernels =
      bits <= 32 ? FilterKernels{GammaRgb24, ContrastRgb24, SharpenRgb24, BrightnessRgb24}
                 : FilterKernels{GammaRgb48, ContrastRgb48, SharpenRgb48, BrightnessRgb48};
  for (const int32_t sharpness : {0, 18}) {
    PipelineCamera pipeline;
    pipeline.SizeFor(bits, kWidth, kHeight);
    FillPattern(pipeline.Raw());
    FILTERBLOCK& filter = camera::FramePipelineTestPeer::Filter(pipeline.camera);
    filter.nGamma = 140;
    filter.nContrast = 30;
    filter.nSharpness = sharpness;
    filter.nBrightness = -40;
    const std::unique_ptr<CDibImage> expected =
        PlainConversion(pipeline.Raw(), static_cast<uint16_t>(bits), 3);
    pipeline.camera.ProcessFrame();

    const auto run = [&](imaging::RasterKernel kernel, const CDibImage& source, int32_t value) {
      imaging::ValueBlock block{value, 10};
      imaging::ValueBlock* parameters = &block;
      expected->Apply(kernel, &source, nullptr, 0, 0, &parameters, nullptr);
    };
    run(kernels.gamma, *expected, 140);
    run(kernels.contrast, *expected, 30);
    if (sharpness != 0) {
      CDibImage copy;
      ASSERT_EQ(copy.CopyFormat(expected.get()), 1);
      std::memcpy(copy.Bits(), expected->Bits(), expected->PixelBytes());
      run(kernels.sharpen, copy, sharpness);
    }
    run(kernels.brightness, *expected, -40);
    EXPECT_EQ(PixelsOf(pipeline.Result()), PixelsOf(*expected))
        << bits << " bits, sharpness " << sharpness;
  }
}

INSTANTIATE_TEST_SUITE_P(ColourModes, PipelineFilterOrder, testing::Values(24, 32, 48, 64));

}  // namespace
