// The analog dialog on a fake camera, driven through the automation interface: what the page
// shows when it opens, what each act writes into the analog block and the driver, the host's
// buttons, the worker's refresh, and the two languages.
#include "dialogs/analog_dialog.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "analog_dialog_session.h"
#include "fake_analog_port.h"
#include "platform/scoped_env.h"
#include "tavro/platform.h"

namespace {

using dialogs::ExposureTiming;
using tavro::test::AnalogDialogSession;
using tavro::test::FakeAnalogPort;
using tavro::test::ScopedEnv;

// The same owner goes to the session and to Run, so the two must be kept equal.
constexpr uint32_t kOwner = 41;

// The line count is 1252 - exposure, and one line for values above 1251. The comparison is
// unsigned, so -5 becomes a huge number and takes the one line case instead of giving 1257 lines.
TEST(ExposureTimeLabel, LinesCountFromTheFrameEnd) {
  const ExposureTiming sensor = FakeAnalogPort::kSensorTiming;
  struct Case {
    int32_t exposure;
    ExposureTiming timing;
    const char* label;
  };
  const Case cases[] = {
      {2, sensor, "=66.67ms"},      // 1250 lines
      {1252, sensor, "=0.06ms"},    // above 1251: one line
      {1251, sensor, "=0.06ms"},    // 1 line
      {1000, sensor, "=13.45ms"},   // 252 lines: (1920 x 252 + 200) / 36000
      {0, sensor, "=66.78ms"},      // 1252 lines
      {-5, sensor, "=0.06ms"},      // negative values are above 1251 as unsigned numbers
      {2, {0, 0, 1.0}, "=0.00ms"},  // before any exposure conversion
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dialogs::ExposureTimeLabel(c.exposure, c.timing), c.label) << c.exposure;
  }
}

// A camera at gain 300 and exposure 100, mirrored vertically, automatic exposure off.
ANALOGBLOCK StartBlock() { return {300, 0, 0, 0, 0, 100, 1, 0, 0}; }

// Each test gets a fresh fake camera and dialog. Nothing is opened by the constructor, so a test
// can change the port first and then call Open.
class AnalogDialogTest : public testing::Test {
 protected:
  explicit AnalogDialogTest(ANALOGBLOCK analog = StartBlock()) : port(analog), dialog(port) {}

  // The session is built directly in the caller's variable and gets the Run call to execute. As a
  // local of the test it is destroyed before the fixture's dialog and port, which the call uses
  // through this.
  AnalogDialogSession Open() {
    return AnalogDialogSession(kOwner,
                               [this] { return static_cast<int>(dialog.Run(nullptr, kOwner)); });
  }

  // Must stay declared before the dialog: members are initialised in this order, and the dialog is
  // constructed from the port.
  FakeAnalogPort port;
  AnalogDialog dialog;
};

// Compares the three controls of each row with one expected range and value. The colour gains have
// the range 0..0 and are disabled; the exposure starts at 2, not at 0.
TEST_F(AnalogDialogTest, OpensWithTheDriversRangesAndTheBlocksValues) {
  AnalogDialogSession session = Open();
  struct Row {
    int trackbar, edit, upDown;
    int32_t minimum, maximum, value;
    bool enabled;
  };
  const Row rows[] = {
      {1013, 1015, 1038, 0, 1023, 300, true}, {1018, 1019, 1039, 0, 0, 0, false},
      {1020, 1021, 1040, 0, 0, 0, false},     {1022, 1023, 1041, 0, 0, 0, false},
      {1024, 1025, 1042, 0, 0, 0, false},     {1026, 1027, 1043, 2, 1252, 100, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.trackbar);
    const tv::ControlState trackbar = session.Control(row.trackbar);
    EXPECT_EQ(trackbar.minimum, row.minimum);
    EXPECT_EQ(trackbar.maximum, row.maximum);
    EXPECT_EQ(trackbar.position, row.value);
    // Integer division gives 1023 / 8 = 127 for the gain, 1250 / 8 = 156 for the exposure and 0
    // for the empty colour ranges.
    EXPECT_EQ(trackbar.tickFrequency, (row.maximum - row.minimum) / 8);
    const tv::ControlState upDown = session.Control(row.upDown);
    EXPECT_EQ(upDown.minimum, row.minimum);
    EXPECT_EQ(upDown.maximum, row.maximum);
    EXPECT_EQ(upDown.position, row.value);
    const tv::ControlState edit = session.Control(row.edit);
    // The up-down must be tied to the edit of its own row, otherwise a step would change another
    // value.
    EXPECT_EQ(upDown.buddy, edit.window);
    EXPECT_EQ(edit.text, std::to_string(row.value));
    for (const tv::ControlState* control : {&trackbar, &upDown, &edit}) {
      EXPECT_EQ(control->enabled, row.enabled) << control->id;
    }
  }
  EXPECT_TRUE(session.Control(1028).checked);
  EXPECT_FALSE(session.Control(1029).checked);
  EXPECT_FALSE(session.Control(1036).checked);
  EXPECT_FALSE(session.Control(1037).checked);
  // Exposure 100 leaves 1252 - 100 = 1152 lines, and (1920 x 1152 + 200) / 36000 is 61.45.
  EXPECT_EQ(session.Text(1049), "=61.45ms");  // 1152 lines
  // Filling the edits is no change of the user's.
  EXPECT_EQ(port.BlockWrites(), 0);
  EXPECT_TRUE(port.Sends().empty());
}

TEST_F(AnalogDialogTest, ThePageSitsInTheTabOfTheHost) {
  AnalogDialogSession session = Open();
  tv::DialogState page{};
  ASSERT_TRUE(session.Automation().ReadDialog(session.Page(), &page));
  EXPECT_TRUE(page.visible);
  EXPECT_EQ(page.client.left, 30);
  EXPECT_EQ(page.client.top, 25);
  const tv::ControlState tab = session.Control(session.Host(), 1001);
  EXPECT_EQ(tab.items, std::vector<std::string>{"Analog Gain"});
  // Picking the only tab again must leave the page visible, not hide it as the page being left.
  ASSERT_TRUE(session.Automation().PickTab(session.Host(), 1001, 0));
  ASSERT_TRUE(session.Automation().ReadDialog(session.Page(), &page));
  EXPECT_TRUE(page.visible);
  const auto drawn = session.Automation().DrawnTexts(tab.window);
  // Stops the test here if nothing was drawn, because back() on an empty vector is undefined.
  ASSERT_FALSE(drawn.empty());
  EXPECT_EQ(drawn.back().text, "Analog Gain");
}

TEST_F(AnalogDialogTest, TheGainTrackbarWritesTheEditTheBlockAndTheDriver) {
  AnalogDialogSession session = Open();
  ASSERT_TRUE(session.Automation().MoveTrackbar(session.Page(), 1013, 700));
  EXPECT_EQ(session.Text(1015), "700");
  EXPECT_EQ(port.Analog().nGlobalGain, 700);
  EXPECT_EQ(port.LastSent("gain"), 700);
  // -1 stands for a value that was not sent, so moving the gain must not resend the exposure or
  // alter its time label.
  EXPECT_EQ(port.LastSent("exposure"), -1);
  EXPECT_EQ(session.Text(1049), "=61.45ms");
}

// The up-down writes its buddy edit, which the page takes as typed.
TEST_F(AnalogDialogTest, TheUpDownStepsFromWhatTheEditShows) {
  AnalogDialogSession session = Open();
  ASSERT_TRUE(session.Automation().MoveTrackbar(session.Page(), 1013, 700));
  // The trackbar move has changed only the edit's text, so a step to 701 shows that the up-down
  // starts from that text; starting from the opening value would give 301.
  ASSERT_TRUE(session.Automation().StepUpDown(session.Page(), 1038, 1));
  EXPECT_EQ(session.Text(1015), "701");
  EXPECT_EQ(session.Control(1013).position, 701);
  EXPECT_EQ(port.LastSent("gain"), 701);
  // A negative step counts down from the opening value: 100 - 3 = 97.
  ASSERT_TRUE(session.Automation().StepUpDown(session.Page(), 1043, -3));
  EXPECT_EQ(session.Text(1027), "97");
  EXPECT_EQ(port.Analog().nExposure, 97);
  EXPECT_EQ(port.LastSent("exposure"), 97);
}

TEST_F(AnalogDialogTest, AnExposureEditedMovesItsTrackbarAndRewritesTheTime) {
  AnalogDialogSession session = Open();
  struct Case {
    const char* typed;
    int32_t exposure;
    const char* label;
  };
  // Both ends of the exposure range: 2 gives the longest time with 1250 lines, 1252 the shortest
  // with one line.
  for (const Case& c : {Case{"2", 2, "=66.67ms"}, Case{"1252", 1252, "=0.06ms"}}) {
    ASSERT_TRUE(session.Automation().Type(session.Page(), 1027, c.typed));
    EXPECT_EQ(session.Control(1026).position, c.exposure);
    EXPECT_EQ(port.Analog().nExposure, c.exposure);
    EXPECT_EQ(port.LastSent("exposure"), c.exposure);
    EXPECT_EQ(session.Text(1049), c.label);
  }
  EXPECT_EQ(port.LastSent("gain"), -1);
}

// Opens with a zero timing and changes it while the page is open. Typing an exposure rewrites the
// label, which must then use the new timing and not one kept from the opening.
TEST_F(AnalogDialogTest, TheTimeFollowsTheCamerasTimingWhenItIsWritten) {
  port.SetTiming({0, 0, 1.0});
  AnalogDialogSession session = Open();
  EXPECT_EQ(session.Text(1049), "=0.00ms");
  port.SetTiming(FakeAnalogPort::kSensorTiming);
  ASSERT_TRUE(session.Automation().Type(session.Page(), 1027, "2"));
  EXPECT_EQ(session.Text(1049), "=66.67ms");
}

// The driver clamps or refuses; the dialog passes on what was typed. The trackbar shows what it
// can.
TEST_F(AnalogDialogTest, TypedValuesAreNotRangeChecked) {
  AnalogDialogSession session = Open();
  ASSERT_TRUE(session.Automation().Type(session.Page(), 1015, "2000"));
  EXPECT_EQ(port.Analog().nGlobalGain, 2000);
  EXPECT_EQ(port.LastSent("gain"), 2000);
  // The trackbar stops at its maximum of 1023. That limited position must not travel back into the
  // edit, the block or the driver, which keep 2000.
  EXPECT_EQ(session.Control(1013).position, 1023);
}

// Tries all three ways of changing a value. The automation calls themselves must fail on the
// disabled controls, and the block must not be written even with an unchanged value.
TEST_F(AnalogDialogTest, TheColourGainRowsCannotBeChanged) {
  AnalogDialogSession session = Open();
  for (int id : {1019, 1021, 1023, 1025}) {
    EXPECT_FALSE(session.Automation().Type(session.Page(), id, "5")) << id;
    EXPECT_EQ(session.Text(id), "0");
  }
  EXPECT_FALSE(session.Automation().MoveTrackbar(session.Page(), 1018, 5));
  EXPECT_FALSE(session.Automation().StepUpDown(session.Page(), 1039, 1));
  EXPECT_EQ(port.BlockWrites(), 0);
}

TEST_F(AnalogDialogTest, MirrorBoxesWriteTheBlockAndTheDriver) {
  AnalogDialogSession session = Open();
  struct Case {
    int box;
    // A pointer to member, so that one loop can check either mirror field of the block.
    int32_t ANALOGBLOCK::*flag;
    const char* sent;
    int32_t after;
  };
  // The block starts with nMirrorV at 1 and nMirrorH at 0, so the first click clears the one and
  // sets the other; the second round brings both back.
  const Case cases[] = {
      {1028, &ANALOGBLOCK::nMirrorV, "mirrorV", 0},
      {1029, &ANALOGBLOCK::nMirrorH, "mirrorH", 1},
      {1028, &ANALOGBLOCK::nMirrorV, "mirrorV", 1},
      {1029, &ANALOGBLOCK::nMirrorH, "mirrorH", 0},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(session.Automation().Click(session.Page(), c.box));
    EXPECT_EQ(port.Analog().*c.flag, c.after) << c.box;
    EXPECT_EQ(port.LastSent(c.sent), c.after) << c.box;
  }
}

TEST_F(AnalogDialogTest, TheAutoIrisBoxesAreExclusive) {
  AnalogDialogSession session = Open();
  struct Step {
    int clicked;
    bool gain, exposure;
    int32_t mode;
  };
  // The steps build on each other. A click on the other box moves the tick there, a click on the
  // ticked box clears it: 1037 gives mode 1, 1036 then mode 2, and 1036 again mode 0.
  const Step steps[] = {
      {1037, false, true, 1}, {1036, true, false, 2}, {1036, false, false, 0},
      {1036, true, false, 2}, {1037, false, true, 1}, {1037, false, false, 0},
  };
  for (const Step& s : steps) {
    ASSERT_TRUE(session.Automation().Click(session.Page(), s.clicked));
    EXPECT_EQ(session.Control(1036).checked, s.gain);
    EXPECT_EQ(session.Control(1037).checked, s.exposure);
    EXPECT_EQ(port.Analog().nAutoIris, s.mode);
  }
  // The mode is written to the block only; no click on these boxes may call the driver.
  EXPECT_TRUE(port.Sends().empty());
}

// Does not use the fixture, since each mode needs its own port, filled before the dialog opens.
TEST(AnalogDialogAutoIris, TheBoxesShowTheModeAtOpening) {
  struct Case {
    int32_t mode;
    bool gain, exposure;
  };
  for (const Case& c : {Case{0, false, false}, Case{1, false, true}, Case{2, true, false}}) {
    ANALOGBLOCK analog = StartBlock();
    analog.nAutoIris = c.mode;
    FakeAnalogPort port(analog);
    AnalogDialog dialog(port);
    // Declared last so that it is destroyed first in each round, while the dialog its lambda
    // refers to still exists.
    AnalogDialogSession session(kOwner,
                                [&] { return static_cast<int>(dialog.Run(nullptr, kOwner)); });
    EXPECT_EQ(session.Control(1036).checked, c.gain) << c.mode;
    EXPECT_EQ(session.Control(1037).checked, c.exposure) << c.mode;
  }
}

// Typing puts 640 and 900 into the block at once, so the test then replaces the whole block.
// Finding the typed values there afterwards proves that OK read the edits again.
TEST_F(AnalogDialogTest, OkReadsTheEditsBackIntoTheBlock) {
  AnalogDialogSession session = Open();
  ASSERT_TRUE(session.Automation().Type(session.Page(), 1015, "640"));
  ASSERT_TRUE(session.Automation().Type(session.Page(), 1027, "900"));
  // Another caller changes the camera meanwhile, and the dialog does not hear of it.
  port.Replace({1, 2, 3, 4, 5, 6, 1, 1, 2});
  // Counted after the typing, which sends values itself, so that only sends caused by OK would
  // show.
  const int sendsBefore = static_cast<int>(port.Sends().size());

  EXPECT_EQ(session.End(tv::kIdOk), 1);

  // The six edits win over the replaced block, the colour gains with their shown 0 in place of 2
  // to 5.
  const ANALOGBLOCK analog = port.Analog();
  EXPECT_EQ(analog.nGlobalGain, 640);
  EXPECT_EQ(analog.nColorG1, 0);
  EXPECT_EQ(analog.nColorR, 0);
  EXPECT_EQ(analog.nColorB, 0);
  EXPECT_EQ(analog.nColorG2, 0);
  EXPECT_EQ(analog.nExposure, 900);
  // Mirroring and the mode are the block's own; nothing more goes to the driver.
  EXPECT_EQ(analog.nMirrorV, 1);
  EXPECT_EQ(analog.nMirrorH, 1);
  EXPECT_EQ(analog.nAutoIris, 2);
  EXPECT_EQ(static_cast<int>(port.Sends().size()), sendsBefore);
}

TEST(AnalogDialogEnd, CancelEscapeAndTheCloseBoxEndWithoutReadingBack) {
  struct Case {
    const char* name;
    // The lambdas below capture nothing, which is what lets them convert to this plain function
    // pointer.
    int (*end)(AnalogDialogSession&);
  };
  const Case cases[] = {
      {"Cancel", [](AnalogDialogSession& s) { return s.End(tv::kIdCancel); }},
      {"Escape",
       [](AnalogDialogSession& s) {
         EXPECT_TRUE(s.Automation().PressEscape(s.Host()));
         return s.Join();
       }},
      {"CloseBox", [](AnalogDialogSession& s) { return s.CloseBox(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeAnalogPort port(StartBlock());
    AnalogDialog dialog(port);
    AnalogDialogSession session(kOwner,
                                [&] { return static_cast<int>(dialog.Run(nullptr, kOwner)); });
    ASSERT_TRUE(session.Automation().Type(session.Page(), 1015, "640"));
    port.Replace({1, 2, 3, 4, 5, 6, 1, 1, 2});
    EXPECT_EQ(c.end(session), tv::kIdCancel);
    // The 1 comes from the replaced block. It rules out two mistakes: 640 would mean that the
    // edits were read back, 300 that the opening values were restored.
    EXPECT_EQ(port.Analog().nGlobalGain, 1);
  }
}

// Starts with automatic exposure on, to show that Default resets gains and exposure but leaves the
// mirroring and the mode as they were.
TEST_F(AnalogDialogTest, DefaultSetsTheDriversDefaultGainAndSmallestExposure) {
  ANALOGBLOCK analog = StartBlock();
  analog.nAutoIris = 1;
  port.Replace(analog);
  AnalogDialogSession session = Open();

  ASSERT_TRUE(session.Automation().Click(session.Host(), 3));

  const ANALOGBLOCK after = port.Analog();
  EXPECT_EQ(after.nGlobalGain, 512);
  EXPECT_EQ(after.nExposure, 2);
  // The bitwise or is zero only if all four colour gains are zero.
  EXPECT_EQ(after.nColorG1 | after.nColorR | after.nColorB | after.nColorG2, 0);
  EXPECT_EQ(after.nMirrorV, 1);
  EXPECT_EQ(after.nMirrorH, 0);
  EXPECT_EQ(after.nAutoIris, 1);
  EXPECT_EQ(session.Control(1013).position, 512);
  EXPECT_EQ(session.Text(1015), "512");
  EXPECT_EQ(session.Control(1026).position, 2);
  EXPECT_EQ(session.Text(1027), "2");
  EXPECT_EQ(session.Text(1049), "=66.67ms");
  EXPECT_TRUE(session.Control(1028).checked);
  EXPECT_FALSE(session.Control(1029).checked);
  EXPECT_TRUE(session.Control(1037).checked);
  EXPECT_EQ(port.LastSent("gain"), 512);
  EXPECT_EQ(port.LastSent("exposure"), 2);
  EXPECT_EQ(port.LastSent("mirrorV"), -1);
}

// The worker's refresh runs on the dialog's thread as a change the user made, never on the
// worker's.
TEST_F(AnalogDialogTest, TheWorkersValuesArePostedToThePage) {
  AnalogDialogSession session = Open();
  std::thread worker([this] {
    dialog.SetDlgItemInt(dialogs::kAnalogExposureEdit, 1000);
    dialog.SetDlgItemInt(dialogs::kAnalogGlobalGainEdit, 99);
  });
  // The id has to be taken before join, as a joined thread object returns an empty id, and the
  // check at the end would then pass for nothing.
  const std::thread::id workerId = worker.get_id();
  worker.join();

  // The marker is posted after both refreshes, so once it shows, the gain edit is settled too and
  // can be read plainly. It overwrites the exposure time label, which is why this test does not
  // check the time.
  EXPECT_EQ(session.SettledText(1027), "1000");
  EXPECT_EQ(session.Text(1015), "99");
  EXPECT_EQ(session.Control(1026).position, 1000);
  EXPECT_EQ(session.Control(1013).position, 99);
  EXPECT_EQ(port.Analog().nExposure, 1000);
  EXPECT_EQ(port.Analog().nGlobalGain, 99);
  EXPECT_EQ(port.LastSent("exposure"), 1000);
  EXPECT_EQ(port.LastSent("gain"), 99);
  // The values reach the port through the page's handling of the messages, so the worker's id must
  // not appear among the threads that called it.
  for (const std::thread::id caller : port.Callers()) EXPECT_NE(caller, workerId);
}

TEST_F(AnalogDialogTest, ARefreshWhileNoPageIsOpenIsDropped) {
  dialog.SetDlgItemInt(dialogs::kAnalogExposureEdit, 1000);
  TvMessage message{};
  // A message posted to no window would land in the queue of the calling thread, so that queue
  // must be empty.
  EXPECT_EQ(TvPeekMessage(&message, nullptr), 0) << "posted to the caller's own queue";
  {
    // The block ends the session before the next call, which therefore meets a dialog that has
    // been open and is closed again. The edit's 100 shows that the earlier refresh was not kept
    // and delivered late.
    AnalogDialogSession session = Open();
    EXPECT_EQ(session.SettledText(1027), "100");
  }
  // Closed: the page is gone and the post fails harmlessly.
  dialog.SetDlgItemInt(dialogs::kAnalogExposureEdit, 1000);
  EXPECT_EQ(TvPeekMessage(&message, nullptr), 0);
  EXPECT_EQ(port.Analog().nExposure, 100);
}

// Calls Run directly, with no session around it. It has to return by itself, or the test would
// hang here.
TEST_F(AnalogDialogTest, WithoutAutomationOrDisplayItEndsAtOnceAsCancelled) {
  EXPECT_EQ(dialog.Run(nullptr, kOwner), tv::kIdCancel);
  EXPECT_EQ(port.BlockWrites(), 0);
  EXPECT_TRUE(port.Sends().empty());
}

// lang is the value given to LANG; the other fields are what the opened dialog must show for it.
struct LanguageCase {
  const char* lang;
  int hostId, pageId;
  const char* title;
  const char* cancel;
  const char* defaults;
};

class AnalogDialogLanguage : public testing::TestWithParam<LanguageCase> {};

TEST_P(AnalogDialogLanguage, TheTemplatesOfTheSystemsLanguage) {
  const LanguageCase c = GetParam();
  // LC_ALL and LC_MESSAGES take precedence over LANG, so a value inherited from the environment
  // would hide the case under test. All three are declared before the session and so outlast it.
  const ScopedEnv all("LC_ALL", std::nullopt);
  const ScopedEnv messages("LC_MESSAGES", std::nullopt);
  const ScopedEnv lang("LANG", std::string(c.lang));
  FakeAnalogPort port(StartBlock());
  AnalogDialog dialog(port);
  AnalogDialogSession session(kOwner,
                              [&] { return static_cast<int>(dialog.Run(nullptr, kOwner)); });

  tv::DialogState host{}, page{};
  ASSERT_TRUE(session.Automation().ReadDialog(session.Host(), &host));
  ASSERT_TRUE(session.Automation().ReadDialog(session.Page(), &page));
  // The host and page templates are picked separately, so both ids are checked; a Japanese host
  // around an English page would fail.
  EXPECT_EQ(host.templateId, c.hostId);
  EXPECT_EQ(page.templateId, c.pageId);
  EXPECT_EQ(host.title, c.title);
  EXPECT_EQ(session.Control(session.Host(), 1).text, "OK");
  EXPECT_EQ(session.Control(session.Host(), 2).text, c.cancel);
  EXPECT_EQ(session.Control(session.Host(), 3).text, c.defaults);
  EXPECT_EQ(session.Text(1036), "Gain");
  EXPECT_EQ(session.Text(1037), "Exposure");
}

INSTANTIATE_TEST_SUITE_P(
    Languages, AnalogDialogLanguage,
    testing::Values(LanguageCase{"ja_JP.UTF-8", 104, 105, "プロパティ", "キャンセル", "規定値(&D)"},
                    LanguageCase{"en_US.UTF-8", 111, 110, "Property", "Cancel", "Default(&D)"},
                    LanguageCase{"C", 111, 110, "Property", "Cancel", "Default(&D)"}),
    [](const testing::TestParamInfo<LanguageCase>& info) {
      // The locale strings contain characters that test names may not have. The index tells the
      // two English cases apart, since names must be unique, so this depends on en_US staying
      // second in the list.
      return std::string(info.param.lang).substr(0, 2) == "ja" ? std::string("Japanese")
             : info.index == 1                                 ? std::string("English")
                                                               : std::string("CLocale");
    });

}  // namespace
