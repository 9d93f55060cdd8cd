// Grey processing of the grey colour modes: gains and offsets per cell position with the grey
// gain measurement (grey mode 1), and the luminance of the demosaiced frame (grey mode 2).
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <vector>

#include "pipeline_camera.h"

namespace {

using tavro::test::ChannelAt;
using tavro::test::FillPattern;
using tavro::test::FillRaw;
using tavro::test::PipelineCamera;
using tavro::test::PixelsOf;
using tavro::test::PlainConversion;
using tavro::test::RecordingFilterDialog;

constexpr int kWidth = 16;
constexpr int kHeight = 10;

// In Bayer mode 3 the grey position R is the sample at an odd row and an even column, G1 the one
// after it, G2 and B the even row's samples.
enum Position { kR, kG1, kG2, kB };
Position PositionInMode3(int x, int y) {
  if (y & 1) return (x & 1) == 0 ? kR : kG1;
  return (x & 1) == 0 ? kG2 : kB;
}

class GrayModeOne : public testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    pipeline.SizeFor(GetParam(), kWidth, kHeight);
    camera::FramePipelineTestPeer::Filter(pipeline.camera).nGrayMode = 1;
  }
  int32_t Maximum() const { return GetParam() == 16 ? 1023 : 255; }
  PipelineCamera pipeline;
};

TEST_P(GrayModeOne, UnityGainsAndNoOffsetsLeaveTheFrame) {
  FillPattern(pipeline.Raw());
  const std::vector<uint8_t> before = PixelsOf(pipeline.Raw());
  pipeline.camera.ProcessFrame();
  EXPECT_EQ(PixelsOf(pipeline.Raw()), before);
}

TEST_P(GrayModeOne, AnOffsetOnRRaisesTheRPositionsUpToTheMaximum) {
  CDibImage& raw = pipeline.Raw();
  FillPattern(raw);
  // Some R samples near the top, so that the offset has to stop at the maximum.
  for (int x = 0; x < kWidth; x += 2) tavro::test::SetSampleAt(raw, x, 1, Maximum() - 3);
  CDibImage before;
  ASSERT_EQ(before.CopyFormat(&raw), 1);
  std::copy(raw.Bits(), raw.Bits() + raw.PixelBytes(), before.Bits());
  camera::FramePipelineTestPeer::Filter(pipeline.camera).nGrayOffsetR = 10;

  pipeline.camera.ProcessFrame();

  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const int32_t v = ChannelAt(before, x, y);
      const int32_t expected = PositionInMode3(x, y) == kR ? std::min(v + 10, Maximum()) : v;
      ASSERT_EQ(ChannelAt(raw, x, y), expected) << x << "," << y;
    }
  }
}

TEST_P(GrayModeOne, TheGainMeasurementBringsEveryPositionToTheBrightest) {
  const int scale = GetParam() == 16 ? 4 : 1;
  // Position means R 100, G1 200, G2 200, B 50.
  FillRaw(pipeline.Raw(), [scale](int x, int y) {
    const int32_t levels[] = {100, 200, 200, 50};
    return levels[PositionInMode3(x, y)] * scale;
  });
  RecordingFilterDialog dialog;
  camera::FramePipelineTestPeer::ImageDialog(pipeline.camera) = &dialog.dialog;
  camera::FramePipelineTestPeer::Filter(pipeline.camera).nGrayOffsetG1 = 3;
  camera::FramePipelineTestPeer::Filter(pipeline.camera).nGrayGainAuto = 1;

  pipeline.camera.ProcessFrame();

  const FILTERBLOCK& filter = camera::FramePipelineTestPeer::Filter(pipeline.camera);
  EXPECT_EQ(filter.nGrayGainR, 256);
  EXPECT_EQ(filter.nGrayGainG1, 128);
  EXPECT_EQ(filter.nGrayGainG2, 128);
  EXPECT_EQ(filter.nGrayGainB, 512);
  EXPECT_EQ(filter.nGrayOffsetG1, 3) << "offsets stay";
  EXPECT_EQ(filter.nGrayGainAuto, 0);
  EXPECT_EQ(dialog.Refreshes(), 1);
  // The new gains already apply to the measured frame.
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const int32_t expected = 200 * scale + (PositionInMode3(x, y) == kG1 ? 3 : 0);
      ASSERT_EQ(ChannelAt(pipeline.Raw(), x, y), expected) << x << "," << y;
    }
  }

  // Counted down to 0: the next frame is not measured, only filtered with the gains found.
  FillRaw(pipeline.Raw(), [scale](int, int) { return 20 * scale; });
  pipeline.camera.ProcessFrame();
  EXPECT_EQ(filter.nGrayGainR, 256);
  EXPECT_EQ(filter.nGrayGainB, 512);
  EXPECT_EQ(dialog.Refreshes(), 1);
  EXPECT_EQ(ChannelAt(pipeline.Raw(), 0, 1), 40 * scale) << "R at gain 256";
}

INSTANTIATE_TEST_SUITE_P(GreyModes, GrayModeOne, testing::Values(8, 16));

// The counter is decreased once per measured frame, and the dialog's "every frame" value (-1)
// runs down without ever overflowing.
struct CounterCase {
  int32_t before;
  int32_t after;
};

class GrayGainCounter : public testing::TestWithParam<CounterCase> {};

TEST_P(GrayGainCounter, CountsDownOncePerFrame) {
  PipelineCamera pipeline;
  pipeline.SizeFor(8, kWidth, kHeight);
  FillRaw(pipeline.Raw(), [](int x, int y) { return PositionInMode3(x, y) == kR ? 60 : 120; });
  camera::FramePipelineTestPeer::Filter(pipeline.camera).nGrayMode = 1;
  camera::FramePipelineTestPeer::Filter(pipeline.camera).nGrayGainAuto = GetParam().before;

  pipeline.camera.ProcessFrame();

  EXPECT_EQ(camera::FramePipelineTestPeer::Filter(pipeline.camera).nGrayGainAuto, GetParam().after);
  EXPECT_EQ(camera::FramePipelineTestPeer::Filter(pipeline.camera).nGrayGainR, 256) << "measured";
}

INSTANTIATE_TEST_SUITE_P(Counts, GrayGainCounter,
                         testing::Values(CounterCase{1, 0}, CounterCase{2, 1}, CounterCase{-1, -2},
                                         CounterCase{INT_MIN, INT_MAX}));

TEST(GrayGainMeasurement, APositionWithoutCountableSamplesChangesNoGain) {
  PipelineCamera pipeline;
  pipeline.SizeFor(8, kWidth, kHeight);
  // Every R sample saturated: R has nothing to count.
  FillRaw(pipeline.Raw(), [](int x, int y) { return PositionInMode3(x, y) == kR ? 255 : 90; });
  camera::FramePipelineTestPeer::Filter(pipeline.camera).nGrayMode = 1;
  camera::FramePipelineTestPeer::Filter(pipeline.camera).nGrayGainAuto = 1;
  camera::FramePipelineTestPeer::Filter(pipeline.camera).nGrayGainB = 140;

  pipeline.camera.ProcessFrame();

  EXPECT_EQ(camera::FramePipelineTestPeer::Filter(pipeline.camera).nGrayGainR, 128);
  EXPECT_EQ(camera::FramePipelineTestPeer::Filter(pipeline.camera).nGrayGainB, 140);
  EXPECT_EQ(camera::FramePipelineTestPeer::Filter(pipeline.camera).nGrayGainAuto, 0)
      << "the frame counts all the same";
}

TEST(GrayModeTwo, InColourMode8GivesTheLuminanceOfTheDemosaicedFrame) {
  PipelineCamera pipeline;
  pipeline.SizeFor(8, kWidth, kHeight);
  FillPattern(pipeline.Raw());
  const std::unique_ptr<CDibImage> colour = PlainConversion(pipeline.Raw(), 24, 3);
  camera::FramePipelineTestPeer::Filter(pipeline.camera).nGrayMode = 2;

  pipeline.camera.ProcessFrame();

  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const int32_t blue = ChannelAt(*colour, x, y, 0);
      const int32_t green = ChannelAt(*colour, x, y, 1);
      const int32_t red = ChannelAt(*colour, x, y, 2);
      ASSERT_EQ(ChannelAt(pipeline.Raw(), x, y), (30 * red + 59 * green + 11 * blue) / 100)
          << x << "," << y;
    }
  }
  EXPECT_EQ(PixelsOf(*camera::FramePipelineTestPeer::Image24(pipeline.camera)), PixelsOf(*colour));
}

TEST(GrayModeTwo, InColourMode16LeavesThePlainFrame) {
  PipelineCamera pipeline;
  pipeline.SizeFor(16, kWidth, kHeight);
  FillPattern(pipeline.Raw());
  const std::vector<uint8_t> before = PixelsOf(pipeline.Raw());
  camera::FramePipelineTestPeer::Filter(pipeline.camera).nGrayMode = 2;

  pipeline.camera.ProcessFrame();

  EXPECT_EQ(PixelsOf(pipeline.Raw()), before);
}

}  // namespace
