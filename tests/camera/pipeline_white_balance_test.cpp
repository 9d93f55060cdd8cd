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

class WhiteBalance : public testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    pipeline.SizeFor(GetParam(), kWidth, kHeight);
    pipeline.camera.m_pImageDlg = &dialog;
  }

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

  void ExpectGains(int32_t red, int32_t green, int32_t blue) {
    EXPECT_EQ(pipeline.camera.m_filter.nBayerGainRed, red);
    EXPECT_EQ(pipeline.camera.m_filter.nBayerGainGreen, green);
    EXPECT_EQ(pipeline.camera.m_filter.nBayerGainBlue, blue);
  }

  void RequestOnce() {
    pipeline.camera.m_filter.nBayerGainAuto = 1;
    pipeline.camera.m_filter.nBalanceOnce1 = pipeline.camera.m_filter.nBalanceOnce2 = 1;
  }

  PipelineCamera pipeline;
  RecordingFilterDialog dialog;
};

TEST_P(WhiteBalance, OnEveryFrameSetsTheGainsTheFrameIsConvertedWith) {
  pipeline.camera.m_filter.nBayerGainGreen = 80;
  pipeline.camera.m_filter.nBayerGainAuto = 1;

  Shoot({50, 100, 200});

  ExpectGains(200, 100, 50);
  EXPECT_EQ(dialog.refreshes, 1);
  // Balanced already: red 50 at 200 % and blue 200 at 50 % meet green.
  for (int channel = 0; channel < 3; ++channel) {
    EXPECT_EQ(ChannelAt(pipeline.Result(), kWidth / 2, kHeight / 2, channel), 100 * Scale());
  }
  Shoot({100, 100, 50});
  ExpectGains(100, 100, 200);
  EXPECT_EQ(pipeline.camera.m_filter.nBayerGainAuto, 1);
  EXPECT_EQ(dialog.refreshes, 2);
}

TEST_P(WhiteBalance, OnceBalancesExactlyOneFrame) {
  RequestOnce();

  Shoot({50, 100, 200});
  ExpectGains(200, 100, 50);
  const FILTERBLOCK& filter = pipeline.camera.m_filter;
  EXPECT_EQ(filter.nBayerGainAuto, 0);
  EXPECT_EQ(filter.nBalanceOnce1, 0);
  EXPECT_EQ(filter.nBalanceOnce2, 0);

  Shoot({100, 100, 50});
  ExpectGains(200, 100, 50);
  EXPECT_EQ(dialog.refreshes, 1);
}

TEST_P(WhiteBalance, OneSingleShotFlagAloneKeepsMeasuring) {
  pipeline.camera.m_filter.nBayerGainAuto = 1;
  pipeline.camera.m_filter.nBalanceOnce1 = 1;

  Shoot({50, 100, 200});
  Shoot({100, 100, 50});

  ExpectGains(100, 100, 200);
  EXPECT_EQ(pipeline.camera.m_filter.nBayerGainAuto, 1);
  EXPECT_EQ(pipeline.camera.m_filter.nBalanceOnce1, 1);
}

TEST_P(WhiteBalance, FlagsWithoutBayerGainAutoMeasureNothing) {
  pipeline.camera.m_filter.nBalanceOnce1 = pipeline.camera.m_filter.nBalanceOnce2 = 1;
  Shoot({50, 100, 200});
  ExpectGains(100, 100, 100);
  EXPECT_EQ(dialog.refreshes, 0);
}

// Without blue light the ratio is undefined: the gains stay, and "Once" waits for a frame it can
// balance instead of ending with nothing done.
TEST_P(WhiteBalance, AFrameWithoutAColourKeepsTheGainsAndTheRequest) {
  pipeline.camera.m_filter.nBayerGainRed = 130;
  RequestOnce();

  Shoot({80, 100, 0});
  ExpectGains(130, 100, 100);
  EXPECT_EQ(pipeline.camera.m_filter.nBayerGainAuto, 1);
  EXPECT_EQ(dialog.refreshes, 0);

  Shoot({50, 100, 200});
  ExpectGains(200, 100, 50);
  EXPECT_EQ(pipeline.camera.m_filter.nBayerGainAuto, 0);
}

INSTANTIATE_TEST_SUITE_P(ColourModes, WhiteBalance, testing::Values(24, 48));

TEST(WhiteBalanceInGrayModeTwo, BalancesTheConversionThatGivesTheLuminance) {
  PipelineCamera pipeline;
  pipeline.SizeFor(8, kWidth, kHeight);
  pipeline.camera.m_filter.nGrayMode = 2;
  pipeline.camera.m_filter.nBayerGainAuto = 1;
  FillRaw(pipeline.Raw(), [](int x, int y) {
    if ((y & 1) == 0) return (x & 1) == 0 ? 100 : 50;
    return (x & 1) == 0 ? 200 : 100;
  });

  pipeline.camera.ProcessFrame();

  EXPECT_EQ(pipeline.camera.m_filter.nBayerGainRed, 200);
  EXPECT_EQ(pipeline.camera.m_filter.nBayerGainBlue, 50);
  EXPECT_EQ(ChannelAt(pipeline.Raw(), kWidth / 2, kHeight / 2), 100) << "a balanced grey";
}

}  // namespace
