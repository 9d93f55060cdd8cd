// A release stores the values its camera changed, and leaves the values that another process
// stored while the camera was open.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

#include "platform/camsim/camsim_control.h"
#include "platform/child_process.h"
#include "settings_fixture.h"

namespace {

using settings_test::Camera;
using settings_test::CameraKey;

class SettingsAtRelease : public settings_test::StoredSettings {};

// One process previews; meanwhile another opens the same camera, sets Gamma and releases it;
// then the first sets its brightness and releases too. Both values are stored.
TEST_F(SettingsAtRelease, AValueAnotherProcessStoredMeanwhileSurvives) {
  // The second process waits until the first previews.
  int go[2];
  ASSERT_EQ(pipe(go), 0);
  const pid_t second = tavro::test::StartChild([&go] {
    close(go[1]);
    char ignored;
    if (read(go[0], &ignored, 1) != 0) return 100;
    Camera camera;
    if (camera.handle() == 0) return 1;
    if (Tavro_SetGamma(camera.handle(), 150) != 1) return 2;
    if (camera.Release() != 1) return 3;
    return camera.Codes().empty() ? 0 : 4;
  });
  close(go[0]);

  tv::camsim::Config config;
  config.rate = tv::camsim::Rate::kMax;
  config.scene = tv::camsim::Scene::StillBars();
  tv::camsim::Configure(config);
  const HWND frameWindow = TvCreateMessageWindow();
  std::vector<uint8_t> frame(1600 * 1200 * 3);
  {
    Camera first;
    ASSERT_EQ(Tavro_GetGamma(first.handle(), nullptr), 100);
    ASSERT_EQ(Tavro_SetPreviewWindow(first.handle(), nullptr, 0, 0, 0, 0), 1);
    ASSERT_EQ(Tavro_CallBackPreview(first.handle(), frameWindow, frame.data(),
                                    static_cast<int32_t>(frame.size()), 1),
              1);
    TvMessage message{};
    ASSERT_EQ(TvGetMessage(&message, frameWindow, 20000), 1) << "the first camera previews";

    close(go[1]);  // the second process goes ahead now
    EXPECT_EQ(tavro::test::WaitChild(second), 0);
    EXPECT_EQ(Stored(CameraKey(0) + "\\Filter", "Gamma"), 150);

    ASSERT_EQ(Tavro_SetBrightness(first.handle(), -37), 1);
    EXPECT_EQ(Tavro_GetGamma(first.handle(), nullptr), 100) << "its own value, as loaded";
    ASSERT_EQ(Tavro_StopPreview(first.handle()), 1);
    EXPECT_EQ(first.Release(), 1);
    EXPECT_TRUE(first.Codes().empty());
  }
  TvDestroyWindow(frameWindow);

  EXPECT_EQ(Stored(CameraKey(0) + "\\Filter", "Gamma"), 150);
  EXPECT_EQ(Stored(CameraKey(0) + "\\Filter", "Brightness"), -37);
  Camera next;
  EXPECT_EQ(Tavro_GetGamma(next.handle(), nullptr), 150);
  EXPECT_EQ(Tavro_GetBrightness(next.handle(), nullptr), -37);
}

// A camera that changed nothing stores nothing over the store's values, however they got there.
TEST_F(SettingsAtRelease, ACameraThatChangedNothingLeavesTheStoreAsItIs) {
  Camera camera;
  ASSERT_NE(camera.handle(), 0u);
  Seed(CameraKey(0) + "\\Gain", {{"Global", 640}, {"Exposure", 300}});
  Seed(CameraKey(0) + "\\Filter", {{"Gamma", 120}, {"Hue", 15}});
  Seed(CameraKey(0) + "\\Gray", {{"GainR1", 90}});
  EXPECT_EQ(camera.Release(), 1);
  ExpectStored(CameraKey(0) + "\\Gain", {{"Global", 640}, {"Exposure", 300}});
  ExpectStored(CameraKey(0) + "\\Filter", {{"Gamma", 120}, {"Hue", 15}});
  ExpectStored(CameraKey(0) + "\\Gray", {{"GainR1", 90}});
  // Values no one stored yet are filled in with the camera's: every group is whole.
  ExpectStored(CameraKey(0) + "\\Filter", {{"Brightness", 0}, {"BayerMode", 3}});
  ExpectStored(CameraKey(0) + "\\Gain", {{"AutoIris", 0}});
}

}  // namespace
