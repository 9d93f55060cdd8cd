// The analog dialog through Tavro_SetAnalogDlg on the simulated camera, driven as a user would with
// the automation interface: the sensor follows the controls at once, Cancel puts it back, and the
// controls follow automatic exposure while preview runs.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "acquisition_fixture.h"
#include "platform/scoped_env.h"
#include "support/dialog_session.h"

namespace {

using acquisition_test::OpenedCamera;
using tavro::test::DialogSession;
using tavro::test::ScopedEnv;
using tv::camsim::CameraAt;

constexpr int kGainTrackbar = 1013;
constexpr int kGainEdit = 1015;
constexpr int kExposureTrackbar = 1026;
constexpr int kExposureEdit = 1027;
constexpr int kExposureTime = 1049;
constexpr int kAutoIrisGain = 1036;
constexpr int kAutoIrisExposure = 1037;
// Sits on the host dialog beside OK (1) and Cancel (2), so it is addressed through session.Host(),
// while the trackbars and check boxes are clicked or moved through session.Page().
constexpr int kDefaultButton = 3;
constexpr char kGainGroup[] = "Software\\Halvern\\Tavro518QXRQTSdk\\Camera_00\\Gain";

// The sensor's global gain and exposure as its registers hold them.
uint32_t SensorGain() { return CameraAt(0).Register(6) | CameraAt(0).Register(7) << 6; }
// The low register gives bits 0 to 5 and the high one the bits above, so the OR equals a sum only
// while the low one stays under 64. An exposure of 1252 is 19 in register 159 and 36 in register
// 158: 19 * 64 + 36.
uint32_t SensorExposure() { return CameraAt(0).Register(158) | CameraAt(0).Register(159) << 6; }

// An absent value comes back as nullopt, not as 0, so comparing two results also tells "still not
// stored" from "stored as zero".
std::optional<uint32_t> Stored(const char* name) {
  uint32_t value = 0;
  if (TvRegGetDword(kGainGroup, name, &value) != 1) return std::nullopt;
  return value;
}

// The configuration is a parameter so that a derived fixture can run the same dialog on another
// scene.
class AnalogDialog : public OpenedCamera {
 protected:
  explicit AnalogDialog(tv::camsim::Config config = acquisition_test::ChartCamera())
      : OpenedCamera(std::move(config)) {}

  // The lambda reads handle when it runs, not when Open is called, so the fixture's handle must
  // still be valid then.
  DialogSession Open() {
    return DialogSession(handle, [this] { return Tavro_SetAnalogDlg(handle, nullptr); });
  }
};

// The exposure value runs against the time: 2 is a long exposure of 66.67 ms, 1252 a very short
// one of 0.06 ms.
TEST_F(AnalogDialog, TheExposureTimeOfTheSensorsLineTiming) {
  ASSERT_EQ(Tavro_SetExposureTime(handle, 2), 1);
  Tavro_GetRealExposureTime(handle, nullptr);  // the camera takes up the sensor's line timing
  DialogSession session = Open();
  EXPECT_EQ(session.Text(kExposureTime), "=66.67ms");
  ASSERT_TRUE(session.Automation().MoveTrackbar(session.Page(), kExposureTrackbar, 1252));
  EXPECT_EQ(session.Text(kExposureEdit), "1252");
  EXPECT_EQ(session.Text(kExposureTime), "=0.06ms");
  EXPECT_EQ(SensorExposure(), 1252u);
}

TEST_F(AnalogDialog, TheGainTrackbarWritesTheSensorAtOnce) {
  ASSERT_EQ(Tavro_SetGlobalGain(handle, 512), 1);
  DialogSession session = Open();
  // The drop from 700 to 63 shows that both gain registers are written: 700 is 10 * 64 + 60, and
  // if the high register kept its 10, the sensor would read 703 instead of 63.
  for (int32_t gain : {700, 63, 1023}) {
    ASSERT_TRUE(session.Automation().MoveTrackbar(session.Page(), kGainTrackbar, gain));
    EXPECT_EQ(SensorGain(), static_cast<uint32_t>(gain));
    EXPECT_EQ(Tavro_GetGlobalGain(handle, nullptr), gain);
  }
  // Ending with OK (1) must leave the last trackbar value in the sensor; nothing is put back as it
  // is after Cancel.
  EXPECT_EQ(session.End(1), 1);
  EXPECT_EQ(SensorGain(), 1023u);
}

TEST_F(AnalogDialog, TheAutoIrisBoxesAreExclusive) {
  ASSERT_EQ(Tavro_SetAutoIris(handle, 0), 1);
  DialogSession session = Open();
  struct Step {
    int clicked;
    bool gain, exposure;
    int32_t mode;
  };
  // The steps build on each other from mode 0. Clicking the gain box while exposure is checked
  // moves the check and gives mode 2; clicking the checked box again clears both and gives mode 0.
  const Step steps[] = {
      {kAutoIrisExposure, false, true, 1},  {kAutoIrisGain, true, false, 2},
      {kAutoIrisGain, false, false, 0},     {kAutoIrisExposure, false, true, 1},
      {kAutoIrisExposure, false, false, 0},
  };
  for (const Step& s : steps) {
    ASSERT_TRUE(session.Automation().Click(session.Page(), s.clicked));
    EXPECT_EQ(session.Control(kAutoIrisGain).checked, s.gain);
    EXPECT_EQ(session.Control(kAutoIrisExposure).checked, s.exposure);
    EXPECT_EQ(Tavro_GetAutoIris(handle, nullptr), s.mode);
  }
}

TEST_F(AnalogDialog, DefaultGivesGain512AndExposure2) {
  // Gain and exposure start away from the defaults, so that the values expected below can only
  // come from the click.
  ASSERT_EQ(Tavro_SetGlobalGain(handle, 100), 1);
  ASSERT_EQ(Tavro_SetExposureTime(handle, 800), 1);
  ASSERT_EQ(Tavro_SetMirrorH(handle, 1), 1);
  DialogSession session = Open();
  ASSERT_TRUE(session.Automation().Click(session.Host(), kDefaultButton));
  EXPECT_EQ(session.Control(kGainTrackbar).position, 512);
  EXPECT_EQ(session.Control(kExposureTrackbar).position, 2);
  EXPECT_EQ(session.Text(kGainEdit), "512");
  EXPECT_EQ(session.Text(kExposureEdit), "2");
  EXPECT_EQ(Tavro_GetGlobalGain(handle, nullptr), 512);
  EXPECT_EQ(Tavro_GetExposureTime(handle, nullptr), 2);
  EXPECT_EQ(SensorGain(), 512u);
  EXPECT_EQ(SensorExposure(), 2u);
  EXPECT_TRUE(session.Control(1029).checked);
  EXPECT_EQ(session.End(1), 1);
  // Mirroring was switched on before the dialog opened and must still be on after Default and OK.
  EXPECT_EQ(Tavro_GetMirrorH(handle), 1);
}

TEST_F(AnalogDialog, CancelRestoresTheSensorAndTheCamerasValues) {
  ASSERT_EQ(Tavro_SetGlobalGain(handle, 300), 1);
  ASSERT_EQ(Tavro_SetExposureTime(handle, 1000), 1);
  // Taken before the dialog changes anything, as the reference for the real exposure time after
  // Cancel.
  const int32_t realExposure = Tavro_GetRealExposureTime(handle, nullptr);
  DialogSession session = Open();
  ASSERT_TRUE(session.Automation().MoveTrackbar(session.Page(), kGainTrackbar, 800));
  // Gain goes in by trackbar and exposure by typing, so Cancel has to undo changes made through
  // either kind of control.
  ASSERT_TRUE(session.Automation().Type(session.Page(), kExposureEdit, "40"));
  // Without proof that the changes had reached the sensor, the checks after Cancel would also pass
  // for a dialog that never wrote to it.
  ASSERT_EQ(SensorGain(), 800u);
  ASSERT_EQ(SensorExposure(), 40u);

  EXPECT_EQ(session.End(2), 1);

  EXPECT_EQ(SensorGain(), 300u);
  EXPECT_EQ(SensorExposure(), 1000u);
  EXPECT_EQ(Tavro_GetGlobalGain(handle, nullptr), 300);
  EXPECT_EQ(Tavro_GetExposureTime(handle, nullptr), 1000);
  EXPECT_EQ(Tavro_GetRealExposureTime(handle, nullptr), realExposure);
  // The camera's own values are what the release stores.
  EXPECT_EQ(Tavro_Release(handle), 1);
  // The handle ended with the release, so the fixture must not be left holding it.
  handle = 0;
  EXPECT_EQ(Stored("Global"), 300u);
  EXPECT_EQ(Stored("Exposure"), 1000u);
}

TEST_F(AnalogDialog, TheTemplatesOfTheSystemsLanguage) {
  struct Case {
    const char* lang;
    const char* title;
    const char* cancel;
    const char* defaults;
  };
  const Case cases[] = {
      {"ja_JP.UTF-8", "プロパティ", "キャンセル", "規定値(&D)"},
      {"en_GB.UTF-8", "Property", "Cancel", "Default(&D)"},
  };
  // LC_ALL and LC_MESSAGES take precedence over LANG; either one set on the machine running the
  // tests would override the language of the case.
  const ScopedEnv all("LC_ALL", std::nullopt);
  const ScopedEnv messages("LC_MESSAGES", std::nullopt);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lang);
    // Declared before the session and so destroyed after it: the language stays in place for as
    // long as the session exists.
    const ScopedEnv lang("LANG", std::string(c.lang));
    DialogSession session = Open();
    tv::DialogState host{};
    ASSERT_TRUE(session.Automation().ReadDialog(session.Host(), &host));
    EXPECT_EQ(host.title, c.title);
    EXPECT_EQ(session.Control(session.Host(), 1).text, "OK");
    EXPECT_EQ(session.Control(session.Host(), 2).text, c.cancel);
    EXPECT_EQ(session.Control(session.Host(), kDefaultButton).text, c.defaults);
    EXPECT_EQ(session.Control(session.Host(), 1001).items, std::vector<std::string>{"Analog Gain"});
    // This label is the same in both languages, so it is not part of the case table.
    EXPECT_EQ(session.Text(kAutoIrisExposure), "Exposure");
  }
}

TEST_F(AnalogDialog, WithoutAutomationOrDisplayItIsCancelledAndWritesNothing) {
  ASSERT_EQ(Tavro_SetGlobalGain(handle, 300), 1);
  ASSERT_EQ(Tavro_SetAutoIris(handle, 2), 1);
  // What was stored beforehand is not assumed: a value that was absent must still be absent after
  // the call.
  const std::optional<uint32_t> gain = Stored("Global");
  const std::optional<uint32_t> exposure = Stored("Exposure");

  // Called directly, without a DialogSession. A dialog that cannot be shown still returns 1,
  // unlike the 0 for an unknown handle.
  EXPECT_EQ(Tavro_SetAnalogDlg(handle, nullptr), 1);

  EXPECT_EQ(Tavro_GetGlobalGain(handle, nullptr), 300);
  EXPECT_EQ(Tavro_GetAutoIris(handle, nullptr), 2);
  EXPECT_EQ(Stored("Global"), gain);
  EXPECT_EQ(Stored("Exposure"), exposure);
  EXPECT_TRUE(Codes().empty());
}

TEST_F(AnalogDialog, AnUnknownHandleGivesZeroAndPostsNothing) {
  EXPECT_EQ(Tavro_SetAnalogDlg(handle + 1000, nullptr), 0);
  TvMessage message{};
  EXPECT_EQ(TvPeekMessage(&message, window), 0);
}

// A uniform scene that shows 8-bit level 128 at exposure value 2 and gain 512, which automatic
// exposure corrects from a short exposure or a low gain.
tv::camsim::Config UniformScene() {
  tv::camsim::Config config;
  config.rate = tv::camsim::Rate::kMax;
  // Four scene units make one 8-bit level, so 512 here shows as level 128 at the reference
  // exposure and gain.
  config.scene = tv::camsim::Scene::Uniform(4 * 128);
  return config;
}

// One automatic mode with the edit it moves and the getter for the same value, so that a single
// test body can compare the two for either mode.
struct FollowCase {
  const char* name;
  uint32_t autoIris;
  int32_t exposure, gain;  // at the start
  int edit;
  int32_t (*value)(uint32_t handle, int32_t* ok);
};

class AnalogDialogWhileStreaming : public AnalogDialog,
                                   public testing::WithParamInterface<FollowCase> {
 protected:
  AnalogDialogWhileStreaming() : AnalogDialog(UniformScene()) {}
};

// The worker's refreshes run on the dialog's thread: under ThreadSanitizer this is also the test
// that they reach the controls without a data race.
TEST_P(AnalogDialogWhileStreaming, TheEditsFollowAutomaticExposure) {
  const FollowCase c = GetParam();
  ASSERT_EQ(Tavro_SetColorMode(handle, 8), 1);
  ASSERT_EQ(Tavro_SetExposureTime(handle, c.exposure), 1);
  ASSERT_EQ(Tavro_SetGlobalGain(handle, c.gain), 1);
  ASSERT_EQ(Tavro_SetAutoIris(handle, c.autoIris), 1);
  // Read before preview starts, as the value that automatic exposure has to move away from.
  const int32_t start = c.value(handle, nullptr);
  DialogSession session = Open();
  ASSERT_EQ(session.Text(c.edit), std::to_string(start));

  // No buffer is handed over: the test needs frames to stream, not their pixels.
  ASSERT_EQ(Tavro_CallBackPreview(handle, frameWindow, nullptr, 0, 0), 1);
  // Both conditions are needed, since the edit agrees with the camera from the start. The value
  // may change between the two reads, so a mismatch is only a reason to poll again.
  EXPECT_TRUE(tavro::test::WaitUntil([&] {
    const int32_t now = c.value(handle, nullptr);
    return now != start && session.Text(c.edit) == std::to_string(now);
  })) << "the edit shows "
      << session.Text(c.edit);
  // Stopped while the dialog is still open, so that the value settles and the edit can catch up
  // with it.
  ASSERT_EQ(Tavro_StopPreview(handle), 1);

  // Once the last refresh has come through, edit and camera agree.
  EXPECT_TRUE(tavro::test::WaitUntil(
      [&] { return session.Text(c.edit) == std::to_string(c.value(handle, nullptr)); }));
  EXPECT_EQ(session.End(1), 1);
}

// Each case puts only the value its mode controls off the reference of exposure 2 and gain 512:
// exposure 1200, which is short, or gain 50, which is low. The names become part of the test
// names, so they must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Modes, AnalogDialogWhileStreaming,
    testing::Values(FollowCase{"Exposure", 1, 1200, 512, kExposureEdit, Tavro_GetExposureTime},
                    FollowCase{"Gain", 2, 2, 50, kGainEdit, Tavro_GetGlobalGain}),
    [](const testing::TestParamInfo<FollowCase>& info) { return info.param.name; });

}  // namespace
