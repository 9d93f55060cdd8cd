// Picture settings through the exports: what survives a release, and automatic white balance on
// a coloured still scene.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "acquisition_fixture.h"
#include "settings_fixture.h"

namespace {

using acquisition_test::FrameBytes;
using acquisition_test::kHeight;
using acquisition_test::kWidth;
using acquisition_test::OpenedCamera;

// Sets picture values on one camera, releases it and reads them back through a second, then takes
// a snapshot of a uniform coloured scene with automatic white balance on. The base fixture clears
// the store before the test, so the values read back come from the first camera. The white balance
// fixture passes its scene to the base that opens the camera, and the balance is enabled before
// the snapshot, because gains and pixel are checked after that single frame.
class PipelineSettingsKept : public settings_test::StoredSettings {};

TEST_F(PipelineSettingsKept, BrightnessGammaAndGreyOffsetAreThereAfterTheNextInitialisation) {
  {
    settings_test::Camera camera;
    ASSERT_EQ(Tavro_SetBrightness(camera.handle(), -37), 1);
    ASSERT_EQ(Tavro_SetGamma(camera.handle(), 145), 1);
    ASSERT_EQ(Tavro_SetGrayOffsetR(camera.handle(), -12), 1);
    ASSERT_EQ(camera.Release(), 1);
  }
  settings_test::Camera camera;
  EXPECT_EQ(Tavro_GetBrightness(camera.handle(), nullptr), -37);
  EXPECT_EQ(Tavro_GetGamma(camera.handle(), nullptr), 145);
  EXPECT_EQ(Tavro_GetGrayOffsetR(camera.handle(), nullptr), -12);
  EXPECT_TRUE(camera.Codes().empty());
}

// Red at half and blue at a quarter of the green level: 8-bit 100, 200 and 50.
tv::camsim::Config ColouredScene() {
  tv::camsim::Config config;
  config.rate = tv::camsim::Rate::kMax;
  config.scene = tv::camsim::Scene::Uniform(400, 800, 200);
  return config;
}

class PipelineWhiteBalance : public OpenedCamera {
 protected:
  PipelineWhiteBalance() : OpenedCamera(ColouredScene()) {}
};

TEST_F(PipelineWhiteBalance, OnEveryFrameTheSnapshotComesOutGrey) {
  ASSERT_EQ(Tavro_SetBayerGainAuto(handle, 1), 1);
  std::vector<uint8_t> frame(FrameBytes(3));

  ASSERT_EQ(Tavro_SnapShot(handle, frame.data(), FrameBytes(3), 1), 1);

  // The gains are percentages that bring each channel to the green level: red 100 * 200 / 100 and
  // blue 50 * 400 / 100 both give 200.
  EXPECT_EQ(Tavro_GetBayerGainRed(handle, nullptr), 200);
  EXPECT_EQ(Tavro_GetBayerGainGreen(handle, nullptr), 100);
  EXPECT_EQ(Tavro_GetBayerGainBlue(handle, nullptr), 400);
  EXPECT_EQ(Tavro_GetBayerGainAuto(handle, nullptr), 1) << "keeps measuring";
  // Rows are padded to a multiple of four bytes, so the centre row is found through the stride.
  const int stride = (kWidth * 3 + 3) & ~3;
  const uint8_t* centre = &frame[(kHeight / 2) * stride + (kWidth / 2) * 3];
  EXPECT_EQ(centre[0], 200);
  EXPECT_EQ(centre[1], 200);
  EXPECT_EQ(centre[2], 200);
  EXPECT_TRUE(Codes().empty());
}

}  // namespace
