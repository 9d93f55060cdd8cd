// The capture window through the exports, against the simulated camera.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>

#include "capture_fixture.h"

namespace {

using capture_test::OpenCamera;
using tv::camsim::CameraAt;

// The members follow the argument order of the Ex exports, horizontal before vertical. The
// defaulted comparison covers all six, so the tests also check the totals.
struct Window {
  int32_t totalH, startH, width, totalV, startV, height;
  bool operator==(const Window&) const = default;
};

class CaptureWindow : public OpenCamera {
 protected:
  int32_t Set(const Window& w) {
    return Tavro_SetCaptureWindowEx(handle, w.totalH, w.startH, w.width, w.totalV, w.startV,
                                    w.height);
  }
  Window Stored() {
    Window w{};
    EXPECT_EQ(Tavro_GetCaptureWindowEx(handle, &w.totalH, &w.startH, &w.width, &w.totalV, &w.startV,
                                       &w.height),
              1);
    return w;
  }
};

// Samples per frame the driver programs for a window: whole sensor lines from the first down to
// the window's last, rounded up to whole 1024s.
uint32_t FrameSamples(int32_t startV, int32_t height) {
  return (static_cast<uint32_t>(1600 * (startV + height)) + 1023) / 1024 * 1024;
}

// Its 384000 samples differ from those of every valid case below, so the frame size shows whether
// a later window was programmed.
constexpr Window kSmall{1600, 0, 320, 1200, 0, 240};

struct ValidityCase {
  const char* name;
  Window window;
  bool valid;
};

// The edges are inclusive: 1596 + 4 = 1600 and 1197 + 3 = 1200 still fit. Two INT_MAX values
// overflow a 32-bit sum, so the range check must not depend on adding them in int.
const ValidityCase kValidityCases[] = {
    {"FullSensor", {1600, 0, 1600, 1200, 0, 1200}, true},
    {"QuarterInTheMiddle", {1600, 800, 800, 1200, 600, 600}, true},
    {"TouchesTheBottomRightCorner", {1600, 1596, 4, 1200, 1197, 3}, true},
    {"TotalsAreNotChecked", {-7, 0, 640, 99999, 0, 480}, true},
    {"StartHPlusWidthPastTheEdge", {1600, 1, 1600, 1200, 0, 1200}, false},
    {"StartVPlusHeightPastTheEdge", {1600, 0, 1600, 1200, 1, 1200}, false},
    {"NegativeWidth", {1600, 0, -1, 1200, 0, 1200}, false},
    {"NegativeHeight", {1600, 0, 1600, 1200, 0, -1}, false},
    {"NegativeStartH", {1600, -2, 800, 1200, 0, 600}, false},
    {"NegativeStartV", {1600, 0, 800, 1200, -2, 600}, false},
    {"WiderThanTheSensor", {1601, 0, 1601, 1200, 0, 1200}, false},
    {"TallerThanTheSensor", {1600, 0, 1600, 1201, 0, 1201}, false},
    {"StartHBeyondTheSensor", {1600, 1601, 0, 1200, 0, 600}, false},
    {"StartVBeyondTheSensor", {1600, 0, 800, 1200, 1201, 0}, false},
    {"LargestIntegers", {1600, INT_MAX, INT_MAX, 1200, INT_MAX, INT_MAX}, false},
};

class CaptureWindowValidity : public CaptureWindow,
                              public testing::WithParamInterface<ValidityCase> {};

TEST_P(CaptureWindowValidity, StoresTheWindowAndProgramsOnlyAValidOne) {
  const ValidityCase& c = GetParam();
  ASSERT_EQ(Set(kSmall), 1);

  EXPECT_EQ(Set(c.window), c.valid ? 1 : 0);
  EXPECT_EQ(Codes(), c.valid ? std::vector<int32_t>{} : std::vector<int32_t>{ErrCaptureWindow});
  // An invalid window stays stored too: every preparation refuses it until a valid one is set.
  EXPECT_EQ(Stored(), c.window);
  // The size exports report the stored window even when it is invalid, so a width of -1 comes back
  // as -1.
  EXPECT_EQ(Tavro_Width(handle), c.window.width);
  EXPECT_EQ(Tavro_Height(handle), c.window.height);
  // The expected size is computed from c.window only for valid cases, since the sum inside
  // FrameSamples would overflow for the largest integers.
  EXPECT_EQ(CameraAt(0).FrameSamples(), c.valid ? FrameSamples(c.window.startV, c.window.height)
                                                : FrameSamples(kSmall.startV, kSmall.height));
}

INSTANTIATE_TEST_SUITE_P(Cases, CaptureWindowValidity, testing::ValuesIn(kValidityCases),
                         [](const auto& info) { return std::string(info.param.name); });

// This window lies within the sensor, so the refusal comes from the driver. It gives the same code
// as a range error, and the driver keeps the frame size it had.
TEST_F(CaptureWindow, TooSmallForTheDriverReportsSevenAndStaysStored) {
  ASSERT_EQ(Set(kSmall), 1);
  const Window tiny{1600, 0, 2, 1200, 0, 2};
  EXPECT_EQ(Set(tiny), 0);
  EXPECT_EQ(Codes(), std::vector<int32_t>{ErrCaptureWindow});
  EXPECT_EQ(Stored(), tiny);
  EXPECT_EQ(CameraAt(0).FrameSamples(), FrameSamples(kSmall.startV, kSmall.height));
}

TEST_F(CaptureWindow, ReadingNeedsNoPointers) {
  // Totals other than the sensor's 1600 and 1200 show that the stored values are returned, not the
  // sensor size.
  ASSERT_EQ(Set({1500, 10, 640, 1100, 20, 480}), 1);
  EXPECT_EQ(Tavro_GetCaptureWindowEx(handle, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
            1);
  int32_t totalV = 0, height = 0;
  EXPECT_EQ(Tavro_GetCaptureWindowEx(handle, nullptr, nullptr, nullptr, &totalV, nullptr, &height),
            1);
  EXPECT_EQ(totalV, 1100);
  EXPECT_EQ(height, 480);
  EXPECT_TRUE(Codes().empty());
}

// Presets written the way other tools and earlier runs leave them in the settings store.
class CaptureWindowPresets : public CaptureWindow {
 protected:
  // The values follow kNames, not the member order of Window: {1600, 1200, 800, 600, 400, 300, 4}
  // is read back as {1600, 400, 800, 1200, 300, 600}.
  static void WritePreset(const std::string& parent, int index, const int32_t (&values)[7]) {
    static const char* const kNames[] = {"TH", "TV", "EH", "EV", "EHS", "EVS", "Buf"};
    char key[160];
    std::snprintf(key, sizeof key, "%s\\Size_%02d", parent.c_str(), index);
    for (int i = 0; i < 7; ++i) {
      ASSERT_EQ(TvRegSetDword(key, kNames[i], static_cast<uint32_t>(values[i])), 1);
    }
  }
  // Must stay declared before cameraKey, whose initialiser reads it.
  const std::string settingsKey = "Software\\Halvern\\Tavro518QXRQTSdk";
  const std::string cameraKey = settingsKey + "\\Camera_00";
};

// Size_00 does not match the request, so the search has to go on to Size_01.
TEST_F(CaptureWindowPresets, SelectsAPresetOfTheCamerasKeyByItsSize) {
  WritePreset(cameraKey, 0, {1600, 1200, 1600, 1200, 0, 0, 4});
  WritePreset(cameraKey, 1, {1600, 1200, 800, 600, 400, 300, 4});
  ASSERT_EQ(Set(kSmall), 1);

  EXPECT_EQ(Tavro_SetCaptureWindow(handle, 800, 600), 1);
  EXPECT_EQ(Stored(), (Window{1600, 400, 800, 1200, 300, 600}));
  EXPECT_EQ(CameraAt(0).FrameSamples(), FrameSamples(300, 600));
  EXPECT_TRUE(Codes().empty());
}

// Nothing is written under Camera_00 here, so the preset can only come from the parent key.
TEST_F(CaptureWindowPresets, FindsPresetsDirectlyUnderTheSettingsKey) {
  WritePreset(settingsKey, 0, {1600, 1200, 640, 480, 2, 4, 4});
  EXPECT_EQ(Tavro_SetCaptureWindow(handle, 640, 480), 1);
  EXPECT_EQ(Stored(), (Window{1600, 2, 640, 1200, 4, 480}));
}

TEST_F(CaptureWindowPresets, AnUnknownSizeReportsFour) {
  EXPECT_EQ(Tavro_SetCaptureWindow(handle, 123, 45), 0);
  EXPECT_EQ(Codes(), std::vector<int32_t>{ErrWindowOrPreset});
}

// The preset matches by size, but 900 + 800 = 1700 runs past the 1600 columns. The call still
// returns 1, because it falls back to the full sensor and programs that; only the recorded code
// tells the caller.
TEST_F(CaptureWindowPresets, AnInvalidPresetGivesSevenAndTheFullSensor) {
  WritePreset(cameraKey, 0, {1600, 1200, 800, 600, 900, 0, 4});
  ASSERT_EQ(Set(kSmall), 1);
  EXPECT_EQ(Tavro_SetCaptureWindow(handle, 800, 600), 1);
  EXPECT_EQ(Codes(), std::vector<int32_t>{ErrCaptureWindow});
  EXPECT_EQ(Stored(), (Window{1600, 0, 1600, 1200, 0, 1200}));
  EXPECT_EQ(CameraAt(0).FrameSamples(), FrameSamples(0, 1200));
}

}  // namespace
