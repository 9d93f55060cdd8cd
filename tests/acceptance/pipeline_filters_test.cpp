// The picture filters through the exports: a snapshot with every filter set equals the filters,
// applied by a plain model of their rules, to the unfiltered snapshot of the same still scene.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "acquisition_fixture.h"
#include "pipeline_reference.h"

namespace {

using acquisition_test::OpenedCamera;
using pipeline_reference::Picture;

// Full sensor width, across the end of the colour bars at line 800 and the start of the grey ramp
// below them: saturated and grey colours, edges and flat areas in one frame.
constexpr int kWidth = 1600;
constexpr int kHeight = 40;
constexpr int kTop = 800 - kHeight / 2;

tv::camsim::Config BarsAndRamp() {
  tv::camsim::Config config;
  config.rate = tv::camsim::Rate::kMax;
  config.scene = tv::camsim::Scene::StillBars();
  return config;
}

struct FilterSettings {
  int32_t hue, saturation, gamma, contrast, sharpness, brightness;
};

class PipelineFilters : public OpenedCamera, public testing::WithParamInterface<int> {
 protected:
  PipelineFilters() : OpenedCamera(BarsAndRamp()) {}

  void SetUp() override {
    OpenedCamera::SetUp();
    ASSERT_EQ(Tavro_SetCaptureWindowEx(handle, 1600, 0, kWidth, 1200, kTop, kHeight), 1);
    ASSERT_EQ(Tavro_SetColorMode(handle, GetParam()), 1);
  }

  // One snapshot in memory order, the top of the picture first.
  Picture Snap() {
    const int channelBytes = GetParam() / 24;
    Picture picture{kWidth, kHeight, (kWidth * 3 * channelBytes + 3) & ~3, channelBytes, {}};
    picture.bytes.resize(static_cast<size_t>(picture.stride) * kHeight);
    EXPECT_EQ(
        Tavro_SnapShot(handle, picture.bytes.data(), static_cast<int32_t>(picture.bytes.size()), 1),
        1);
    return picture;
  }

  void Set(const FilterSettings& s) {
    ASSERT_EQ(Tavro_SetHue(handle, s.hue), 1);
    ASSERT_EQ(Tavro_SetSaturation(handle, s.saturation), 1);
    ASSERT_EQ(Tavro_SetGamma(handle, s.gamma), 1);
    ASSERT_EQ(Tavro_SetContrast(handle, s.contrast), 1);
    ASSERT_EQ(Tavro_SetSharpness(handle, s.sharpness), 1);
    ASSERT_EQ(Tavro_SetBrightness(handle, s.brightness), 1);
  }
};

// The first pixel where two pictures differ, for a readable failure.
testing::AssertionResult SamePicture(const Picture& actual, const Picture& expected) {
  for (int y = 0; y < expected.height; ++y) {
    for (int x = 0; x < expected.width; ++x) {
      for (int c = 0; c < 3; ++c) {
        if (actual.At(x, y, c) != expected.At(x, y, c)) {
          return testing::AssertionFailure()
                 << "pixel " << x << "," << y << " channel " << c << ": " << actual.At(x, y, c)
                 << " instead of " << expected.At(x, y, c);
        }
      }
    }
  }
  return testing::AssertionSuccess();
}

TEST_P(PipelineFilters, EveryFilterSetEqualsTheFiltersOnTheUnfilteredSnapshot) {
  const Picture plain = Snap();
  ASSERT_TRUE(acquisition_test::HasDetail(plain.bytes.data(), kHeight,
                                          kWidth * 3 * plain.channelBytes, plain.stride));
  const FilterSettings settings{40, 60, 80, 15, 12, 20};
  Set(settings);

  const Picture filtered = Snap();

  Picture expected = plain;
  pipeline_reference::HueSaturation(expected, settings.hue, settings.saturation);
  pipeline_reference::Gamma(expected, settings.gamma);
  pipeline_reference::Contrast(expected, settings.contrast);
  pipeline_reference::Sharpness(expected, settings.sharpness);
  pipeline_reference::Brightness(expected, settings.brightness);
  EXPECT_FALSE(SamePicture(plain, expected)) << "the filters change the picture";
  EXPECT_TRUE(SamePicture(filtered, expected));
  EXPECT_TRUE(Codes().empty());
}

// Negative values take the other branches of contrast, brightness and the hue rotation, and a
// gamma above 100 the steep exponents.
TEST_P(PipelineFilters, NegativeSettingsToo) {
  const Picture plain = Snap();
  const FilterSettings settings{-150, -90, 160, -40, 30, -60};
  Set(settings);

  const Picture filtered = Snap();

  Picture expected = plain;
  pipeline_reference::HueSaturation(expected, settings.hue, settings.saturation);
  pipeline_reference::Gamma(expected, settings.gamma);
  pipeline_reference::Contrast(expected, settings.contrast);
  pipeline_reference::Sharpness(expected, settings.sharpness);
  pipeline_reference::Brightness(expected, settings.brightness);
  EXPECT_TRUE(SamePicture(filtered, expected));
}

INSTANTIATE_TEST_SUITE_P(ColourModes, PipelineFilters, testing::Values(24, 48));

}  // namespace
