/*
 * Checks the calls that read and change single controls of an open dialog. The fixture opens the
 * sample dialog on a thread of its own and empties the message log, so what a test finds there
 * came from its own calls. Changes go through OnDialogThread, because the setters refuse other
 * threads, while getters are also called straight from the test thread. Snapshots read through the
 * automation object confirm ranges, entries and buddies that the setters left behind.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/dialog/dialog.h"
#include "platform/dialog/dialog_automation.h"
#include "platform/dialog_harness.h"

namespace {

using namespace tavro::test;

class DialogItems : public testing::Test {
 protected:
  // A fatal failure here makes gtest skip the test body, so the tests can use the handle without
  // checking it again.
  void SetUp() override {
    dialog = run.Start(automation, SampleDialog());
    ASSERT_NE(dialog, nullptr);
    // Opening the dialog has already logged messages such as kWmInitDialog; without this, the
    // checks for an empty log would fail.
    run.log().Clear();
  }
  HWND Item(int id) const { return tv::GetDlgItem(dialog, id); }

  // Must stay declared before run: members are destroyed in reverse order, so DialogRun's
  // destructor ends the dialog and joins its thread while the automation still exists.
  tv::DialogAutomation automation;
  DialogRun run;
  HWND dialog = nullptr;
};

// The parser skips leading blanks and stops at the first character that is no digit, so "12abc"
// gives 12. Text without a number, or with one outside the asked kind's range, gives 0 with ok
// false; that flag is what tells a failure from a real zero.
TEST_F(DialogItems, GetDlgItemIntReadsTheLeadingNumber) {
  struct Case {
    const char* text;
    bool isSigned;
    int32_t value;
    bool ok;
  };
  // The pairs around each limit fix the range: 2147483647 is read as signed but 2147483648 is not.
  // Unsigned 4294967295 comes back in the int32_t result as -1, the same 32 bits. A minus sign
  // fails an unsigned read instead of wrapping.
  const Case cases[] = {
      {"-10", true, -10, true},
      {"-10", false, 0, false},
      {"", true, 0, false},
      {"12abc", true, 12, true},
      {"  42", false, 42, true},
      {"abc", true, 0, false},
      {"-", true, 0, false},
      {"2147483647", true, 2147483647, true},
      {"2147483648", true, 0, false},
      {"-2147483648", true, INT32_MIN, true},
      {"-2147483649", true, 0, false},
      {"4294967295", false, static_cast<int32_t>(4294967295u), true},
      {"4294967296", false, 0, false},
      {"99999999999999999999", false, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << '"' << c.text << "\" signed " << c.isSigned);
    // A failed ASSERT_TRUE returns from the lambda alone, so OnDialogThread still signals
    // completion and the test thread is not left waiting.
    run.OnDialogThread([&] { ASSERT_TRUE(tv::SetDlgItemText(dialog, kSampleEdit, c.text)); });
    // Starts as the opposite of the expected flag, so a call that never writes it fails the check
    // below.
    bool ok = !c.ok;
    EXPECT_EQ(tv::GetDlgItemInt(dialog, kSampleEdit, &ok, c.isSigned), c.value);
    EXPECT_EQ(ok, c.ok);
  }
}

TEST_F(DialogItems, SetDlgItemIntWritesA32BitNumberOfTheKindAsked) {
  struct Case {
    int64_t value;
    bool isSigned;
    const char* text;
  };
  // The value arrives as 64 bits and is written as 32: -1 asked for as unsigned becomes 2^32 - 1,
  // hence "4294967295".
  const Case cases[] = {
      {-10, true, "-10"},
      {1600, false, "1600"},
      {-1, false, "4294967295"},
      {INT32_MIN, true, "-2147483648"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    run.OnDialogThread([&] { tv::SetDlgItemInt(dialog, kSampleEdit, c.value, c.isSigned); });
    EXPECT_EQ(tv::GetDlgItemText(dialog, kSampleEdit), c.text);
  }
}

TEST_F(DialogItems, SettingAnEditsTextSendsEditChangeAtOnce) {
  // The notification arrives while SetDlgItemText runs, before it returns.
  std::vector<Received> seenInCall;
  run.OnDialogThread([&] {
    ASSERT_TRUE(tv::SetDlgItemInt(dialog, kSampleBuddy, -10, true));
    // Copied while the task still occupies the dialog's loop. A notification that had merely been
    // posted would not have been handled yet, and the list would be empty.
    seenInCall = run.log().Of(tv::kWmCommand);
  });
  ASSERT_EQ(seenInCall.size(), 1u);
  // The control's id is in the low word and the notification code in the high word; lParam carries
  // the control's handle.
  EXPECT_EQ(seenInCall[0].wParam, tv::MakeWParam(kSampleBuddy, tv::kEnChange));
  EXPECT_EQ(seenInCall[0].lParam, reinterpret_cast<intptr_t>(Item(kSampleBuddy)));
  // A digits-only edit takes any text from the program.
  EXPECT_EQ(tv::GetDlgItemText(dialog, kSampleBuddy), "-10");

  // Labels and buttons take their text silently.
  run.log().Clear();
  run.OnDialogThread([&] {
    EXPECT_TRUE(tv::SetDlgItemText(dialog, kSampleLabel, "=66.67ms"));
    EXPECT_TRUE(tv::SetDlgItemText(dialog, kSampleApply, "Apply"));
  });
  EXPECT_TRUE(run.log().Of(tv::kWmCommand).empty());
  EXPECT_EQ(tv::GetDlgItemText(dialog, kSampleLabel), "=66.67ms");
}

// The body runs on the test thread, so each change is refused with its own failure value: false,
// or -1 where an index is returned. The reads that follow are allowed from here and show that
// nothing changed.
TEST_F(DialogItems, ChangesFromAnotherThreadAreRefused) {
  EXPECT_FALSE(tv::SetDlgItemText(dialog, kSampleEdit, "x"));
  EXPECT_FALSE(tv::CheckDlgButton(dialog, kSampleCheck, true));
  EXPECT_FALSE(tv::EnableWindow(Item(kSampleApply), false));
  EXPECT_FALSE(tv::TrackbarSetPos(Item(kSampleTrackbar), 5));
  EXPECT_EQ(tv::ComboInsertString(Item(kSampleCombo), -1, "x"), -1);
  EXPECT_EQ(tv::TabInsertItem(Item(kSampleTab), -1, "x"), -1);
  EXPECT_FALSE(tv::SendDialogMessage(dialog, tv::kWmApp, 0, 0));
  EXPECT_EQ(tv::GetDlgItemText(dialog, kSampleEdit), "");
  EXPECT_FALSE(tv::IsDlgButtonChecked(dialog, kSampleCheck));
  EXPECT_TRUE(tv::IsWindowEnabled(Item(kSampleApply)));
  // The refused SendDialogMessage did not reach the procedure either.
  EXPECT_TRUE(run.log().Entries().empty());
}

TEST_F(DialogItems, ItemsAreFoundByIdAndKnowTheirId) {
  const HWND check = Item(kSampleCheck);
  ASSERT_NE(check, nullptr);
  EXPECT_EQ(tv::GetDlgCtrlID(check), kSampleCheck);
  EXPECT_EQ(Item(999), nullptr);
  // The dialog itself is no item of another dialog and reports id 0.
  EXPECT_EQ(tv::GetDlgCtrlID(dialog), 0);
  EXPECT_EQ(tv::GetDlgItemText(dialog, kSampleReadOnly), "1600");
  EXPECT_FALSE(tv::IsWindowEnabled(Item(kSampleDisabled)));
  EXPECT_TRUE(tv::IsWindowEnabled(Item(kSampleApply)));
}

// Checking radio button B leaves A checked: the call sets one button's state and does not enforce
// a group. An edit has no check state, so it is refused.
TEST_F(DialogItems, CheckingButtonsSendsNothingAndTouchesNoOtherButton) {
  run.OnDialogThread([&] {
    EXPECT_TRUE(tv::CheckDlgButton(dialog, kSampleRadioA, true));
    EXPECT_TRUE(tv::CheckDlgButton(dialog, kSampleRadioB, true));
    EXPECT_TRUE(tv::CheckDlgButton(dialog, kSampleCheck, true));
    EXPECT_FALSE(tv::CheckDlgButton(dialog, kSampleEdit, true));
  });
  EXPECT_TRUE(tv::IsDlgButtonChecked(dialog, kSampleRadioA));
  EXPECT_TRUE(tv::IsDlgButtonChecked(dialog, kSampleRadioB));
  EXPECT_TRUE(tv::IsDlgButtonChecked(dialog, kSampleCheck));
  run.OnDialogThread([&] { tv::CheckDlgButton(dialog, kSampleCheck, false); });
  EXPECT_FALSE(tv::IsDlgButtonChecked(dialog, kSampleCheck));
  EXPECT_TRUE(run.log().Of(tv::kWmCommand).empty());
}

// Positions outside the range are clamped, not refused: 500 becomes 400 and -10 becomes 0.
// Shrinking the range to 0..200 pulls the position from 300 down to 200.
TEST_F(DialogItems, TrackbarPositionStaysInItsRange) {
  const HWND trackbar = Item(kSampleTrackbar);
  run.OnDialogThread([&] {
    EXPECT_TRUE(tv::TrackbarSetRange(trackbar, 0, 400));
    EXPECT_TRUE(tv::TrackbarSetPos(trackbar, 500));
    EXPECT_EQ(tv::TrackbarGetPos(trackbar), 400);
    EXPECT_TRUE(tv::TrackbarSetPos(trackbar, -10));
    EXPECT_EQ(tv::TrackbarGetPos(trackbar), 0);
    EXPECT_TRUE(tv::TrackbarSetPos(trackbar, 300));
    EXPECT_TRUE(tv::TrackbarSetRange(trackbar, 0, 200));  // the range shrinks under it
    EXPECT_EQ(tv::TrackbarGetPos(trackbar), 200);
    // A reversed range is refused and leaves 0..200 in place, as the snapshot below shows.
    EXPECT_FALSE(tv::TrackbarSetRange(trackbar, 10, 0));
    EXPECT_TRUE(tv::TrackbarSetTickFrequency(trackbar, 32));
    EXPECT_FALSE(tv::TrackbarSetPos(Item(kSampleCombo), 1));  // not a trackbar
  });
  tv::ControlState state{};
  ASSERT_TRUE(automation.ReadControl(dialog, kSampleTrackbar, &state));
  EXPECT_EQ(state.minimum, 0);
  EXPECT_EQ(state.maximum, 200);
  EXPECT_EQ(state.position, 200);
  EXPECT_EQ(state.tickFrequency, 32);
  // Stays empty although a task was posted, because LoggingProc runs kRunTask messages without
  // logging them.
  EXPECT_TRUE(run.log().Entries().empty());
}

TEST_F(DialogItems, UpDownKeepsItsPositionInRangeAndItsBuddyInTheDialog) {
  const HWND upDown = Item(kSampleUpDown);
  run.OnDialogThread([&] {
    // With the range 2..1252, a position of 0 is raised to 2 and one of 2000 is lowered to 1252.
    EXPECT_TRUE(tv::UpDownSetRange(upDown, 2, 1252));
    EXPECT_TRUE(tv::UpDownSetPos(upDown, 0));
    EXPECT_EQ(tv::UpDownGetPos(upDown), 2);
    EXPECT_TRUE(tv::UpDownSetPos(upDown, 2000));
    EXPECT_EQ(tv::UpDownGetPos(upDown), 1252);
    EXPECT_FALSE(tv::UpDownSetBuddy(upDown, Item(kSampleCombo)));  // not an edit
    EXPECT_TRUE(tv::UpDownSetBuddy(upDown, Item(kSampleEdit)));
  });
  // Setting the position writes nothing into the buddy.
  EXPECT_EQ(tv::GetDlgItemText(dialog, kSampleEdit), "");
  tv::ControlState state{};
  ASSERT_TRUE(automation.ReadControl(dialog, kSampleUpDown, &state));
  EXPECT_EQ(state.buddy, Item(kSampleEdit));
  EXPECT_EQ(state.minimum, 2);
  EXPECT_EQ(state.maximum, 1252);
}

TEST_F(DialogItems, ListEntriesAreInsertedDeletedAndSelected) {
  const HWND combo = Item(kSampleCombo);
  run.OnDialogThread([&] {
    // Index -1 appends and the result is the new entry's index. With two entries, 5 lies past the
    // end and -2 is no valid index, so both are refused with -1.
    EXPECT_EQ(tv::ComboInsertString(combo, -1, "1600 x 1200"), 0);
    EXPECT_EQ(tv::ComboInsertString(combo, -1, "Custom"), 1);
    EXPECT_EQ(tv::ComboInsertString(combo, 5, "far"), -1);
    EXPECT_EQ(tv::ComboInsertString(combo, -2, "far"), -1);
    EXPECT_TRUE(tv::ComboSetCurSel(combo, 1));
    // An entry before the selection keeps the same entry selected.
    EXPECT_EQ(tv::ComboInsertString(combo, 1, "800 x 600"), 1);
  });
  EXPECT_EQ(tv::ComboGetCount(combo), 3);
  // "Custom" was selected at index 1; the insertion in front of it moved it, and the selection
  // with it, to 2.
  EXPECT_EQ(tv::ComboGetCurSel(combo), 2);
  tv::ControlState state{};
  ASSERT_TRUE(automation.ReadControl(dialog, kSampleCombo, &state));
  EXPECT_EQ(state.items, (std::vector<std::string>{"1600 x 1200", "800 x 600", "Custom"}));
  EXPECT_EQ(state.text, "Custom");

  run.OnDialogThread([&] {
    EXPECT_TRUE(tv::ComboDeleteString(combo, 0));  // before the selection
    EXPECT_EQ(tv::ComboGetCurSel(combo), 1);
    // Two entries are left here, so index 2 is one past the end and nothing is deleted.
    EXPECT_FALSE(tv::ComboDeleteString(combo, 2));
    EXPECT_TRUE(tv::ComboDeleteString(combo, 1));  // the selected one
    EXPECT_EQ(tv::ComboGetCurSel(combo), -1);
    EXPECT_TRUE(tv::ComboSetCurSel(combo, 0));
    // An index of no entry clears the selection.
    EXPECT_FALSE(tv::ComboSetCurSel(combo, 4));
    EXPECT_EQ(tv::ComboGetCurSel(combo), -1);
    // Clearing on purpose with -1 succeeds, whereas index 4 above also cleared the selection but
    // reported failure.
    EXPECT_TRUE(tv::ComboSetCurSel(combo, -1));
  });
  EXPECT_EQ(tv::ComboGetCount(combo), 1);
  EXPECT_TRUE(run.log().Entries().empty());  // list calls notify nobody
}

TEST_F(DialogItems, TabsAreInsertedWithTheFirstSelected) {
  const HWND tab = Item(kSampleTab);
  run.OnDialogThread([&] {
    EXPECT_EQ(tv::TabGetCurSel(tab), -1);
    EXPECT_EQ(tv::TabInsertItem(tab, 0, "Image Filter"), 0);
    // The first tab becomes selected by being inserted; the second insertion does not move the
    // selection.
    EXPECT_EQ(tv::TabGetCurSel(tab), 0);
    EXPECT_EQ(tv::TabInsertItem(tab, -1, "Gray Filter"), 1);
    EXPECT_EQ(tv::TabInsertItem(tab, 3, "far"), -1);
    EXPECT_FALSE(tv::TabSetCurSel(tab, 2));
    EXPECT_TRUE(tv::TabSetCurSel(tab, 1));
  });
  EXPECT_EQ(tv::TabGetItemText(tab, 0), "Image Filter");
  EXPECT_EQ(tv::TabGetItemText(tab, 1), "Gray Filter");
  // An index past the last tab reads as empty text.
  EXPECT_EQ(tv::TabGetItemText(tab, 2), "");
  EXPECT_EQ(tv::TabGetCurSel(tab), 1);
  // Each insertion and the selection drew every tab: 1 + 2 + 2 draws.
  const std::vector<Received> draws = run.log().Of(tv::kWmDrawItem);
  ASSERT_EQ(draws.size(), 5u);
  // The last pass draws tab 0 and then tab 1, so draws[4] is the newly selected tab. The refused
  // insertion and selection added no draws.
  EXPECT_TRUE(draws[4].drawItem.selected);
  EXPECT_EQ(draws[4].drawItem.itemId, 1);
  // A selection made by the program sends no notification.
  EXPECT_TRUE(run.log().Of(tv::kWmNotify).empty());
}

}  // namespace
