// Automatic white balance inside the Bayer conversion: on every frame, once ("Once" in the image
// filter dialog: BayerGainAuto with both single-shot flags), and on frames it cannot balance.
#include <gtest/gtest.h>

#include <cstdint>

#include "pipeline_camera.h"

namespace {

using tavro::test::ChannelAt;
using tavro::test::FillRaw;
using tavro::test::PipelineCamera;
using tavro::test::RecordingFilterDialog;

constexpr int kWidth = 12;
constexpr int kHeight = 8;

struct Lighting {
  int32_t red, green, blue;  // 8-bit levels
};

// Parameterised by colour mode. Each test sets filter fields, shoots one or more frames and reads
// back the gains, the request flags and the dialog's refresh count. GoogleTest builds a new
// fixture per test, so gains and flags carry over from one Shoot to the next only within a test,
// which the two-frame tests rely on.
class WhiteBalance : public testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    pipeline.SizeFor(GetParam(), kWidth, kHeight);
    camera::FramePipelineTestPeer::ImageDialog(pipeline.camera) = &dialog.dialog;
  }

  // In mode 48 the 8-bit levels are multiplied by 4, so 200 becomes 800. All channels scale alike,
  // so the ratios, and with them the expected gains, are the same in both modes.
  int Scale() const { return GetParam() >= 48 ? 4 : 1; }

  // A uniformly lit scene in Bayer mode 3: even rows green, red; odd rows blue, green.
  void Shoot(Lighting light) {
    const int scale = Scale();
    FillRaw(pipeline.Raw(), [&](int x, int y) {
      if ((y & 1) == 0) return ((x & 1) == 0 ? light.green : light.red) * scale;
      return ((x & 1) == 0 ? light.blue : light.green) * scale;
    });
    pipeline.camera.ProcessFrame();
  }

  // Gains are percentages: 100 leaves a channel as it is, 200 doubles it.
  void ExpectGains(int32_t red, int32_t green, int32_t blue) {
    EXPECT_EQ(camera::FramePipelineTestPeer::Filter(pipeline.camera).nBayerGainRed, red);
    EXPECT_EQ(camera::FramePipelineTestPeer::Filter(pipeline.camera).nBayerGainGreen, green);
    EXPECT_EQ(camera::FramePipelineTestPeer::Filter(pipeline.camera).nBayerGainBlue, blue);
  }

  void RequestOnce() {
    camera::FramePipelineTestPeer::Filter(pipeline.camera).nBayerGainAuto = 1;
    camera::FramePipelineTestPeer::Filter(pipeline.camera).nBalanceOnce1 =
        camera::FramePipelineTestPeer::Filter(pipeline.camera).nBalanceOnce2 = 1;
  }

  PipelineCamera pipeline;
  RecordingFilterDialog dialog;
};

TEST_P(WhiteBalance, OnEveryFrameSetsTheGainsTheFrameIsConvertedWith) {
  // A green gain other than 100 shows that balancing sets green too, not just red and blue.
  camera::FramePipelineTestPeer::Filter(pipeline.camera).nBayerGainGreen = 80;
  camera::FramePipelineTestPeer::Filter(pipeline.camera).nBayerGainAuto = 1;

  Shoot({50, 100, 200});

  // Green is the reference: red gets 100 * 100 / 50 = 200 and blue 100 * 100 / 200 = 50.
  ExpectGains(200, 100, 50);
  EXPECT_EQ(dialog.Refreshes(), 1);
  // Balanced already: red 50 at 200 % and blue 200 at 50 % meet green.
  for (int channel = 0; channel < 3; ++channel) {
    EXPECT_EQ(ChannelAt(pipeline.Result(), kWidth / 2, kHeight / 2, channel), 100 * Scale());
  }
  // The gains come from the raw samples, not from the previous result: red, now level with green,
  // goes back from 200 to 100 instead of keeping or compounding the old gain.
  Shoot({100, 100, 50});
  ExpectGains(100, 100, 200);
  EXPECT_EQ(camera::FramePipelineTestPeer::Filter(pipeline.camera).nBayerGainAuto, 1);
  EXPECT_EQ(dialog.Refreshes(), 2);
}

TEST_P(WhiteBalance, OnceBalancesExactlyOneFrame) {
  RequestOnce();

  Shoot({50, 100, 200});
  ExpectGains(200, 100, 50);
  EXPECT_EQ(dialog.Refreshes(), 1);
  const FILTERBLOCK& filter = camera::FramePipelineTestPeer::Filter(pipeline.camera);
  EXPECT_EQ(filter.nBayerGainAuto, 0);
  EXPECT_EQ(filter.nBalanceOnce1, 0);
  EXPECT_EQ(filter.nBalanceOnce2, 0);

  // Measuring this frame would give 100, 100, 200, so unchanged gains prove that the request ended
  // with the first one.
  Shoot({100, 100, 50});
  ExpectGains(200, 100, 50);
  EXPECT_EQ(dialog.Refreshes(), 1);
}

// Only both flags together end the measurement. With one set, the second frame is measured as well
// and the flag itself stays set.
TEST_P(WhiteBalance, OneSingleShotFlagAloneKeepsMeasuring) {
  camera::FramePipelineTestPeer::Filter(pipeline.camera).nBayerGainAuto = 1;
  camera::FramePipelineTestPeer::Filter(pipeline.camera).nBalanceOnce1 = 1;

  Shoot({50, 100, 200});
  Shoot({100, 100, 50});

  ExpectGains(100, 100, 200);
  EXPECT_EQ(camera::FramePipelineTestPeer::Filter(pipeline.camera).nBayerGainAuto, 1);
  EXPECT_EQ(camera::FramePipelineTestPeer::Filter(pipeline.camera).nBalanceOnce1, 1);
}

TEST_P(WhiteBalance, FlagsWithoutBayerGainAutoMeasureNothing) {
  camera::FramePipelineTestPeer::Filter(pipeline.camera).nBalanceOnce1 =
      camera::FramePipelineTestPeer::Filter(pipeline.camera).nBalanceOnce2 = 1;
  Shoot({50, 100, 200});
  ExpectGains(100, 100, 100);
  EXPECT_EQ(dialog.Refreshes(), 0);
}

// Without blue light the ratio is undefined: the gains stay, and "Once" waits for a frame it can
// balance instead of ending with nothing done.
TEST_P(WhiteBalance, AFrameWithoutAColourKeepsTheGainsAndTheRequest) {
  // 130 differs from the starting 100 and from the 125 that red 80 against green 100 would give,
  // so a kept gain can't be mistaken for a reset or a measured one.
  camera::FramePipelineTestPeer::Filter(pipeline.camera).nBayerGainRed = 130;
  RequestOnce();

  Shoot({80, 100, 0});
  ExpectGains(130, 100, 100);
  EXPECT_EQ(camera::FramePipelineTestPeer::Filter(pipeline.camera).nBayerGainAuto, 1);
  EXPECT_EQ(dialog.Refreshes(), 0);

  // The request is still pending, so the first frame with all three colours fulfils and clears it.
  Shoot({50, 100, 200});
  ExpectGains(200, 100, 50);
  EXPECT_EQ(camera::FramePipelineTestPeer::Filter(pipeline.camera).nBayerGainAuto, 0);
}

INSTANTIATE_TEST_SUITE_P(ColourModes, WhiteBalance, testing::Values(24, 48));

// Grey mode 2 writes the luminance of the demosaiced colour frame back to the raw image, so the
// balance shows up in a grey value.
TEST(WhiteBalanceInGrayModeTwo, BalancesTheConversionThatGivesTheLuminance) {
  PipelineCamera pipeline;
  pipeline.SizeFor(8, kWidth, kHeight);
  camera::FramePipelineTestPeer::Filter(pipeline.camera).nGrayMode = 2;
  camera::FramePipelineTestPeer::Filter(pipeline.camera).nBayerGainAuto = 1;
  FillRaw(pipeline.Raw(), [](int x, int y) {
    if ((y & 1) == 0) return (x & 1) == 0 ? 100 : 50;
    return (x & 1) == 0 ? 200 : 100;
  });

  pipeline.camera.ProcessFrame();

  EXPECT_EQ(camera::FramePipelineTestPeer::Filter(pipeline.camera).nBayerGainRed, 200);
  EXPECT_EQ(camera::FramePipelineTestPeer::Filter(pipeline.camera).nBayerGainBlue, 50);
  // Balanced, all channels are 100 and so is the luminance. Unbalanced it would be (30 * 50 + 59 *
  // 100 + 11 * 200) / 100 = 96.
  EXPECT_EQ(ChannelAt(pipeline.Raw(), kWidth / 2, kHeight / 2), 100) << "a balanced grey";
}

}  // namespace
