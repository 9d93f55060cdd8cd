// The camera's stored settings through the exports: what the first run creates, what a missing
// group gives, what stored values load as, and what a release leaves in the store.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "settings_fixture.h"
#include "support/isolation.h"

namespace {

using settings_test::Camera;
using settings_test::CameraKey;
using settings_test::NamedValues;

// Seeds the settings store, opens a camera on it and compares what the exports report, the codes
// it recorded and what its release writes back. The order matters throughout: seeding comes before
// the camera is constructed, since the settings are loaded while it initialises, and the device
// groups are checked in the store only after a release. Camera 0's key holds the general values,
// with the size presets and the Gain, Filter and Gray groups in subkeys. The last tests replace
// the store itself with unusable ones and expect the same camera as on a first run.
class SettingsRegistry : public settings_test::StoredSettings {
 protected:
  // Takes both totals, then both extents, then both starts, which is not the order of
  // CaptureWindow. The key is made by appending the index to "Size_0", so it fits the two-digit
  // names only for indexes 0 to 9.
  static void SeedPreset(int index, int32_t th, int32_t tv, int32_t eh, int32_t ev, int32_t ehs,
                         int32_t evs, int32_t buf) {
    const std::string key = CameraKey(0) + "\\Size_0" + std::to_string(index);
    Seed(
        key,
        {{"TH", th}, {"TV", tv}, {"EH", eh}, {"EV", ev}, {"EHS", ehs}, {"EVS", evs}, {"Buf", buf}});
  }
};

// Groups the three horizontal values before the three vertical ones, in the order the export fills
// them. A brace-initialised window must follow this order: total, start and extent of each
// direction.
struct CaptureWindow {
  int32_t totalH, startH, width, totalV, startV, height;
  bool operator==(const CaptureWindow&) const = default;
};

// GoogleTest prints a failed comparison through this operator; without it a mismatch would show as
// raw bytes.
std::ostream& operator<<(std::ostream& out, const CaptureWindow& w) {
  return out << w.totalH << "," << w.startH << "," << w.width << "," << w.totalV << "," << w.startV
             << "," << w.height;
}

// The window starts zeroed, so if the call fails without filling it, the caller's comparison fails
// too. EXPECT is used because a fatal ASSERT cannot stand in a function that returns a value.
CaptureWindow WindowOf(uint32_t handle) {
  CaptureWindow w{};
  EXPECT_EQ(Tavro_GetCaptureWindowEx(handle, &w.totalH, &w.startH, &w.width, &w.totalV, &w.startV,
                                     &w.height),
            1);
  return w;
}

// The window of the default preset, and also the one expected when the stored selection or preset
// cannot be used.
constexpr CaptureWindow kFullSensor = {1600, 0, 1600, 1200, 0, 1200};

TEST_F(SettingsRegistry, FirstInitialisationCreatesTheDefaultSettings) {
  Camera camera;
  EXPECT_EQ(camera.Codes(), std::vector<int32_t>{});
  // Color holds an index, not a depth: the stored 2 is what the colour mode export reports as 24.
  ExpectStored(CameraKey(0),
               {{"Size", 0}, {"Color", 2}, {"SubSample", 0}, {"WaitTime", 1}, {"Clock", 2}});
  ExpectStored(
      CameraKey(0) + "\\Size_00",
      {{"TH", 1600}, {"TV", 1200}, {"EH", 1600}, {"EV", 1200}, {"EHS", 0}, {"EVS", 0}, {"Buf", 4}});
  EXPECT_EQ(Tavro_GetColorMode(camera.handle()), 24);
  EXPECT_EQ(Tavro_GetWaitTime(camera.handle()), 1);
  EXPECT_EQ(WindowOf(camera.handle()), kFullSensor);
  // The device groups appear at the first save.
  EXPECT_EQ(Stored(CameraKey(0) + "\\Gain", "Global"), std::nullopt);
  // Released explicitly so that the Gain group can be looked up while the test still runs; the
  // destructor's own release is then a no-op.
  EXPECT_EQ(camera.Release(), 1);
  EXPECT_EQ(Stored(CameraKey(0) + "\\Gain", "Global"), 512);
}

// The group name serves both as the subkey to check and as the test's name suffix, so it has to
// stay alphanumeric and unique.
struct MissingGroupCase {
  const char* group;
  NamedValues saved;  // what the release stores for it
};

class MissingGroup : public SettingsRegistry,
                     public testing::WithParamInterface<MissingGroupCase> {};

// With the settings stored but one group missing, the camera starts with that group's defaults,
// which the release then stores.
TEST_P(MissingGroup, GivesItsDefaults) {
  // The general key is seeded so that this is not a first run. None of the three device groups is,
  // so each case starts from the same store and differs only in the group it checks.
  Seed(CameraKey(0), {{"Size", 0}, {"Color", 2}, {"SubSample", 0}, {"WaitTime", 1}, {"Clock", 2}});
  SeedPreset(0, 1600, 1200, 1600, 1200, 0, 0, 4);
  Camera camera;
  EXPECT_EQ(camera.Codes(), std::vector<int32_t>{});
  EXPECT_EQ(camera.Release(), 1);
  // Checked after the release, because loading defaults does not yet put the group into the store.
  ExpectStored(CameraKey(0) + "\\" + GetParam().group, GetParam().saved);
}

// Neutral values differ by kind: the gains in Filter rest at 100, those in Gray at 128, and
// offsets at 0. The global gain defaults to 512 while the four colour gains are stored as 0.
INSTANTIATE_TEST_SUITE_P(Groups, MissingGroup,
                         testing::Values(MissingGroupCase{"Gain",
                                                          {{"Global", 512},
                                                           {"ColorG1", 0},
                                                           {"ColorR", 0},
                                                           {"ColorB", 0},
                                                           {"ColorG2", 0},
                                                           {"Exposure", 2},
                                                           {"V_Mirror", 0},
                                                           {"H_Mirror", 0},
                                                           {"AutoIris", 0}}},
                                         MissingGroupCase{"Filter",
                                                          {{"Brightness", 0},
                                                           {"Contrast", 0},
                                                           {"Hue", 0},
                                                           {"Saturation", 0},
                                                           {"Sharpness", 0},
                                                           {"R_Gain", 100},
                                                           {"G_Gain", 100},
                                                           {"B_Gain", 100},
                                                           {"Gamma", 100},
                                                           {"BayerMode", 3}}},
                                         MissingGroupCase{"Gray",
                                                          {{"Mode", 0},
                                                           {"GainR1", 128},
                                                           {"GainG1", 128},
                                                           {"GainG2", 128},
                                                           {"GainB1", 128},
                                                           {"OffsetR1", 0},
                                                           {"OffsetG1", 0},
                                                           {"OffsetG2", 0},
                                                           {"OffsetB1", 0}}}),
                         [](const auto& info) { return std::string(info.param.group); });

// Another device group is present while Gain is absent, so the zeros must come from the missing
// key itself and not from an empty store.
TEST_F(SettingsRegistry, MissingGainKeyGivesAutoIrisOff) {
  Seed(CameraKey(0), {{"Size", 0}});
  Seed(CameraKey(0) + "\\Filter", {{"Gamma", 100}});
  Camera camera;
  int32_t ok = 0;
  EXPECT_EQ(Tavro_GetAutoIris(camera.handle(), &ok), 0);
  EXPECT_EQ(Tavro_GetMirrorH(camera.handle()), 0);
  EXPECT_EQ(Tavro_GetMirrorV(camera.handle()), 0);
}

// Presets 0 to 2 exist and the selection is 3, the first index past them. All three describe 800 x
// 600, so reading the full sensor shows that none of them was taken as a substitute.
TEST_F(SettingsRegistry, SelectionBeyondThePresetsKeepsTheCaptureWindow) {
  Seed(CameraKey(0), {{"Size", 3}});
  for (int i = 0; i < 3; ++i) SeedPreset(i, 1600, 1200, 800, 600, 0, 0, 4);
  Camera camera;
  EXPECT_EQ(camera.Codes(), std::vector<int32_t>{});
  EXPECT_EQ(WindowOf(camera.handle()), kFullSensor);
  EXPECT_EQ(Tavro_Width(camera.handle()), 1600);
  EXPECT_EQ(Tavro_Height(camera.handle()), 1200);
}

// Every value of preset 1 differs from the same value of preset 0, so picking the wrong preset or
// swapping two fields would show.
TEST_F(SettingsRegistry, SelectedPresetIsTheCaptureWindow) {
  Seed(CameraKey(0), {{"Size", 1}});
  SeedPreset(0, 1600, 1200, 1600, 1200, 0, 0, 4);
  SeedPreset(1, 1500, 1100, 800, 600, 100, 50, 2);
  Camera camera;
  EXPECT_EQ(camera.Codes(), std::vector<int32_t>{});
  // Seeded as TH 1500, TV 1100, EH 800, EV 600, EHS 100, EVS 50, and regrouped here by direction:
  // 1500, 100, 800 across and 1100, 50, 600 down.
  EXPECT_EQ(WindowOf(camera.handle()), (CaptureWindow{1500, 100, 800, 1100, 50, 600}));
}

// Only extents and starts vary between cases; the totals are the same for all and are set in the
// test body.
struct InvalidWindowCase {
  const char* label;
  int32_t eh, ev, ehs, evs;
};

class InvalidStoredWindow : public SettingsRegistry,
                            public testing::WithParamInterface<InvalidWindowCase> {};

// An invalid preset is dropped as a whole: the totals 1700 and 1300 do not survive either, and the
// window goes back to 1600 x 1200. The code is recorded during initialisation, so the first call
// of Codes() already returns it.
TEST_P(InvalidStoredWindow, GivesCode7AndTheFullSensor) {
  const InvalidWindowCase& c = GetParam();
  Seed(CameraKey(0), {{"Size", 0}});
  SeedPreset(0, 1700, 1300, c.eh, c.ev, c.ehs, c.evs, 4);
  Camera camera;
  EXPECT_EQ(camera.Codes(), std::vector<int32_t>{7});
  EXPECT_EQ(WindowOf(camera.handle()), kFullSensor);
}

// The first two cases miss by the least step or close to it: 2 + 1600 = 1602 is past 1600 columns,
// and 601 + 600 = 1201 is past 1200 rows. As 1602 is still below the seeded total of 1700, the
// limit is the sensor and not the stored total.
INSTANTIATE_TEST_SUITE_P(Cases, InvalidStoredWindow,
                         testing::Values(InvalidWindowCase{"PastTheRightEdge", 1600, 1200, 2, 0},
                                         InvalidWindowCase{"PastTheBottom", 800, 600, 0, 601},
                                         InvalidWindowCase{"TooWide", 2000, 1200, 0, 0},
                                         InvalidWindowCase{"NegativeHeight", 800, -1, 0, 0},
                                         InvalidWindowCase{"NegativeStart", 800, 600, -2, 0}),
                         [](const auto& info) { return std::string(info.param.label); });

// Three cameras are opened in turn, each scope ending before the next begins, so that each one
// loads what its predecessor's release stored.
TEST_F(SettingsRegistry, MirrorFlagsSurviveARelease) {
  {
    Camera camera;
    ASSERT_EQ(Tavro_SetMirrorH(camera.handle(), 1), 1);
    EXPECT_EQ(camera.Release(), 1);
  }
  ExpectStored(CameraKey(0) + "\\Gain", {{"H_Mirror", 1}, {"V_Mirror", 0}});
  {
    Camera camera;
    EXPECT_EQ(Tavro_GetMirrorH(camera.handle()), 1);
    EXPECT_EQ(Tavro_GetMirrorV(camera.handle()), 0);
    // Both flags are turned round from what was loaded, which shows that a release overwrites a
    // stored 1 with 0 as well as the reverse. The save happens in the destructor at the end of
    // this block.
    ASSERT_EQ(Tavro_SetMirrorH(camera.handle(), 0), 1);
    ASSERT_EQ(Tavro_SetMirrorV(camera.handle(), 5), 1);  // stored as 1
  }
  Camera camera;
  EXPECT_EQ(Tavro_GetMirrorH(camera.handle()), 0);
  EXPECT_EQ(Tavro_GetMirrorV(camera.handle()), 1);
}

// Every seeded value differs from its default where the check depends on it, so a group that was
// ignored would be noticed.
TEST_F(SettingsRegistry, SeededValuesAreLoaded) {
  Seed(CameraKey(0), {{"Size", 1}, {"Color", 4}, {"SubSample", 0}, {"WaitTime", 25}, {"Clock", 1}});
  SeedPreset(0, 1600, 1200, 1600, 1200, 0, 0, 4);
  SeedPreset(1, 1600, 1200, 640, 480, 480, 360, 2);
  Seed(CameraKey(0) + "\\Gain",
       {{"Global", 300}, {"Exposure", 700}, {"V_Mirror", 1}, {"H_Mirror", 1}, {"AutoIris", 2}});
  Camera camera;
  EXPECT_EQ(camera.Codes(), std::vector<int32_t>{});
  EXPECT_EQ(Tavro_GetWaitTime(camera.handle()), 25);
  // Index 4 in the store is mode 42 at the export, as index 2 is mode 24.
  EXPECT_EQ(Tavro_GetColorMode(camera.handle()), 42);
  int32_t ok = 0;
  EXPECT_EQ(Tavro_GetAutoIris(camera.handle(), &ok), 2);
  EXPECT_EQ(Tavro_GetMirrorH(camera.handle()), 1);
  EXPECT_EQ(Tavro_GetMirrorV(camera.handle()), 1);
  // Preset 1 lies inside the sensor, 480 + 640 = 1120 columns and 360 + 480 = 840 rows, so no code
  // is recorded.
  EXPECT_EQ(WindowOf(camera.handle()), (CaptureWindow{1600, 480, 640, 1200, 360, 480}));
  // What the release stores is what was loaded.
  EXPECT_EQ(camera.Release(), 1);
  // ColorG1 was not seeded and is stored as 0: loading a global gain of 300 does not copy it into
  // that colour gain.
  ExpectStored(CameraKey(0) + "\\Gain", {{"Global", 300},
                                         {"ColorG1", 0},
                                         {"Exposure", 700},
                                         {"V_Mirror", 1},
                                         {"H_Mirror", 1},
                                         {"AutoIris", 2}});
}

// Both values are in milliseconds: what is put in the store and what the export must then report.
struct WaitTimeCase {
  int32_t stored;
  int32_t loaded;
};

class StoredWaitTime : public SettingsRegistry, public testing::WithParamInterface<WaitTimeCase> {};

// A negative stored wait time would make the preview worker sleep for weeks: it loads as 1 ms.
TEST_P(StoredWaitTime, LoadsAsStoredUnlessNegative) {
  Seed(CameraKey(0), {{"Size", 0}, {"WaitTime", GetParam().stored}});
  Camera camera;
  EXPECT_EQ(Tavro_GetWaitTime(camera.handle()), GetParam().loaded);
}

// The negative range is tested at both ends, -1 and INT32_MIN. Zero is the lowest value kept as
// stored, so the replacement must not apply to it.
INSTANTIATE_TEST_SUITE_P(Values, StoredWaitTime,
                         testing::Values(WaitTimeCase{-1, 1}, WaitTimeCase{INT32_MIN, 1},
                                         WaitTimeCase{0, 0}, WaitTimeCase{500, 500}));

// The mended wait time keeps the preview worker polling: frames arrive and a stop comes back.
TEST_F(SettingsRegistry, ANegativeStoredWaitTimePreviewsAndStops) {
  // Colour index 0 has one byte per pixel, which is why a buffer of 64 * 48 = 3072 bytes holds a
  // whole frame.
  Seed(CameraKey(0), {{"Size", 0}, {"Color", 0}, {"WaitTime", -1}});
  SeedPreset(0, 1600, 1200, 64, 48, 0, 0, 4);
  Camera camera;
  ASSERT_EQ(Tavro_SetPreviewWindow(camera.handle(), nullptr, 0, 0, 0, 0), 1);
  // Frames go to a window of their own, because Codes() expects error messages in the camera's
  // window and would fail on a frame message.
  const HWND frames = TvCreateMessageWindow();
  std::vector<uint8_t> frame(64 * 48);
  ASSERT_EQ(Tavro_CallBackPreview(camera.handle(), frames, frame.data(),
                                  static_cast<int32_t>(frame.size()), 1),
            1);
  // Several frames are awaited, as the first alone would not show that the worker wakes again
  // after its wait.
  for (int received = 0; received < 3; ++received) {
    TvMessage message{};
    ASSERT_EQ(TvGetMessage(&message, frames, 20000), 1) << "frame " << received;
    EXPECT_EQ(message.message, static_cast<uint32_t>(TAVRO_MSG_FRAME));
    EXPECT_NE(message.wParam, 0u);
  }
  EXPECT_EQ(Tavro_StopPreview(camera.handle()), 1);
  EXPECT_EQ(camera.Codes(), std::vector<int32_t>{});
  EXPECT_EQ(camera.Release(), 1);
  TvDestroyWindow(frames);
}

// Values no interface would accept are loaded as they stand, and nothing fails because of them.
TEST_F(SettingsRegistry, OutOfRangeStoredValuesAreHarmless) {
  Seed(CameraKey(0),
       {{"Size", 0}, {"Color", 99}, {"SubSample", 7}, {"WaitTime", 2}, {"Clock", -3}});
  // Odd totals and a negative buffer count record no code as long as the extents and starts fit
  // the sensor, unlike the presets that give code 7.
  SeedPreset(0, -1, 99999, 1600, 1200, 0, 0, -4);
  Seed(CameraKey(0) + "\\Gain", {{"Global", -1},
                                 {"ColorR", 70000},
                                 {"Exposure", 99999},
                                 {"V_Mirror", 7},
                                 {"H_Mirror", -1},
                                 {"AutoIris", 99}});
  Seed(CameraKey(0) + "\\Filter", {{"Brightness", 9999},
                                   {"Contrast", -9999},
                                   {"Hue", 720},
                                   {"Saturation", INT32_MIN},
                                   {"Sharpness", 1000},
                                   {"R_Gain", -5},
                                   {"Gamma", 100000},
                                   {"BayerMode", 99}});
  // INT32_MIN goes into the store as an unsigned double word and is cast back when read, so its
  // bits are unchanged.
  Seed(CameraKey(0) + "\\Gray", {{"Mode", 42}, {"GainR1", 9999}, {"OffsetB1", INT32_MIN}});
  Camera camera;
  EXPECT_EQ(camera.Codes(), std::vector<int32_t>{});
  // The unknown index 99 has no mode to report and reads as -1, while the sub-sampling, auto-iris
  // and mirror values below come back exactly as seeded.
  EXPECT_EQ(Tavro_GetColorMode(camera.handle()), -1);
  EXPECT_EQ(Tavro_GetSubSample(camera.handle()), 7);
  int32_t ok = 0;
  EXPECT_EQ(Tavro_GetAutoIris(camera.handle(), &ok), 99);
  EXPECT_EQ(Tavro_GetMirrorH(camera.handle()), -1);
  EXPECT_EQ(Tavro_GetMirrorV(camera.handle()), 7);
  // Setting a valid mode replaces the unknown one, so the bad index does not stay with the camera.
  EXPECT_EQ(Tavro_SetColorMode(camera.handle(), 24), 1);
  EXPECT_EQ(Tavro_GetColorMode(camera.handle()), 24);
  EXPECT_EQ(camera.Release(), 1);
  // The release writes the loaded values without clamping them, so an out-of-range value stays in
  // the store.
  ExpectStored(CameraKey(0) + "\\Filter", {{"Saturation", INT32_MIN}, {"BayerMode", 99}});
}

// A refused mode has 0 bytes per pixel and result 0; codes lists what the snapshot adds, oldest
// first.
struct SnapshotCase {
  int32_t color;  // stored colour mode index
  int32_t bytesPerPixel;
  int32_t result;
  std::vector<int32_t> codes;
};

class SnapshotWithOutOfRangeValues : public SettingsRegistry,
                                     public testing::WithParamInterface<SnapshotCase> {};

// A frame taken with every stored filter, grey and analog value out of its range is processed
// without harm (the sanitizer builds watch the buffers); an unknown colour mode refuses the
// snapshot instead of picking an image for it.
TEST_P(SnapshotWithOutOfRangeValues, IsTakenOrRefusedCleanly) {
  const SnapshotCase& c = GetParam();
  Seed(CameraKey(0),
       {{"Size", 0}, {"Color", c.color}, {"SubSample", 0}, {"WaitTime", 1}, {"Clock", -3}});
  // The preset is deliberately valid, 2 + 640 and 2 + 480 lying inside the sensor, so the window
  // gives no code 7 and the other values are used on a real frame.
  SeedPreset(0, 1600, 1200, 640, 480, 2, 2, 4);
  Seed(CameraKey(0) + "\\Gain",
       {{"Global", -1}, {"Exposure", 99999}, {"V_Mirror", 7}, {"H_Mirror", -1}, {"AutoIris", 99}});
  Seed(CameraKey(0) + "\\Filter", {{"Brightness", 9999},
                                   {"Contrast", -9999},
                                   {"Hue", 720},
                                   {"Saturation", INT32_MIN},
                                   {"Sharpness", 1000},
                                   {"R_Gain", -5},
                                   {"G_Gain", INT32_MAX},
                                   {"B_Gain", 100000},
                                   {"Gamma", 100000},
                                   {"BayerMode", 99}});
  Seed(CameraKey(0) + "\\Gray", {{"Mode", 42},
                                 {"GainR1", 9999},
                                 {"GainG1", -9999},
                                 {"OffsetR1", INT32_MAX},
                                 {"OffsetB1", INT32_MIN}});
  Camera camera;
  // Reading the codes also empties the history, so the second check sees only those of the
  // snapshot.
  EXPECT_EQ(camera.Codes(), std::vector<int32_t>{});
  // Rows are padded to four bytes: 640 pixels of any depth already are.
  std::vector<uint8_t> frame(640 * 480 * std::max(c.bytesPerPixel, 1));
  // The size passed is exactly that of one frame: 640 * 480 * 3 = 921600 bytes for index 2.
  // Refused modes still get 307200 bytes, so the call never receives an empty buffer.
  EXPECT_EQ(Tavro_SnapShot(camera.handle(), frame.data(), static_cast<int32_t>(frame.size()), 0),
            c.result);
  EXPECT_EQ(camera.Codes(), c.codes);
  EXPECT_EQ(Tavro_Close(camera.handle()), 1);
}

INSTANTIATE_TEST_SUITE_P(Modes, SnapshotWithOutOfRangeValues,
                         // An unknown mode has no images to size: 5, then the snapshot's 1.
                         testing::Values(SnapshotCase{0, 1, 1, {}}, SnapshotCase{1, 2, 1, {}},
                                         SnapshotCase{2, 3, 1, {}}, SnapshotCase{5, 8, 1, {}},
                                         SnapshotCase{99, 0, 0, {5, 1}},
                                         SnapshotCase{-1, 0, 0, {5, 1}}),
                         [](const auto& info) {
                           // Test names allow no minus sign, so the index is shifted by one: -1
                           // becomes Index0 and 99 becomes Index100.
                           return "Index" + std::to_string(info.param.color + 1);
                         });

// What a camera starts with, as the exports show it.
struct StartingValues {
  int32_t colorMode, waitTime, mirrorV, mirrorH, autoIris;
  CaptureWindow window;
  std::vector<int32_t> filterValues;  // ids 1 to 28
  // Compares member by member, the nested window and the filter list included, so one EXPECT_EQ
  // covers the whole starting state.
  bool operator==(const StartingValues&) const = default;
};

// Writes every member with a label, so that a failed comparison of two cameras shows which value
// differs.
std::ostream& operator<<(std::ostream& out, const StartingValues& v) {
  out << "colour " << v.colorMode << ", wait " << v.waitTime << ", mirrors " << v.mirrorV << ","
      << v.mirrorH << ", auto-iris " << v.autoIris << ", window " << v.window << ", filters";
  for (const int32_t value : v.filterValues) out << " " << value;
  return out;
}

// Collects the state through the exports alone. The ok flags are not examined: two cameras are
// read in the same way and their results compared.
StartingValues StartingValuesOf(uint32_t handle) {
  // The auto-iris entry is only a placeholder, as its export needs the ok variable declared below.
  // The entries must follow the order of the members.
  StartingValues v{Tavro_GetColorMode(handle),
                   Tavro_GetWaitTime(handle),
                   Tavro_GetMirrorV(handle),
                   Tavro_GetMirrorH(handle),
                   0,
                   WindowOf(handle),
                   {}};
  int32_t ok = 0;
  v.autoIris = Tavro_GetAutoIris(handle, &ok);
  for (int32_t id = 1; id <= 28; ++id)
    v.filterValues.push_back(Tavro_GetFilterValue(handle, id, &ok));
  return v;
}

// Settings stores that cannot be used, each made by the test under its scratch directory.
struct UnusableStore {
  const char* name;
  // The path TAVRO_REGISTRY is given, after preparing what lies there.
  std::string (*make)(const std::string& scratch);
};

// Creates or truncates the file and returns the path, so that a caller can extend it in the same
// expression. The path is returned even when the file could not be opened.
std::string WriteFile(const std::string& path, const char* contents) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file != nullptr) {
    std::fputs(contents, file);
    std::fclose(file);
  }
  return path;
}

// Three ways for a store path to be unusable: it names an existing directory, it lies beneath a
// plain file where no directory can exist, or it names a file with foreign contents. The lambdas
// capture nothing, which lets them convert to the plain function pointer in the struct.
const UnusableStore kUnusableStores[] = {
    {"ADirectory", [](const std::string& scratch) { return scratch; }},
    {"BelowAFile",
     [](const std::string& scratch) {
       return WriteFile(scratch + "/plain-file", "not a directory") + "/registry.sqlite";
     }},
    {"NotADatabase",
     [](const std::string& scratch) {
       return WriteFile(scratch + "/garbage.sqlite", "these bytes are no settings store\n");
     }},
};

// Built on the plain fixture, since nothing is seeded here: the reference camera needs an empty,
// usable store.
class UnusableStores : public settings_test::StoredSettings,
                       public testing::WithParamInterface<UnusableStore> {};

// A store that cannot be used is not the application's concern: the camera reports nothing and
// starts exactly as on the first run with a usable store (24-bit colour, full window, neutral
// filters), not on other built-in values.
TEST_P(UnusableStores, GiveTheCameraOfTheFirstRunSilently) {
  // The reference camera lives in its own scope, so it is released, and has saved its settings,
  // before the store path is switched.
  StartingValues firstRun;
  {
    Camera camera;
    firstRun = StartingValuesOf(camera.handle());
  }
  // Pins two values of the reference itself; otherwise two cameras that were wrong in the same way
  // would compare equal.
  ASSERT_EQ(firstRun.colorMode, 24);
  ASSERT_EQ(firstRun.window, kFullSensor);

  const std::string scratch = tavro::test::ProcessTempDir() + "/unusable-store";
  // All cases use the same directory name, so whatever an earlier one left is removed before the
  // next store is prepared.
  std::filesystem::remove_all(scratch);
  std::filesystem::create_directories(scratch);
  // Set before the camera opens, because the settings are loaded then. Declared first, it also
  // outlives the camera.
  tavro::test::ScopedEnv store{"TAVRO_REGISTRY", GetParam().make(scratch)};
  Camera camera;
  EXPECT_EQ(camera.Codes(), std::vector<int32_t>{});
  EXPECT_EQ(StartingValuesOf(camera.handle()), firstRun);
  // A setting is changed so that the release has something new to save; it must still succeed
  // although the store cannot take it.
  ASSERT_EQ(Tavro_SetMirrorH(camera.handle(), 1), 1);
  EXPECT_EQ(camera.Release(), 1);
  std::filesystem::remove_all(scratch);
}

INSTANTIATE_TEST_SUITE_P(Kinds, UnusableStores, testing::ValuesIn(kUnusableStores),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
