/*
 * Follows modal dialogs from opening to their end, with the test thread acting as the user through
 * the automation object. DialogBox blocks its caller until the dialog ends, so tests that must act
 * on an open dialog run it on a second thread, mostly through DialogRun, and collect its return
 * value with Result. Tests whose dialog ends by itself or never opens call it directly. The
 * automation has to exist before DialogBox is called; without it the dialog is cancelled at once.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "platform/child_process.h"
#include "platform/dialog/dialog.h"
#include "platform/dialog/dialog_automation.h"
#include "platform/dialog_harness.h"

namespace {

using namespace tavro::test;

// Must differ from kRunTask, which LoggingProc would take as a pointer to a function and run.
constexpr uint32_t kRefresh = tv::kWmApp + 1;
constexpr int kOkResult = 1;

TEST(DialogModal, EndDialogGivesDialogBoxItsResult) {
  tv::DialogAutomation automation;
  DialogRun run;
  const HWND dialog = run.Start(
      automation, SampleDialog(), [](HWND d, uint32_t message, uintptr_t wParam, intptr_t) {
        // Enter presses the default button, which arrives as a command with kIdOk in the low word.
        if (message == tv::kWmCommand && tv::LowWord(wParam) == tv::kIdOk) {
          return tv::EndDialog(d, kOkResult);
        }
        return false;
      });
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(automation.PressEnter(dialog));
  // Result also joins the thread, so DialogRun's destructor finds nothing left to end. It can be
  // called once per run, since it consumes the future.
  EXPECT_EQ(run.Result(), kOkResult);
  EXPECT_TRUE(automation.WaitForClose(dialog, kNoHangMs));
  // Every window of the dialog went with it.
  EXPECT_FALSE(tv::IsWindow(dialog));
  // The handle is dead by now, so ending the dialog again is refused.
  EXPECT_FALSE(tv::EndDialog(dialog, kOkResult));
}

TEST(DialogModal, InitDialogComesFirstWithTheInitParameter) {
  tv::DialogAutomation automation;
  MessageLog log;
  // Started by hand because DialogRun passes 0 as the init parameter, and this test needs a value
  // it can recognise in lParam.
  std::thread runner([&] {
    tv::DialogBox(SampleDialog(), nullptr, LoggingProc(&log, nullptr), 1234, kSampleOwner);
  });
  const HWND dialog = automation.WaitForDialog(kSampleOwner, kNoHangMs);
  ASSERT_NE(dialog, nullptr);
  automation.Close(dialog);
  // Joining first means that the log is complete when it is read.
  runner.join();
  const std::vector<Received> got = log.Entries();
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got[0].message, tv::kWmInitDialog);
  EXPECT_EQ(got[0].lParam, 1234);
}

TEST(DialogModal, AnEndDuringInitialisationNeverShowsTheDialog) {
  tv::DialogAutomation automation;
  std::atomic<int> calls{0};
  // Runs on the test thread without blocking, because the procedure ends the dialog before the
  // message loop would wait for input.
  const intptr_t result = tv::DialogBox(
      SampleDialog(), nullptr,
      [&](HWND dialog, uint32_t message, uintptr_t, intptr_t) {
        ++calls;
        return message == tv::kWmInitDialog && tv::EndDialog(dialog, 7);
      },
      0, kSampleOwner);
  EXPECT_EQ(result, 7);
  // A single call shows that no message followed kWmInitDialog once the dialog had been ended.
  EXPECT_EQ(calls.load(), 1);
  EXPECT_EQ(automation.WaitForDialog(kSampleOwner, 0), nullptr);
}

TEST(DialogModal, MessagesPostedFromAnotherThreadRunOnTheDialogsThread) {
  tv::DialogAutomation automation;
  DialogRun run;
  const HWND dialog = run.Start(automation, SampleDialog());
  ASSERT_NE(dialog, nullptr);
  const HWND edit = tv::GetDlgItem(dialog, kSampleEdit);
  std::thread worker([&] {
    tv::PostMessage(dialog, kRefresh, 5, 6);
    // Posted to a control, the message reaches the procedure of the dialog holding it.
    tv::PostMessage(edit, kRefresh, 7, 8);
  });
  // Both messages are queued after this join, so the click below comes behind them and no sleep is
  // needed before reading the log.
  worker.join();
  // An act runs after everything posted before it.
  ASSERT_TRUE(automation.Click(dialog, kSampleApply));
  const std::vector<Received> refreshes = run.log().Of(kRefresh);
  ASSERT_EQ(refreshes.size(), 2u);
  for (const Received& refresh : refreshes) {
    EXPECT_EQ(refresh.thread, run.thread);
    // Holds for the message posted to the edit as well: the procedure gets the dialog's handle,
    // not the control's.
    EXPECT_EQ(refresh.dialog, dialog);
  }
  // The entries are in posting order, the dialog's message first and the edit's second.
  EXPECT_EQ(refreshes[0].wParam, 5u);
  EXPECT_EQ(refreshes[1].lParam, 8);
}

// The loop is busy running the task, so an act that queued itself and waited for the loop would
// never finish. Click therefore has to do its work directly on this thread.
TEST(DialogModal, AnActFromTheDialogsOwnThreadRunsAtOnce) {
  tv::DialogAutomation automation;
  DialogRun run;
  const HWND dialog = run.Start(automation, SampleDialog());
  ASSERT_NE(dialog, nullptr);
  bool clicked = false;
  size_t seenInAct = 0;
  run.OnDialogThread([&] {
    clicked = automation.Click(dialog, kSampleCheck);
    // Read inside the task, so the click's command must have been handled before Click returned.
    seenInAct = run.log().Of(tv::kWmCommand).size();
  });
  EXPECT_TRUE(clicked);
  EXPECT_EQ(seenInAct, 1u);
  EXPECT_TRUE(tv::IsDlgButtonChecked(dialog, kSampleCheck));
}

TEST(DialogModal, SendDialogMessageCallsTheProcedureAtOnce) {
  constexpr uint32_t kHandled = tv::kWmApp + 5;
  tv::DialogAutomation automation;
  DialogRun run;
  const HWND dialog =
      run.Start(automation, SampleDialog(),
                [](HWND, uint32_t message, uintptr_t, intptr_t) { return message == kHandled; });
  ASSERT_NE(dialog, nullptr);
  run.log().Clear();
  // Each starts as the opposite of what is expected, so the calls themselves must produce the
  // results.
  bool handled = false, unhandled = true;
  size_t seen = 0;
  run.OnDialogThread([&] {
    handled = tv::SendDialogMessage(dialog, kHandled, 1, 2);
    // Sent to a control, it reaches the procedure of the control's dialog.
    unhandled = tv::SendDialogMessage(tv::GetDlgItem(dialog, kSampleEdit), kHandled + 1, 0, 0);
    // Counted before the task ends: both messages, handled or not, had passed through the
    // procedure by then. The log was cleared above, so the opening messages do not count.
    seen = run.log().Entries().size();
  });
  EXPECT_TRUE(handled);
  EXPECT_FALSE(unhandled);
  EXPECT_EQ(seen, 2u);
  // An unhandled close sent by the program ends the dialog as the close box would.
  run.OnDialogThread([&] { tv::SendDialogMessage(dialog, tv::kWmClose, 0, 0); });
  EXPECT_EQ(run.Result(), tv::kIdCancel);
}

// Unlike the calls that change controls, EndDialog works from another thread. DialogRun's
// destructor depends on that to close a dialog a test left open.
TEST(DialogModal, EndDialogFromAnotherThreadWakesTheLoop) {
  tv::DialogAutomation automation;
  DialogRun run;
  const HWND dialog = run.Start(automation, SampleDialog());
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(tv::EndDialog(dialog, 9));
  EXPECT_EQ(run.Result(), 9);
}

TEST(DialogModal, ACloseBoxTheProcedureHandlesDoesNotEndTheDialog) {
  tv::DialogAutomation automation;
  DialogRun run;
  const HWND dialog = run.Start(
      automation, SampleDialog(),
      [](HWND, uint32_t message, uintptr_t, intptr_t) { return message == tv::kWmClose; });
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(automation.Close(dialog));
  // A timeout of 0 asks for the present state without waiting.
  EXPECT_FALSE(automation.WaitForClose(dialog, 0));
  // The click succeeds only if the loop still runs. The destructor can end this dialog later
  // because it calls EndDialog, which the hook cannot block.
  EXPECT_TRUE(automation.Click(dialog, kSampleApply));
}

TEST(DialogModal, WithoutAutomationADialogIsCancelledAndSaysSoOnce) {
  // In a child process, so that no earlier test has said it already.
  const int status = RunInChild([] {
    std::atomic<int> calls{0};
    const tv::DialogProc proc = [&](HWND, uint32_t, uintptr_t, intptr_t) {
      ++calls;
      return true;
    };
    testing::internal::CaptureStderr();
    const intptr_t first = tv::DialogBox(SampleDialog(), nullptr, proc, 0, kSampleOwner);
    const intptr_t second = tv::DialogBox(SampleDialog(), nullptr, proc, 0, kSampleOwner);
    const std::string said = testing::internal::GetCapturedStderr();
    if (first != tv::kIdCancel || second != tv::kIdCancel) return 1;
    if (calls.load() != 0) return 2;
    // The whole captured text is compared, so a second copy of the line from the second DialogBox
    // would fail here.
    if (said != "tavro: no display and no dialog automation: dialog cancelled\n") return 3;
    return 0;
  });
  EXPECT_EQ(status, 0);
}

TEST(DialogModal, APageTemplateIsNoModalDialog) {
  tv::DialogAutomation automation;
  // SamplePage sets the flag that SampleDialog leaves false, which marks it as a page; DialogBox
  // refuses it with -1 instead of blocking this thread.
  EXPECT_EQ(tv::DialogBox(SamplePage(), nullptr,
                          [](HWND, uint32_t, uintptr_t, intptr_t) { return false; }),
            -1);
}

TEST(DialogModal, DialogsStillOpenAreClosedWhenTheAutomationGoes) {
  MessageLog log;
  intptr_t result = 0;
  // Declared outside the block, with log and result, because the dialog's thread still uses them
  // while the automation is being destroyed.
  std::thread runner;
  {
    tv::DialogAutomation automation;
    runner = std::thread([&] {
      result = tv::DialogBox(SampleDialog(), nullptr, LoggingProc(&log, nullptr), 0, kSampleOwner);
    });
    ASSERT_NE(automation.WaitForDialog(kSampleOwner, kNoHangMs), nullptr);
  }
  // The result is a plain variable written by the other thread, so it may be read only after this
  // join.
  runner.join();
  EXPECT_EQ(result, tv::kIdCancel);
  // The procedure is sent one close message, and since it leaves it unhandled the dialog ends with
  // kIdCancel.
  EXPECT_EQ(log.Of(tv::kWmClose).size(), 1u);
}

// One automation serves two dialogs open at the same time and tells them apart by owner number.
// Both use the same template and control ids, so the click on the first also shows that control
// state is kept per dialog.
TEST(DialogModal, EachOwnerFindsItsOwnDialog) {
  tv::DialogAutomation automation;
  DialogRun first;
  DialogRun second;
  const HWND one = first.Start(automation, SampleDialog(), nullptr, 1);
  const HWND two = second.Start(automation, SampleDialog(), nullptr, 2);
  ASSERT_NE(one, nullptr);
  ASSERT_NE(two, nullptr);
  EXPECT_NE(one, two);
  EXPECT_EQ(automation.WaitForDialog(1, 0), one);
  EXPECT_EQ(automation.WaitForDialog(2, 0), two);
  EXPECT_EQ(automation.WaitForDialog(3, 0), nullptr);
  ASSERT_TRUE(automation.Click(one, kSampleCheck));
  EXPECT_TRUE(tv::IsDlgButtonChecked(one, kSampleCheck));
  EXPECT_FALSE(tv::IsDlgButtonChecked(two, kSampleCheck));
}

TEST(DialogModal, ReadingADialogGivesItsTemplateTitleAndClientSize) {
  tv::DialogAutomation automation;
  DialogRun run;
  const HWND dialog = run.Start(automation, SampleDialog());
  ASSERT_NE(dialog, nullptr);
  tv::DialogState state{};
  ASSERT_TRUE(automation.ReadDialog(dialog, &state));
  EXPECT_EQ(state.templateId, kSampleDialogId);
  EXPECT_EQ(state.title, "Property");
  EXPECT_TRUE(state.visible);
  // 300 x 200 dialog units at 6 x 13 pixels per 4 x 8 units.
  EXPECT_EQ(state.client.right - state.client.left, 450);
  EXPECT_EQ(state.client.bottom - state.client.top, 325);
  EXPECT_TRUE(state.pages.empty());

  const std::vector<tv::ControlState> controls = automation.ReadControls(dialog);
  // Hidden and disabled controls are listed too, as is the group box with id -1, in the order of
  // the template.
  ASSERT_EQ(controls.size(), SampleDialog().controls.size());
  EXPECT_EQ(controls[0].kind, tv::ControlKind::kTab);
  tv::ControlState hidden{};
  ASSERT_TRUE(automation.ReadControl(dialog, kSampleHidden, &hidden));
  EXPECT_FALSE(hidden.visible);
  tv::ControlState disabled{};
  ASSERT_TRUE(automation.ReadControl(dialog, kSampleDisabled, &disabled));
  EXPECT_FALSE(disabled.enabled);
  // Disabled and hidden are separate states: this button has kWsDisabled together with kWsVisible,
  // while the hidden one lacks kWsVisible.
  EXPECT_TRUE(disabled.visible);
  EXPECT_EQ(disabled.text, "Once");
  tv::Rect rect{};
  ASSERT_TRUE(tv::GetWindowRect(tv::GetDlgItem(dialog, kSampleApply), &rect));
  EXPECT_EQ(rect.left, 150);  // 100 units
  // 180 * 13 / 8 is 292.5, which rounds up to 293; the left edge is exact at 100 * 6 / 4 = 150.
  EXPECT_EQ(rect.top, 293);   // 180 units, rounded
  EXPECT_FALSE(automation.ReadControl(dialog, 999, &hidden));
}

}  // namespace
