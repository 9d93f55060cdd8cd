/*
 * Checks how a camera's capture window presets and video settings travel between the settings
 * store and the caller's structs. A test starts with an empty store, seeds keys through the
 * fixture, then calls the load or save functions and compares whole structs or stored values. The
 * structs passed to the loads mostly start with marker values, because a load changes only the
 * fields it finds values for. The loads and the preset table save return 1 on success and 0
 * otherwise, and a 0 from a load goes with an unchanged struct.
 */
#include "settings/video_settings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "settings/settings_keys.h"
#include "stored_settings_fixture.h"

namespace {

using settings::CameraKey;
using settings::CAPTUREWINDOW;
using settings::PresetKey;
using settings::VIDEOSETTINGS;

class VideoSettingsTest : public tavro::test::StoredSettingsTest {
 protected:
  // Writes all seven values, which ReadPresets needs to count a preset as present. Tests of
  // incomplete presets call Store directly instead.
  static void StorePreset(int cameraNo, int index, const CAPTUREWINDOW& p) {
    Store(PresetKey(CameraKey(cameraNo), index), {{"TH", p.nTotalH},
                                                  {"TV", p.nTotalV},
                                                  {"EH", p.nWidth},
                                                  {"EV", p.nHeight},
                                                  {"EHS", p.nStartH},
                                                  {"EVS", p.nStartV},
                                                  {"Buf", p.nBufferCount}});
  }
};

// Seven different values, so a field that was wrongly written or swapped with another shows up in
// the comparison.
constexpr CAPTUREWINDOW kUntouched = {11, 12, 13, 14, 15, 16, 17};
// A window centred in the 1600 x 1200 total: (1600 - 640) / 2 = 480 and (1200 - 480) / 2 = 360. It
// differs from the default preset in size, start and buffer count, so a test can tell which of the
// two was loaded.
constexpr CAPTUREWINDOW kVga = {1600, 1200, 640, 480, 480, 360, 2};

// Both arguments must be the same block type, or the call does not compile. A mismatch does not
// end the test, so later checks still run.
template <typename Block>
void ExpectBlock(const Block& actual, const Block& expected) {
  EXPECT_EQ(tavro::test::EntriesOf(actual), tavro::test::EntriesOf(expected));
}

// An empty store makes the first load write the defaults yet return 0 and leave the window alone;
// only the second load delivers them.
TEST_F(VideoSettingsTest, FirstRunStoresTheDefaultsAndLeavesTheWindow) {
  CAPTUREWINDOW window = kUntouched;
  EXPECT_EQ(settings::LoadCaptureWindowPreset(0, window), 0);
  ExpectBlock(window, kUntouched);

  const std::string camera = CameraKey(0);
  // The path is spelled out to pin the stored layout, including the two-digit camera number.
  // Comparing only with CameraKey would let a changed path pass.
  EXPECT_EQ(camera, "Software\\Halvern\\Tavro518QXRQTSdk\\Camera_00");
  ExpectStored(camera,
               {{"Size", 0}, {"Color", 2}, {"SubSample", 0}, {"WaitTime", 1}, {"Clock", 2}});
  ExpectStored(
      camera + "\\Size_00",
      {{"TH", 1600}, {"TV", 1200}, {"EH", 1600}, {"EV", 1200}, {"EHS", 0}, {"EVS", 0}, {"Buf", 4}});
  // The device groups appear only when they are first saved.
  EXPECT_FALSE(KeyExists(camera + "\\Gain"));

  // The next run finds them.
  EXPECT_EQ(settings::LoadCaptureWindowPreset(0, window), 1);
  ExpectBlock(window, settings::kDefaultPreset);
  // None of the defaults is 9, so a field the load skipped would be noticed.
  VIDEOSETTINGS video = {9, 9, 9, 9};
  EXPECT_EQ(settings::LoadVideoSettings(0, video), 1);
  ExpectBlock(video, settings::kDefaultVideo);
}

TEST_F(VideoSettingsTest, FirstRunUsesTheCamerasOwnNumber) {
  CAPTUREWINDOW window = kUntouched;
  settings::LoadCaptureWindowPreset(12, window);
  EXPECT_EQ(Stored(CameraKey(12) + "\\Size_00", "EH"), 1600);
  EXPECT_EQ(Stored("Software\\Halvern\\Tavro518QXRQTSdk\\Camera_12", "Color"), 2);
  EXPECT_FALSE(KeyExists(CameraKey(0)));
}

// Preset 0 is stored as well, so a load that ignored "Size" would return the default preset and
// fail here.
TEST_F(VideoSettingsTest, SelectedPresetIsLoaded) {
  StorePreset(0, 0, settings::kDefaultPreset);
  StorePreset(0, 1, kVga);
  Store(CameraKey(0), {{"Size", 1}});
  CAPTUREWINDOW window = kUntouched;
  EXPECT_EQ(settings::LoadCaptureWindowPreset(0, window), 1);
  ExpectBlock(window, kVga);
}

// Nothing is checked here: an invalid window is the caller's to find.
TEST_F(VideoSettingsTest, PresetValuesAreTakenAsTheyStand) {
  // Negative numbers survive the unsigned DWORD in the store: -5 is held as 0xFFFFFFFB and reads
  // back as -5.
  const CAPTUREWINDOW invalid = {0, -5, 4000, 1200, -1, 0, 0};
  StorePreset(0, 0, invalid);
  Store(CameraKey(0), {{"Size", 0}});
  CAPTUREWINDOW window = kUntouched;
  EXPECT_EQ(settings::LoadCaptureWindowPreset(0, window), 1);
  ExpectBlock(window, invalid);
}

struct MissingCase {
  const char* label;
  bool selection;  // the camera key holds "Size"
  int32_t size;    // its value
};

class MissingPresetTest : public VideoSettingsTest,
                          public testing::WithParamInterface<MissingCase> {};

// A camera key without selection, or a selection of a preset that does not exist, leaves the
// capture window as it was.
TEST_P(MissingPresetTest, LeavesTheWindow) {
  // Presets 0 to 2 exist and are complete, so the selection alone decides the result; 3 is the
  // first number past the end.
  for (int i = 0; i < 3; ++i) StorePreset(0, i, kVga);
  if (GetParam().selection) {
    Store(CameraKey(0), {{"Size", GetParam().size}});
  } else {
    Store(CameraKey(0), {{"Color", 2}});
  }
  CAPTUREWINDOW window = kUntouched;
  EXPECT_EQ(settings::LoadCaptureWindowPreset(0, window), 0);
  ExpectBlock(window, kUntouched);
}

// The label becomes part of the test name, so it must be unique and hold only letters, digits or
// underscores. The 0 in NoSelection is not stored.
INSTANTIATE_TEST_SUITE_P(Cases, MissingPresetTest,
                         testing::Values(MissingCase{"NoSelection", false, 0},
                                         MissingCase{"SizeThreeOfThree", true, 3},
                                         MissingCase{"NegativeSize", true, -1},
                                         MissingCase{"HugeSize", true, 0x7FFFFFFF}),
                         [](const auto& info) { return std::string(info.param.label); });

// The defaults are not written once the settings key exists, even when this camera has no key. The
// empty value list creates the key alone.
TEST_F(VideoSettingsTest, SettingsKeyWithoutCameraKeyCreatesNothing) {
  Store(settings::kSettingsKey, {});
  CAPTUREWINDOW window = kUntouched;
  EXPECT_EQ(settings::LoadCaptureWindowPreset(0, window), 0);
  ExpectBlock(window, kUntouched);
  EXPECT_FALSE(KeyExists(CameraKey(0)));
  VIDEOSETTINGS video = {9, 9, 9, 9};
  EXPECT_EQ(settings::LoadVideoSettings(0, video), 0);
  ExpectBlock(video, VIDEOSETTINGS{9, 9, 9, 9});
}

// One stored value is enough for the load to return 1: "EH" and "EV" replace 13 and 14, and the
// other five fields stay. ReadPresets is stricter and stops at an incomplete preset.
TEST_F(VideoSettingsTest, ValueMissingFromThePresetLeavesItsField) {
  Store(PresetKey(CameraKey(0), 0), {{"EH", 800}, {"EV", 600}});
  Store(CameraKey(0), {{"Size", 0}});
  CAPTUREWINDOW window = kUntouched;
  EXPECT_EQ(settings::LoadCaptureWindowPreset(0, window), 1);
  ExpectBlock(window, CAPTUREWINDOW{11, 12, 800, 600, 15, 16, 17});
}

struct VideoCase {
  const char* label;
  VIDEOSETTINGS stored;
  VIDEOSETTINGS loaded;
};

class StoredVideoTest : public VideoSettingsTest, public testing::WithParamInterface<VideoCase> {};

// A wait time below zero loads as 1, while zero and the other out-of-range values pass unchanged.
// No "Size" is stored, so the video settings load without a selected preset.
TEST_P(StoredVideoTest, LoadsAsStoredExceptANegativeWaitTime) {
  const VIDEOSETTINGS& s = GetParam().stored;
  Store(CameraKey(0), {{"Color", s.nColorMode},
                       {"SubSample", s.nSubSample},
                       {"WaitTime", s.nWaitTime},
                       {"Clock", s.nClock}});
  VIDEOSETTINGS video = {};
  EXPECT_EQ(settings::LoadVideoSettings(0, video), 1);
  ExpectBlock(video, GetParam().loaded);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StoredVideoTest,
    testing::Values(VideoCase{"Ordinary", {4, 0, 30, 1}, {4, 0, 30, 1}},
                    VideoCase{"NegativeWaitTime", {2, 0, -5, 2}, {2, 0, 1, 2}},
                    VideoCase{"MostNegativeWaitTime", {2, 0, INT32_MIN, 2}, {2, 0, 1, 2}},
                    VideoCase{"ZeroWaitTime", {2, 0, 0, 2}, {2, 0, 0, 2}},
                    VideoCase{"OutOfRangeValues", {99, 17, 100000, -7}, {99, 17, 100000, -7}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(VideoSettingsTest, ValueMissingFromTheCameraKeyLeavesItsField) {
  Store(CameraKey(0), {{"WaitTime", 25}});
  VIDEOSETTINGS video = {5, 0, 10, 3};
  EXPECT_EQ(settings::LoadVideoSettings(0, video), 1);
  ExpectBlock(video, VIDEOSETTINGS{5, 0, 25, 3});
}

TEST_F(VideoSettingsTest, PresetsAreReadUpToTheFirstMissingNumber) {
  StorePreset(0, 0, settings::kDefaultPreset);
  StorePreset(0, 1, kVga);
  StorePreset(0, 3, kVga);  // after the gap: never reached
  const auto presets = settings::ReadPresets(CameraKey(0));
  // Stops the test on a wrong count, since the indexing below would otherwise run past the end of
  // the vector.
  ASSERT_EQ(presets.size(), 2u);
  ExpectBlock(presets[0], settings::kDefaultPreset);
  ExpectBlock(presets[1], kVga);
}

// Preset 2 is complete but is not reached, because preset 1 lacks one of its seven values. The
// result therefore holds one preset, not two.
TEST_F(VideoSettingsTest, PresetLackingAValueEndsTheList) {
  StorePreset(0, 0, kVga);
  Store(
      PresetKey(CameraKey(0), 1),
      {{"TH", 1600}, {"TV", 1200}, {"EH", 800}, {"EV", 600}, {"EHS", 0}, {"EVS", 0}});  // no "Buf"
  StorePreset(0, 2, kVga);
  EXPECT_EQ(settings::ReadPresets(CameraKey(0)).size(), 1u);
}

// ReadPresets works on whatever parent key it is given, and presets directly under the settings
// key do not show up for a camera.
TEST_F(VideoSettingsTest, PresetsUnderAnyParentKey) {
  Store(PresetKey(settings::kSettingsKey, 0),
        {{"TH", 1600}, {"TV", 1200}, {"EH", 320}, {"EV", 240}, {"EHS", 0}, {"EVS", 0}, {"Buf", 4}});
  const auto presets = settings::ReadPresets(settings::kSettingsKey);
  ASSERT_EQ(presets.size(), 1u);
  EXPECT_EQ(presets[0].nWidth, 320);
  EXPECT_TRUE(settings::ReadPresets(CameraKey(0)).empty());
}

// Saves three presets with number 2 selected and reads them back in two ways: as a table, and as
// the single window the selection points to, 800 x 600 at 400, 300.
TEST_F(VideoSettingsTest, PresetTableRoundTrips) {
  settings::PRESETTABLE saved;
  saved.presets = {settings::kDefaultPreset, kVga, {1600, 1200, 800, 600, 400, 300, 3}};
  saved.nSelected = 2;
  saved.video = {3, 0, 40, 1};
  ASSERT_EQ(settings::SavePresetTable(5, saved), 1);
  EXPECT_EQ(Stored(CameraKey(5), "Size"), 2);
  EXPECT_EQ(Stored(PresetKey(CameraKey(5), 1), "EVS"), 360);

  settings::PRESETTABLE loaded{};
  ASSERT_EQ(settings::LoadPresetTable(5, loaded), 1);
  ASSERT_EQ(loaded.presets.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) ExpectBlock(loaded.presets[i], saved.presets[i]);
  EXPECT_EQ(loaded.nSelected, 2);
  ExpectBlock(loaded.video, saved.video);

  // The camera loads what the dialog stored.
  CAPTUREWINDOW window = kUntouched;
  EXPECT_EQ(settings::LoadCaptureWindowPreset(5, window), 1);
  ExpectBlock(window, saved.presets[2]);
}

// Saving one preset over three rewrites preset 0 and deletes nothing. Presets 1 and 2 still follow
// it without a gap, so ReadPresets returns three.
TEST_F(VideoSettingsTest, ShorterPresetTableLeavesTheHigherPresets) {
  for (int i = 0; i < 3; ++i) StorePreset(0, i, kVga);
  settings::PRESETTABLE table;
  table.presets = {settings::kDefaultPreset};
  table.nSelected = 0;
  table.video = settings::kDefaultVideo;
  ASSERT_EQ(settings::SavePresetTable(0, table), 1);
  const auto presets = settings::ReadPresets(CameraKey(0));
  ASSERT_EQ(presets.size(), 3u);
  ExpectBlock(presets[0], settings::kDefaultPreset);
  ExpectBlock(presets[2], kVga);
}

// The table load applies the same rule as LoadVideoSettings: -3 becomes 1. It returns 1 although
// no preset is stored.
TEST_F(VideoSettingsTest, PresetTableTakesANegativeWaitTimeAsTheDefault) {
  Store(CameraKey(0), {{"Size", 0}, {"Color", 3}, {"WaitTime", -3}});
  settings::PRESETTABLE table{};
  ASSERT_EQ(settings::LoadPresetTable(0, table), 1);
  EXPECT_EQ(table.video.nWaitTime, 1);
  EXPECT_EQ(table.video.nColorMode, 3);
}

TEST_F(VideoSettingsTest, PresetTableNeedsTheCameraKey) {
  settings::PRESETTABLE table{};
  // A value other than zero, so that a load which reset the field before failing would be caught.
  table.nSelected = 7;
  EXPECT_EQ(settings::LoadPresetTable(0, table), 0);
  EXPECT_TRUE(table.presets.empty());
  EXPECT_EQ(table.nSelected, 7);
}

// The variable normally names the store's file, so a directory in its place cannot be opened as a
// store. The window load returns 0 here just as on a first run, so that result alone does not tell
// a caller which of the two happened.
TEST_F(VideoSettingsTest, UnusableStoreLeavesEverything) {
  tavro::test::ScopedEnv env("TAVRO_REGISTRY", tavro::test::ProcessTempDir());  // a directory
  CAPTUREWINDOW window = kUntouched;
  EXPECT_EQ(settings::LoadCaptureWindowPreset(0, window), 0);
  ExpectBlock(window, kUntouched);
  VIDEOSETTINGS video = {9, 9, 9, 9};
  EXPECT_EQ(settings::LoadVideoSettings(0, video), 0);
  ExpectBlock(video, VIDEOSETTINGS{9, 9, 9, 9});
  settings::PRESETTABLE table{};
  EXPECT_EQ(settings::SavePresetTable(0, table), 0);
}

}  // namespace
