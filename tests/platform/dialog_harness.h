#pragma once
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/dialog/dialog.h"
#include "platform/dialog/dialog_automation.h"
#include "platform/thread/thread.h"

namespace tavro::test {

// Control ids of the sample dialog: one control of each kind, plus a disabled and a hidden one.
enum SampleId : int {
  kSampleTab = 1001,
  kSampleTrackbar = 10,
  kSampleUpDown = 11,
  kSampleBuddy = 12,  // digits only, the up-down's buddy
  kSampleReadOnly = 13,
  kSampleEdit = 14,
  kSampleCombo = 15,
  kSampleCheck = 16,
  kSampleRadioA = 17,
  kSampleRadioB = 18,
  kSampleLabel = 19,
  kSampleDisabled = 20,
  kSampleHidden = 21,
  kSampleApply = 22,  // a plain push button
};
constexpr int kSampleDialogId = 106;
constexpr int kSamplePageId = 110;
constexpr uint32_t kSampleOwner = 0x518;
// Long enough for any loaded machine; only reached when the code under test is broken.
constexpr int kNoHangMs = 20000;

inline tv::DialogTemplate SampleDialog() {
  using tv::ControlKind;
  constexpr uint32_t kVisible = tv::kWsVisible;
  return tv::DialogTemplate{
      kSampleDialogId,
      "Property",
      {0, 0, 300, 200},
      false,
      {
          {ControlKind::kTab, kSampleTab, "", {5, 5, 290, 150}, kVisible | tv::kTcsOwnerDrawFixed},
          {ControlKind::kTrackbar, kSampleTrackbar, "", {10, 30, 100, 15}, kVisible},
          {ControlKind::kUpDown,
           kSampleUpDown,
           "",
           {150, 30, 10, 14},
           kVisible | tv::kUdsSetBuddyInt | tv::kUdsAlignRight},
          {ControlKind::kEdit, kSampleBuddy, "0", {115, 30, 35, 14}, kVisible | tv::kEsNumber},
          {ControlKind::kEdit,
           kSampleReadOnly,
           "1600",
           {10, 50, 40, 14},
           kVisible | tv::kEsReadOnly | tv::kEsNumber},
          {ControlKind::kEdit, kSampleEdit, "", {60, 50, 40, 14}, kVisible},
          {ControlKind::kComboBox, kSampleCombo, "", {10, 70, 100, 60}, kVisible},
          {ControlKind::kCheckBox, kSampleCheck, "All frames", {10, 90, 60, 10}, kVisible},
          {ControlKind::kRadioButton, kSampleRadioA, "RG", {10, 105, 30, 10}, kVisible},
          {ControlKind::kRadioButton, kSampleRadioB, "GR", {45, 105, 30, 10}, kVisible},
          {ControlKind::kStatic, kSampleLabel, "= msec", {10, 120, 60, 8}, kVisible},
          {ControlKind::kGroupBox, -1, "Auto Iris", {5, 85, 120, 50}, kVisible},
          {ControlKind::kPushButton,
           kSampleDisabled,
           "Once",
           {130, 90, 40, 14},
           kVisible | tv::kWsDisabled},
          {ControlKind::kPushButton, kSampleHidden, "Hidden", {130, 110, 40, 14}, 0},
          {ControlKind::kPushButton, kSampleApply, "Apply(&A)", {100, 180, 50, 14}, kVisible},
          {ControlKind::kPushButton,
           tv::kIdOk,
           "OK",
           {160, 180, 50, 14},
           kVisible | tv::kBsDefPushButton},
          {ControlKind::kPushButton, tv::kIdCancel, "Cancel", {220, 180, 50, 14}, kVisible},
      }};
}

// A page with ids that the sample dialog has too.
inline tv::DialogTemplate SamplePage() {
  using tv::ControlKind;
  constexpr uint32_t kVisible = tv::kWsVisible;
  return tv::DialogTemplate{
      kSamplePageId,
      "",
      {0, 0, 200, 100},
      true,
      {
          {ControlKind::kEdit, kSampleEdit, "page", {10, 10, 40, 14}, kVisible},
          {ControlKind::kRadioButton, kSampleRadioA, "A", {10, 30, 30, 10}, kVisible},
          {ControlKind::kRadioButton, kSampleRadioB, "B", {50, 30, 30, 10}, kVisible},
      }};
}

// One message as a procedure received it; what lParam pointed to is copied out.
struct Received {
  HWND dialog;
  uint32_t message;
  uintptr_t wParam;
  intptr_t lParam;
  uint32_t thread;
  int32_t notifyCode;     // kWmNotify
  tv::DrawItem drawItem;  // kWmDrawItem
};

// Keeps what procedures received, from any thread.
class MessageLog {
 public:
  void Add(HWND dialog, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    Received entry{dialog, message, wParam, lParam, tv::CurrentThreadId(), 0, {}};
    if (message == tv::kWmNotify)
      entry.notifyCode = reinterpret_cast<tv::NotifyHeader*>(lParam)->code;
    if (message == tv::kWmDrawItem) entry.drawItem = *reinterpret_cast<tv::DrawItem*>(lParam);
    std::lock_guard lock(mutex_);
    entries_.push_back(entry);
  }
  std::vector<Received> Entries() const {
    std::lock_guard lock(mutex_);
    return entries_;
  }
  // The entries with this message number.
  std::vector<Received> Of(uint32_t message) const {
    std::vector<Received> found;
    for (const Received& entry : Entries()) {
      if (entry.message == message) found.push_back(entry);
    }
    return found;
  }
  void Clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<Received> entries_;
};

// Message a dialog procedure of the harness answers by running the std::function<void()> its
// lParam points to.
constexpr uint32_t kRunTask = tv::kWmApp + 77;

// The procedure's part a test adds: runs before the logging; true when it handled the message.
using ProcHook =
    std::function<bool(HWND dialog, uint32_t message, uintptr_t wParam, intptr_t lParam)>;

// A procedure that runs posted tasks, logs every other message and leaves it to hook.
inline tv::DialogProc LoggingProc(MessageLog* log, ProcHook hook) {
  return [log, hook = std::move(hook)](HWND dialog, uint32_t message, uintptr_t wParam,
                                       intptr_t lParam) {
    if (message == kRunTask) {
      (*reinterpret_cast<std::function<void()>*>(lParam))();
      return true;
    }
    log->Add(dialog, message, wParam, lParam);
    return hook ? hook(dialog, message, wParam, lParam) : false;
  };
}

// Runs a dialog modally on a thread of its own, as an application's thread would, while the
// test drives it through the automation interface (which must exist before Start).
class DialogRun {
 public:
  DialogRun() = default;
  DialogRun(const DialogRun&) = delete;
  DialogRun& operator=(const DialogRun&) = delete;
  ~DialogRun() {
    if (!thread_.joinable()) return;
    tv::EndDialog(dialog_, tv::kIdCancel);  // when the test left it open
    thread_.join();
  }

  // Starts the dialog and waits until it has opened; its handle, null when it did not open.
  HWND Start(tv::DialogAutomation& automation, tv::DialogTemplate dialog, ProcHook hook = nullptr,
             uint32_t owner = kSampleOwner) {
    std::promise<uint32_t> threadId;
    std::future<uint32_t> started = threadId.get_future();
    thread_ = std::thread([this, dialog = std::move(dialog), hook = std::move(hook), owner,
                           threadId = std::move(threadId)]() mutable {
      threadId.set_value(tv::CurrentThreadId());
      result_.set_value(
          tv::DialogBox(dialog, nullptr, LoggingProc(&log_, std::move(hook)), 0, owner));
    });
    thread = started.get();
    dialog_ = automation.WaitForDialog(owner, kNoHangMs);
    return dialog_;
  }

  // DialogBox's result, once it has returned.
  intptr_t Result() {
    const intptr_t result = resultReady_.get();
    thread_.join();
    return result;
  }

  // Runs task on the dialog's thread inside its loop, and returns once it has run.
  void OnDialogThread(std::function<void()> task) {
    std::promise<void> done;
    std::function<void()> run = [&] {
      task();
      done.set_value();
    };
    tv::PostMessage(dialog_, kRunTask, 0, reinterpret_cast<intptr_t>(&run));
    done.get_future().wait();
  }

  HWND dialog() const { return dialog_; }
  MessageLog& log() { return log_; }
  uint32_t thread = 0;  // the dialog's thread

 private:
  MessageLog log_;
  std::promise<intptr_t> result_;
  std::future<intptr_t> resultReady_ = result_.get_future();
  std::thread thread_;
  HWND dialog_ = nullptr;
};

}  // namespace tavro::test
