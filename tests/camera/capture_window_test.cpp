/*
 * Sets the camera's capture window, either from six explicit values or by looking up a preset of a
 * given size in the settings, and checks what is stored, what reaches the simulated sensor and
 * which error codes appear. An accepted window is stored first and then programmed through the
 * driver, except while acquiring, when it is only stored. Stored window and sensor are therefore
 * checked separately: StoredWindow reads the first back, and FrameSamples predicts the sample
 * count the sensor should hold. Reading the codes empties them, so each check covers only the
 * calls since the last one.
 */
#include <gtest/gtest.h>

#include "simulated_camera.h"

namespace {

using tavro::test::kOmit;
using tavro::test::SimulatedCamera;
using tavro::test::WritePreset;
using tv::camsim::CameraAt;

// The members follow the argument order of SetCaptureWindowEx, horizontal values first. Presets
// use another order: both totals, both sizes, both starts, then the buffer count.
struct Window {
  int32_t totalH, startH, width, totalV, startV, height;
  bool operator==(const Window&) const = default;
};

// Uses EXPECT because a gtest ASSERT cannot be used in a function that returns a value.
Window StoredWindow(const CTavro& camera) {
  Window w{};
  EXPECT_EQ(
      camera.GetCaptureWindowEx(&w.totalH, &w.startH, &w.width, &w.totalV, &w.startV, &w.height),
      1);
  return w;
}

int SetWindow(CTavro& camera, const Window& w) {
  return camera.SetCaptureWindowEx(w.totalH, w.startH, w.width, w.totalV, w.startV, w.height);
}

// Samples per frame the driver programs for a window: whole sensor lines from the first down to
// the window's last, rounded up to whole 1024s.
uint32_t FrameSamples(int32_t startV, int32_t height) {
  // Width and horizontal start do not matter, since lines are counted at the full 1600 samples.
  // Start 0 and height 240 give 384000, exactly 375 blocks; start 60 and height 480 give 864000,
  // rounded up to 844 blocks or 864256.
  return (static_cast<uint32_t>(1600 * (startV + height)) + 1023) / 1024 * 1024;
}

class CaptureWindow : public testing::Test, public SimulatedCamera {};

// Windows that pass the check but not the driver: too small, or a sub-sampling code it does not
// know. They are reported like invalid windows and stay stored, so the sensor and the stored
// window cannot silently disagree.
TEST_F(CaptureWindow, AWindowTheDriverRefusesReportsSevenAndStaysStored) {
  // Programs a good geometry first, so the last check can show that neither refused window changed
  // the sensor.
  ASSERT_EQ(camera.SetCaptureWindowEx(1600, 0, 320, 1200, 0, 240), 1);
  const Window tiny{1600, 0, 2, 1200, 0, 2};
  EXPECT_EQ(SetWindow(camera, tiny), 0);
  EXPECT_EQ(StoredWindow(camera), tiny);
  EXPECT_EQ(Codes(), std::vector<int32_t>{ErrCaptureWindow});

  // The size is fine this time; only the sub-sampling code makes the driver refuse.
  CTavroTestPeer::SetSubSample(camera, 4);
  EXPECT_EQ(camera.SetCaptureWindowEx(1600, 0, 640, 1200, 0, 480), 0);
  EXPECT_EQ(Codes(), std::vector<int32_t>{ErrCaptureWindow});
  EXPECT_EQ(CameraAt(0).FrameSamples(), FrameSamples(0, 240));
}

class CaptureWindowWhileAcquiring : public CaptureWindow,
                                    public testing::WithParamInterface<int32_t> {};

// The running transfer writes into the frame buffers that programming a geometry reallocates;
// the next preparation applies the new window.
TEST_P(CaptureWindowWhileAcquiring, StoresTheWindowWithoutTouchingTheSensor) {
  ASSERT_EQ(camera.SetCaptureWindowEx(1600, 0, 320, 1200, 0, 240), 1);
  // Only the mode is set and no worker is started, so any command seen afterwards would come from
  // the window calls.
  camera::AcquisitionTestPeer::Mode(camera) = GetParam();
  CameraAt(0).ClearCommands();

  const Window next{1600, 100, 640, 1200, 50, 480};
  EXPECT_EQ(SetWindow(camera, next), 1);
  EXPECT_EQ(StoredWindow(camera), next);
  EXPECT_TRUE(CameraAt(0).Commands().empty());
  EXPECT_EQ(CameraAt(0).FrameSamples(), FrameSamples(0, 240));

  // The window is still checked while acquiring: start 1 plus width 1600 ends at 1601, past the
  // total of 1600.
  EXPECT_EQ(camera.SetCaptureWindowEx(1600, 1, 1600, 1200, 0, 1200), 0);
  EXPECT_EQ(Codes(), std::vector<int32_t>{ErrCaptureWindow});
  EXPECT_TRUE(CameraAt(0).Commands().empty());
}

INSTANTIATE_TEST_SUITE_P(Modes, CaptureWindowWhileAcquiring,
                         testing::Values(CTavro::kModePreview, CTavro::kModeCapture,
                                         CTavro::kModeTrigger));

TEST(CaptureWindowWithoutDriver, SetReportsOneAndGetStillAnswers) {
  CTavro camera;
  EXPECT_EQ(camera.SetCaptureWindowEx(1600, 0, 800, 1200, 0, 600), 0);
  EXPECT_EQ(camera.SetCaptureWindow(1600, 1200), 0);
  // Each of the two calls left its own code, and the third read finds none.
  EXPECT_EQ(camera.TakeLastError(), ErrNotAvailable);
  EXPECT_EQ(camera.TakeLastError(), ErrNotAvailable);
  EXPECT_EQ(camera.TakeLastError(), 0);
  EXPECT_EQ(StoredWindow(camera), (Window{1600, 0, 1600, 1200, 0, 1200}));
}

TEST(CaptureWindowRead, WritesOnlyTheGivenPointers) {
  // Seven different numbers, so a value returned through the wrong pointer would show.
  CTavro camera;
  // Totals, size, starts and buffer count in the order a preset stores them.
  CTavroTestPeer::Window(camera).Replace({11, 14, 13, 16, 12, 15, 4});
  EXPECT_EQ(camera.GetCaptureWindowEx(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 1);
  // Starting from -1 proves that both values were written by the call.
  int32_t width = -1, startV = -1;
  EXPECT_EQ(camera.GetCaptureWindowEx(nullptr, nullptr, &width, nullptr, &startV, nullptr), 1);
  EXPECT_EQ(width, 13);
  EXPECT_EQ(startV, 15);
  EXPECT_EQ(StoredWindow(camera), (Window{11, 12, 13, 14, 15, 16}));
  EXPECT_EQ(camera.TakeLastError(), 0);
}

// --- Presets ---

class CaptureWindowPresets : public CaptureWindow {
 protected:
  // A failed ASSERT here keeps the test body from running without the settings key.
  void SetUp() override { ASSERT_TRUE(tv::RegKey::Create(settings::kSettingsKey)); }
  const std::string cameraKey = settings::CameraKey(0);
};

TEST_F(CaptureWindowPresets, TakesTheFirstPresetOfThatSizeFromTheCameraKey) {
  // Presets 1 and 2 both have the wanted size; the start 100, 60 and buffer count 6 show that the
  // lower number won.
  WritePreset(cameraKey, 0, {1600, 1200, 1600, 1200, 0, 0, 4});
  WritePreset(cameraKey, 1, {1700, 1300, 640, 480, 100, 60, 6});
  WritePreset(cameraKey, 2, {1600, 1200, 640, 480, 0, 0, 8});

  EXPECT_EQ(camera.SetCaptureWindow(640, 480), 1);
  EXPECT_EQ(StoredWindow(camera), (Window{1700, 100, 640, 1300, 60, 480}));
  EXPECT_EQ(CTavroTestPeer::Window(camera).Settings().nBufferCount, 6);
  EXPECT_EQ(CameraAt(0).FrameSamples(), FrameSamples(60, 480));
  EXPECT_TRUE(Codes().empty());
}

TEST_F(CaptureWindowPresets, LooksUnderTheKeyOfTheCamerasOwnNumber) {
  // Same size under camera 0, so only the starts 20 and 10 reveal which key was read.
  WritePreset(cameraKey, 0, {1600, 1200, 640, 480, 0, 0, 4});
  WritePreset(settings::CameraKey(2), 0, {1600, 1200, 640, 480, 20, 10, 5});
  camera::DeviceSelectionTestPeer::SetCameraNumber(CTavroTestPeer::Selection(camera), 2);
  EXPECT_EQ(camera.SetCaptureWindow(640, 480), 1);
  EXPECT_EQ(StoredWindow(camera), (Window{1600, 20, 640, 1200, 10, 480}));
}

TEST_F(CaptureWindowPresets, FallsBackToPresetsDirectlyUnderTheSettingsKey) {
  // The camera's own list exists but holds no 320 x 240, so the search goes on under the settings
  // key, where the second preset matches.
  WritePreset(cameraKey, 0, {1600, 1200, 1600, 1200, 0, 0, 4});
  WritePreset(settings::kSettingsKey, 0, {1600, 1200, 800, 600, 0, 0, 3});
  WritePreset(settings::kSettingsKey, 1, {1600, 1200, 320, 240, 40, 30, 2});
  EXPECT_EQ(camera.SetCaptureWindow(320, 240), 1);
  EXPECT_EQ(StoredWindow(camera), (Window{1600, 40, 320, 1200, 30, 240}));
  EXPECT_EQ(CTavroTestPeer::Window(camera).Settings().nBufferCount, 2);
}

TEST_F(CaptureWindowPresets, TheCameraKeyComesFirst) {
  WritePreset(settings::kSettingsKey, 0, {1600, 1200, 320, 240, 40, 30, 2});
  WritePreset(cameraKey, 0, {1600, 1200, 320, 240, 8, 6, 4});
  EXPECT_EQ(camera.SetCaptureWindow(320, 240), 1);
  EXPECT_EQ(StoredWindow(camera), (Window{1600, 8, 320, 1200, 6, 240}));
}

// Presets are numbered without gaps; one that lacks a value ends the list like a missing one.
struct MissingPresetCase {
  const char* name;
  // Values of preset 0 in WritePreset order; kOmit leaves one out, and an empty list writes no
  // preset 0 at all.
  std::vector<int64_t> first;
};

class CaptureWindowMissingPreset : public CaptureWindowPresets,
                                   public testing::WithParamInterface<MissingPresetCase> {};

TEST_P(CaptureWindowMissingPreset, EndsTheSearchWithFour) {
  if (!GetParam().first.empty()) WritePreset(cameraKey, 0, GetParam().first);
  // This preset has the wanted size, but the search must stop at number 0 and not reach it.
  WritePreset(cameraKey, 1, {1600, 1200, 640, 480, 0, 0, 4});
  // A count of 9 shows that a failed search leaves the buffer count alone as well as the window.
  CTavroTestPeer::SetWindowField(camera, &settings::CAPTUREWINDOW::nBufferCount, 9);

  EXPECT_EQ(camera.SetCaptureWindow(640, 480), 0);
  EXPECT_EQ(Codes(), std::vector<int32_t>{ErrWindowOrPreset});
  EXPECT_EQ(StoredWindow(camera), (Window{1600, 0, 1600, 1200, 0, 1200}));
  EXPECT_EQ(CTavroTestPeer::Window(camera).Settings().nBufferCount, 9);
}

const MissingPresetCase kMissingPresetCases[] = {
    {"Gap", {}},
    {"WithoutTH", {kOmit, 1200, 1600, 1200, 0, 0, 4}},
    {"WithoutEV", {1600, 1200, 1600, kOmit, 0, 0, 4}},
    {"WithoutBuf", {1600, 1200, 1600, 1200, 0, 0, kOmit}},
};

INSTANTIATE_TEST_SUITE_P(Cases, CaptureWindowMissingPreset, testing::ValuesIn(kMissingPresetCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CaptureWindowPresets, NoPresetOfThatSizeReportsFour) {
  WritePreset(cameraKey, 0, {1600, 1200, 1600, 1200, 0, 0, 4});
  // Sizes must match exactly; one line less than the stored 1200 is not found.
  EXPECT_EQ(camera.SetCaptureWindow(1600, 1199), 0);
  EXPECT_EQ(Codes(), std::vector<int32_t>{ErrWindowOrPreset});
}

TEST(CaptureWindowWithoutSettings, ReportsFour) {
  // This test skips the preset fixture, so no settings key is created; that gives the same code as
  // a size that is not found.
  SimulatedCamera fixture;
  EXPECT_EQ(fixture.camera.SetCaptureWindow(1600, 1200), 0);
  EXPECT_EQ(fixture.Codes(), std::vector<int32_t>{ErrWindowOrPreset});
}

TEST_F(CaptureWindowPresets, AnInvalidPresetFallsBackToTheFullSensorKeepingItsBufferCount) {
  // Start 8 plus width 1600 ends at 1608, inside the preset's own total of 1700 but beyond the
  // 1600 columns of the full sensor.
  WritePreset(cameraKey, 0, {1700, 1300, 1600, 600, 8, 0, 7});
  ASSERT_EQ(camera.SetCaptureWindowEx(1600, 0, 320, 1200, 0, 240), 1);

  // The call succeeds because the full sensor window was applied, yet the code still tells that
  // the preset was not used as written.
  EXPECT_EQ(camera.SetCaptureWindow(1600, 600), 1);
  EXPECT_EQ(Codes(), std::vector<int32_t>{ErrCaptureWindow});
  EXPECT_EQ(StoredWindow(camera), (Window{1600, 0, 1600, 1200, 0, 1200}));
  EXPECT_EQ(CTavroTestPeer::Window(camera).Settings().nBufferCount, 7);
  EXPECT_EQ(CameraAt(0).FrameSamples(), FrameSamples(0, 1200));
}

TEST_F(CaptureWindowPresets, APresetTheDriverRefusesReportsSevenAndStaysStored) {
  // Unlike an invalid preset, this one passes the check and fails only in the driver, so there is
  // no fallback to the full sensor.
  WritePreset(cameraKey, 0, {1600, 1200, 2, 2, 0, 0, 4});
  ASSERT_EQ(camera.SetCaptureWindowEx(1600, 0, 320, 1200, 0, 240), 1);

  EXPECT_EQ(camera.SetCaptureWindow(2, 2), 0);
  EXPECT_EQ(Codes(), std::vector<int32_t>{ErrCaptureWindow});
  EXPECT_EQ(StoredWindow(camera), (Window{1600, 0, 2, 1200, 0, 2}));
  EXPECT_EQ(CameraAt(0).FrameSamples(), FrameSamples(0, 240));
}

TEST_F(CaptureWindowPresets, WhileAcquiringThePresetIsStoredForTheNextPreparation) {
  WritePreset(cameraKey, 0, {1600, 1200, 640, 480, 0, 0, 4});
  ASSERT_EQ(camera.SetCaptureWindowEx(1600, 0, 320, 1200, 0, 240), 1);
  // Set after the first window, which has to reach the sensor; clearing the commands then leaves
  // only those of the preset call to be seen.
  camera::AcquisitionTestPeer::Mode(camera) = CTavro::kModePreview;
  CameraAt(0).ClearCommands();

  EXPECT_EQ(camera.SetCaptureWindow(640, 480), 1);
  EXPECT_EQ(StoredWindow(camera), (Window{1600, 0, 640, 1200, 0, 480}));
  EXPECT_TRUE(CameraAt(0).Commands().empty());
}

}  // namespace
