/*
 * Drives a dialog through DialogAutomation as a user would and checks two things: the messages
 * that the dialog procedure receives and the state of the controls afterwards. DialogRun runs the
 * sample dialog on a thread of its own and logs what its procedure receives, while the test calls
 * the acts from its own thread. The log has to be cleared before the acts under test, since
 * entries are counted exactly. Changes that are not user acts go through OnDialogThread.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/dialog/dialog.h"
#include "platform/dialog/dialog_automation.h"
#include "platform/dialog_harness.h"

namespace {

using namespace tavro::test;
using tv::DialogAutomation;

// Sets up the sample dialog's controls as a property page would.
bool SetUpSample(HWND dialog, uint32_t message, uintptr_t, intptr_t) {
  // Everything but the init message is reported as unhandled, so later acts meet the default
  // handling; the tests for the close box, Enter and Escape rely on this.
  if (message != tv::kWmInitDialog) return false;
  const HWND trackbar = tv::GetDlgItem(dialog, kSampleTrackbar);
  tv::TrackbarSetRange(trackbar, -255, 255);
  tv::TrackbarSetTickFrequency(trackbar, 64);
  const HWND upDown = tv::GetDlgItem(dialog, kSampleUpDown);
  tv::UpDownSetRange(upDown, -255, 255);
  tv::UpDownSetBuddy(upDown, tv::GetDlgItem(dialog, kSampleBuddy));
  const HWND combo = tv::GetDlgItem(dialog, kSampleCombo);
  for (const char* entry : {"Monochrome 8bit", "Color 24bit", "Color 48bit *"}) {
    // Index -1 appends, so the entries keep this order as 0, 1 and 2.
    tv::ComboInsertString(combo, -1, entry);
  }
  tv::ComboSetCurSel(combo, 0);
  const HWND tab = tv::GetDlgItem(dialog, kSampleTab);
  tv::TabInsertItem(tab, 0, "Image Filter");
  tv::TabInsertItem(tab, 1, "Gray Filter");
  return true;
}

// Starts a fresh sample dialog for each test. run is declared after automation and so destroyed
// before it, which keeps the automation alive for as long as the run.
class DialogActs : public testing::Test {
 protected:
  void SetUp() override {
    dialog = run.Start(automation, SampleDialog(), SetUpSample);
    ASSERT_NE(dialog, nullptr);
    // Starting the dialog produces messages too, the init message among them; they must not count
    // towards a test's act.
    run.log().Clear();
  }
  HWND Item(int id) const { return tv::GetDlgItem(dialog, id); }

  DialogAutomation automation;
  DialogRun run;
  HWND dialog = nullptr;
};

// lParam of an expected message: a control of the sample by id, none, or a pointer to a record.
constexpr int kNoControl = 0;
// Kept apart from 0, which means no control, and from -1, which a label below uses as its id.
constexpr int kRecordPointer = -2;

struct ExpectedMessage {
  uint32_t message;
  uintptr_t wParam;
  int lParamControl;
};

struct ActCase {
  const char* name;
  std::function<bool(DialogAutomation&, HWND)> act;
  std::vector<ExpectedMessage> messages;
};

TEST_F(DialogActs, EachActSendsTheMessagesOfThatAct) {
  using tv::MakeWParam;
  const auto command = [](int id, uint16_t code) {
    // A command carries the control id in the low word, the code in the high word and the
    // control's handle in lParam.
    return ExpectedMessage{tv::kWmCommand, MakeWParam(static_cast<uint16_t>(id), code), id};
  };
  // The rows run in order on one dialog, so each starts from the state the last one left. The
  // up-down goes from 0 by 3 steps to 3 and changes its buddy's text before it sends the scroll
  // message. A tab pick gives one notification and then one draw per tab, two here. Enter and
  // Escape can stand among the rows because the unhandled command does not end the dialog.
  const std::vector<ActCase> cases = {
      {"push button",
       [](DialogAutomation& a, HWND d) { return a.Click(d, kSampleApply); },
       {command(kSampleApply, tv::kBnClicked)}},
      {"check box",
       [](DialogAutomation& a, HWND d) { return a.Click(d, kSampleCheck); },
       {command(kSampleCheck, tv::kBnClicked)}},
      {"radio button",
       [](DialogAutomation& a, HWND d) { return a.Click(d, kSampleRadioB); },
       {command(kSampleRadioB, tv::kBnClicked)}},
      {"typing",
       [](DialogAutomation& a, HWND d) { return a.Type(d, kSampleEdit, "abc"); },
       {command(kSampleEdit, tv::kEnChange)}},
      {"trackbar",
       [](DialogAutomation& a, HWND d) { return a.MoveTrackbar(d, kSampleTrackbar, 40); },
       {{tv::kWmHScroll, MakeWParam(tv::kTbThumbTrack, 40), kSampleTrackbar},
        {tv::kWmHScroll, MakeWParam(tv::kTbEndTrack, 0), kSampleTrackbar}}},
      {"up-down",
       [](DialogAutomation& a, HWND d) { return a.StepUpDown(d, kSampleUpDown, 3); },
       {command(kSampleBuddy, tv::kEnChange),
        {tv::kWmVScroll, MakeWParam(tv::kSbThumbPosition, 3), kSampleUpDown}}},
      {"list entry",
       [](DialogAutomation& a, HWND d) { return a.PickListEntry(d, kSampleCombo, 2); },
       {command(kSampleCombo, tv::kCbnSelChange)}},
      {"tab",
       [](DialogAutomation& a, HWND d) { return a.PickTab(d, kSampleTab, 1); },
       {{tv::kWmNotify, kSampleTab, kRecordPointer},
        {tv::kWmDrawItem, kSampleTab, kRecordPointer},
        {tv::kWmDrawItem, kSampleTab, kRecordPointer}}},
      {"enter",
       [](DialogAutomation& a, HWND d) { return a.PressEnter(d); },
       {command(tv::kIdOk, tv::kBnClicked)}},
      {"escape",
       [](DialogAutomation& a, HWND d) { return a.PressEscape(d); },
       {command(tv::kIdCancel, tv::kBnClicked)}},
  };
  for (const ActCase& c : cases) {
    SCOPED_TRACE(c.name);
    run.log().Clear();
    // The log is read right after this call, so an act has to return only once its messages were
    // handled.
    ASSERT_TRUE(c.act(automation, dialog));
    const std::vector<Received> got = run.log().Entries();
    ASSERT_EQ(got.size(), c.messages.size());
    for (size_t i = 0; i < got.size(); ++i) {
      SCOPED_TRACE(i);
      const ExpectedMessage& want = c.messages[i];
      EXPECT_EQ(got[i].dialog, dialog);
      // The act was called on the test's thread, yet the procedure must see the message on the
      // dialog's own thread.
      EXPECT_EQ(got[i].thread, run.thread);
      EXPECT_EQ(got[i].message, want.message);
      EXPECT_EQ(got[i].wParam, want.wParam);
      // The record's address cannot be known beforehand, so only its presence is checked here; the
      // test of tab picks looks at the contents.
      if (want.lParamControl == kRecordPointer) {
        EXPECT_NE(got[i].lParam, 0);
      } else if (want.lParamControl == kNoControl) {
        EXPECT_EQ(got[i].lParam, 0);
      } else {
        EXPECT_EQ(got[i].lParam, reinterpret_cast<intptr_t>(Item(want.lParamControl)));
      }
    }
  }
}

TEST_F(DialogActs, PickingATabNotifiesSelChangeAndDrawsTheTabsAgain) {
  ASSERT_TRUE(automation.PickTab(dialog, kSampleTab, 1));
  const std::vector<Received> notes = run.log().Of(tv::kWmNotify);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].notifyCode, tv::kTcnSelChange);
  const std::vector<Received> draws = run.log().Of(tv::kWmDrawItem);
  ASSERT_EQ(draws.size(), 2u);
  for (int index = 0; index < 2; ++index) {
    EXPECT_EQ(draws[index].drawItem.itemId, index);
    EXPECT_EQ(draws[index].drawItem.controlId, kSampleTab);
    EXPECT_EQ(draws[index].drawItem.item, Item(kSampleTab));
    // Both tabs are drawn, but only the newly picked one, index 1, as selected.
    EXPECT_EQ(draws[index].drawItem.selected, index == 1);
  }
  EXPECT_EQ(tv::TabGetCurSel(Item(kSampleTab)), 1);
}

TEST_F(DialogActs, ActsChangeTheControlsAsAUserWould) {
  ASSERT_TRUE(automation.Click(dialog, kSampleCheck));
  EXPECT_TRUE(tv::IsDlgButtonChecked(dialog, kSampleCheck));
  ASSERT_TRUE(automation.Click(dialog, kSampleCheck));
  EXPECT_FALSE(tv::IsDlgButtonChecked(dialog, kSampleCheck));

  ASSERT_TRUE(automation.Type(dialog, kSampleBuddy, "123"));
  EXPECT_EQ(tv::GetDlgItemText(dialog, kSampleBuddy), "123");
  ASSERT_TRUE(automation.PickListEntry(dialog, kSampleCombo, 1));
  EXPECT_EQ(tv::ComboGetCurSel(Item(kSampleCombo)), 1);
  tv::ControlState combo{};
  ASSERT_TRUE(automation.ReadControl(dialog, kSampleCombo, &combo));
  // The text of a list control read this way is its picked entry, here index 1 of three.
  EXPECT_EQ(combo.text, "Color 24bit");
  EXPECT_EQ(combo.items.size(), 3u);
}

TEST_F(DialogActs, RadioButtonsOfADialogFormOneGroup) {
  ASSERT_TRUE(automation.Click(dialog, kSampleRadioA));
  EXPECT_TRUE(tv::IsDlgButtonChecked(dialog, kSampleRadioA));
  ASSERT_TRUE(automation.Click(dialog, kSampleRadioB));
  EXPECT_TRUE(tv::IsDlgButtonChecked(dialog, kSampleRadioB));
  EXPECT_FALSE(tv::IsDlgButtonChecked(dialog, kSampleRadioA));
  // Clicking the checked one keeps it checked.
  ASSERT_TRUE(automation.Click(dialog, kSampleRadioB));
  EXPECT_TRUE(tv::IsDlgButtonChecked(dialog, kSampleRadioB));
  // The check box is no member of the group.
  ASSERT_TRUE(automation.Click(dialog, kSampleCheck));
  EXPECT_TRUE(tv::IsDlgButtonChecked(dialog, kSampleRadioB));
}

// Two rows of mode buttons on one page, each row a group of its own.
TEST(DialogRadioGroups, AClickUnchecksOnlyTheButtonsOfItsOwnGroup) {
  using tv::ControlKind;
  // The group flag starts a group that runs until the next control carrying the flag. Row A
  // therefore takes in A0, A1 and the label, and row B starts at B0.
  constexpr uint32_t kFirst = tv::kWsVisible | tv::kWsGroup;
  constexpr int kRowA0 = 40, kRowA1 = 41, kRowB0 = 50, kRowB1 = 51;
  const tv::DialogTemplate twoRows{
      kSampleDialogId,
      "Two rows",
      {0, 0, 200, 60},
      false,
      {
          {ControlKind::kRadioButton, kRowA0, "A0", {10, 10, 30, 10}, kFirst},
          {ControlKind::kRadioButton, kRowA1, "A1", {50, 10, 30, 10}},
          {ControlKind::kStatic, -1, "Row B", {10, 30, 30, 8}},
          {ControlKind::kRadioButton, kRowB0, "B0", {50, 30, 30, 10}, kFirst},
          {ControlKind::kRadioButton, kRowB1, "B1", {90, 30, 30, 10}},
      }};
  DialogAutomation automation;
  DialogRun run;
  const HWND dialog = run.Start(automation, twoRows);
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(automation.Click(dialog, kRowA1));
  ASSERT_TRUE(automation.Click(dialog, kRowB0));
  EXPECT_TRUE(tv::IsDlgButtonChecked(dialog, kRowA1));
  EXPECT_TRUE(tv::IsDlgButtonChecked(dialog, kRowB0));
  ASSERT_TRUE(automation.Click(dialog, kRowB1));
  EXPECT_TRUE(tv::IsDlgButtonChecked(dialog, kRowA1));
  EXPECT_FALSE(tv::IsDlgButtonChecked(dialog, kRowB0));
  ASSERT_TRUE(automation.Click(dialog, kRowA0));
  EXPECT_FALSE(tv::IsDlgButtonChecked(dialog, kRowA1));
  EXPECT_TRUE(tv::IsDlgButtonChecked(dialog, kRowB1));
}

TEST_F(DialogActs, TrackbarMovesAreClampedToItsRange) {
  struct Case {
    int32_t asked, reached;
  };
  for (const Case& c : {Case{300, 255}, Case{-1000, -255}, Case{-10, -10}}) {
    SCOPED_TRACE(c.asked);
    run.log().Clear();
    ASSERT_TRUE(automation.MoveTrackbar(dialog, kSampleTrackbar, c.asked));
    EXPECT_EQ(tv::TrackbarGetPos(Item(kSampleTrackbar)), c.reached);
    const std::vector<Received> scrolls = run.log().Of(tv::kWmHScroll);
    ASSERT_EQ(scrolls.size(), 2u);
    // The high word holds only 16 bits: -255 travels as 0xFF01, or 65281, and the cast brings the
    // sign back.
    EXPECT_EQ(static_cast<int16_t>(tv::HighWord(scrolls[0].wParam)), c.reached);
  }
}

// The cases build on one another, as the position carries over. Where the buddy shows a number,
// the step starts there: 254 + 5 = 259 is cut to 255, and 0 - 300 to -255.
TEST_F(DialogActs, UpDownStepsFromItsBuddysNumberAndStaysInRange) {
  struct Case {
    const char* buddyText;  // what the buddy shows before the step (digits only)
    int steps;
    int32_t reached;
  };
  const Case cases[] = {
      {"10", 1, 11},    // from the typed number
      {"254", 5, 255},  // clamped at the top
      {"999", 0, 255},  // a number above the range counts as the maximum
      {"", -3, 252},    // nothing to parse: from the position, which the last step left
      {"0", -300, -255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.buddyText);
    ASSERT_TRUE(automation.Type(dialog, kSampleBuddy, c.buddyText));
    // Without this the scroll message of the case before would be counted as well.
    run.log().Clear();
    ASSERT_TRUE(automation.StepUpDown(dialog, kSampleUpDown, c.steps));
    EXPECT_EQ(tv::UpDownGetPos(Item(kSampleUpDown)), c.reached);
    // The up-down may write a minus sign into the buddy, although typing one there is refused.
    EXPECT_EQ(tv::GetDlgItemText(dialog, kSampleBuddy), std::to_string(c.reached));
    const std::vector<Received> scrolls = run.log().Of(tv::kWmVScroll);
    ASSERT_EQ(scrolls.size(), 1u);
    EXPECT_EQ(tv::LowWord(scrolls[0].wParam), tv::kSbThumbPosition);
    EXPECT_EQ(static_cast<int16_t>(tv::HighWord(scrolls[0].wParam)), c.reached);
  }
}

TEST_F(DialogActs, AnUpDownWhoseRangeRunsDownwardsStepsTowardsItsMaximum) {
  // The first bound is above the second, so a step of +1 lowers the number: 5 goes to 4. Then 200
  // steps back would reach 204 and stop at 100.
  run.OnDialogThread([&] { tv::UpDownSetRange(Item(kSampleUpDown), 100, 0); });
  ASSERT_TRUE(automation.Type(dialog, kSampleBuddy, "5"));
  ASSERT_TRUE(automation.StepUpDown(dialog, kSampleUpDown, 1));
  EXPECT_EQ(tv::UpDownGetPos(Item(kSampleUpDown)), 4);
  ASSERT_TRUE(automation.StepUpDown(dialog, kSampleUpDown, -200));
  EXPECT_EQ(tv::UpDownGetPos(Item(kSampleUpDown)), 100);
  EXPECT_EQ(tv::GetDlgItemText(dialog, kSampleBuddy), "100");
}

TEST_F(DialogActs, UpDownWithoutSetBuddyIntLeavesTheBuddyAlone) {
  tv::DialogTemplate plain = SampleDialog();
  for (tv::ControlTemplate& control : plain.controls) {
    // Without this style the up-down keeps its position to itself: 2 steps from 0 give 2, while
    // the buddy still shows 0 and sends no change command.
    if (control.id == kSampleUpDown) control.style &= ~tv::kUdsSetBuddyInt;
  }
  DialogRun other;
  const HWND otherDialog = other.Start(automation, plain, SetUpSample, kSampleOwner + 1);
  ASSERT_NE(otherDialog, nullptr);
  other.log().Clear();
  ASSERT_TRUE(automation.StepUpDown(otherDialog, kSampleUpDown, 2));
  EXPECT_EQ(tv::UpDownGetPos(tv::GetDlgItem(otherDialog, kSampleUpDown)), 2);
  EXPECT_EQ(tv::GetDlgItemText(otherDialog, kSampleBuddy), "0");
  EXPECT_TRUE(other.log().Of(tv::kWmCommand).empty());
  EXPECT_EQ(other.log().Of(tv::kWmVScroll).size(), 1u);
}

struct RefusalCase {
  const char* name;
  std::function<bool(DialogAutomation&, HWND)> act;
};

// All the cases share one dialog, whose state is read before the first and after the last, so a
// single refused act that changed a control would show.
TEST_F(DialogActs, RefusedActsSendNothingAndChangeNothing) {
  // The indexes past the end are the first invalid ones: 3 for a list of three entries and 2 for
  // two tabs. 0x42 is a made-up number in place of a dialog's handle.
  const std::vector<RefusalCase> cases = {
      {"disabled button", [](DialogAutomation& a, HWND d) { return a.Click(d, kSampleDisabled); }},
      {"hidden button", [](DialogAutomation& a, HWND d) { return a.Click(d, kSampleHidden); }},
      {"no such control", [](DialogAutomation& a, HWND d) { return a.Click(d, 999); }},
      {"click on a label", [](DialogAutomation& a, HWND d) { return a.Click(d, kSampleLabel); }},
      {"typing into read-only",
       [](DialogAutomation& a, HWND d) { return a.Type(d, kSampleReadOnly, "1"); }},
      {"letters into digits-only",
       [](DialogAutomation& a, HWND d) { return a.Type(d, kSampleBuddy, "12a"); }},
      {"minus into digits-only",
       [](DialogAutomation& a, HWND d) { return a.Type(d, kSampleBuddy, "-5"); }},
      {"typing into a button",
       [](DialogAutomation& a, HWND d) { return a.Type(d, kSampleApply, "x"); }},
      {"trackbar move on a list",
       [](DialogAutomation& a, HWND d) { return a.MoveTrackbar(d, kSampleCombo, 1); }},
      {"step on a trackbar",
       [](DialogAutomation& a, HWND d) { return a.StepUpDown(d, kSampleTrackbar, 1); }},
      {"list entry past the end",
       [](DialogAutomation& a, HWND d) { return a.PickListEntry(d, kSampleCombo, 3); }},
      {"negative list entry",
       [](DialogAutomation& a, HWND d) { return a.PickListEntry(d, kSampleCombo, -1); }},
      {"tab past the end", [](DialogAutomation& a, HWND d) { return a.PickTab(d, kSampleTab, 2); }},
      {"tab pick on a list",
       [](DialogAutomation& a, HWND d) { return a.PickTab(d, kSampleCombo, 0); }},
      {"unknown dialog",
       [](DialogAutomation& a, HWND) { return a.Click(reinterpret_cast<HWND>(0x42), tv::kIdOk); }},
  };
  const std::vector<tv::ControlState> before = automation.ReadControls(dialog);
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(c.act(automation, dialog));
  }
  // The log was cleared in SetUp and not between cases, so it covers all of them.
  EXPECT_TRUE(run.log().Entries().empty());
  const std::vector<tv::ControlState> after = automation.ReadControls(dialog);
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < after.size(); ++i) {
    EXPECT_EQ(after[i].text, before[i].text);
    EXPECT_EQ(after[i].position, before[i].position);
    EXPECT_EQ(after[i].selection, before[i].selection);
    EXPECT_EQ(after[i].checked, before[i].checked);
  }
}

// The acts go by the state of a control at the time of the act, not by its template, so the same
// clicks pass once the controls are enabled and shown again.
TEST_F(DialogActs, ControlsDisabledOrHiddenLaterRefuseActs) {
  run.OnDialogThread([&] {
    tv::EnableWindow(Item(kSampleApply), false);
    tv::ShowWindow(Item(kSampleCheck), false);
  });
  run.log().Clear();
  EXPECT_FALSE(automation.Click(dialog, kSampleApply));
  EXPECT_FALSE(automation.Click(dialog, kSampleCheck));
  EXPECT_TRUE(run.log().Entries().empty());
  run.OnDialogThread([&] {
    tv::EnableWindow(Item(kSampleApply), true);
    tv::ShowWindow(Item(kSampleCheck), true);
  });
  EXPECT_TRUE(automation.Click(dialog, kSampleApply));
  EXPECT_TRUE(automation.Click(dialog, kSampleCheck));
}

// Enter acts through the default button, kIdOk, so with that button disabled no command may reach
// the procedure.
TEST_F(DialogActs, EnterIsRefusedWhileTheDefaultButtonIsDisabled) {
  run.OnDialogThread([&] { tv::EnableWindow(Item(tv::kIdOk), false); });
  run.log().Clear();
  EXPECT_FALSE(automation.PressEnter(dialog));
  EXPECT_TRUE(run.log().Entries().empty());
}

// SetUpSample leaves the close message unhandled, so the default handling ends the dialog, with
// the same result as a cancel.
TEST_F(DialogActs, TheCloseBoxEndsAnUnhandledDialogWithCancel) {
  ASSERT_TRUE(automation.Close(dialog));
  EXPECT_EQ(run.Result(), tv::kIdCancel);
  const std::vector<Received> closes = run.log().Of(tv::kWmClose);
  ASSERT_EQ(closes.size(), 1u);
  EXPECT_EQ(closes[0].thread, run.thread);
  // Waiting for a dialog that has already gone succeeds and does not run into the time limit.
  EXPECT_TRUE(automation.WaitForClose(dialog, kNoHangMs));
  EXPECT_FALSE(tv::IsWindow(dialog));
  // Acts on a dialog that went away are refused.
  EXPECT_FALSE(automation.Click(dialog, kSampleApply));
  EXPECT_FALSE(automation.Close(dialog));
}

// Unlike the close box, these keys only send a command; a dialog ends on them when its procedure
// says so.
TEST_F(DialogActs, EscapeAndEnterLeaveEndingToTheProcedure) {
  ASSERT_TRUE(automation.PressEscape(dialog));
  ASSERT_TRUE(automation.PressEnter(dialog));
  // Unhandled, neither ended the dialog: it still takes acts.
  EXPECT_TRUE(automation.Click(dialog, kSampleApply));
}

}  // namespace
