#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <thread>

#include "platform/dialog/dialog_automation.h"
#include "support/wait_until.h"

namespace tavro::test {

// A modal dialog that open() runs on a thread of its own (open blocks while the dialog is up),
// found by its owner and seen through the automation interface. When the test has not ended it,
// it is cancelled (button 2) and the thread joined at the end.
class DialogSession {
 public:
  DialogSession(uint32_t owner, std::function<int()> open)
      : thread_([this, open = std::move(open)] { result_ = open(); }) {
    host_ = automation_.WaitForDialog(owner, 20000);
    tv::DialogState state{};
    if (host_ != nullptr && automation_.ReadDialog(host_, &state) && !state.pages.empty()) {
      page_ = state.pages.front();
    }
    EXPECT_NE(page_, nullptr) << "the dialog did not open with a page";
  }
  ~DialogSession() { End(2); }
  DialogSession(const DialogSession&) = delete;
  DialogSession& operator=(const DialogSession&) = delete;

  // Presses the host's button (when the dialog is still open) and waits for open() to return;
  // what it returned.
  int End(int button) {
    if (thread_.joinable()) {
      if (host_ != nullptr) {
        EXPECT_TRUE(automation_.Click(host_, button)) << button;
      }
      thread_.join();
    }
    return result_;
  }
  // Ends the dialog with its close box instead; what open() returned.
  int CloseBox() {
    if (thread_.joinable()) {
      if (host_ != nullptr) {
        EXPECT_TRUE(automation_.Close(host_));
      }
      thread_.join();
    }
    return result_;
  }
  // Waits for open() to return once the test has ended the dialog some other way.
  int Join() {
    if (thread_.joinable()) thread_.join();
    return result_;
  }

  tv::DialogAutomation& Automation() { return automation_; }
  HWND Host() const { return host_; }
  // The first page of the host.
  HWND Page() const { return page_; }

  tv::ControlState Control(HWND dialog, int id) {
    tv::ControlState state{};
    EXPECT_TRUE(automation_.ReadControl(dialog, id, &state)) << id;
    return state;
  }
  // The page's control.
  tv::ControlState Control(int id) { return Control(page_, id); }
  std::string Text(int id) { return Control(id).text; }
  // Waits until the page's control id shows text (another thread posts to the page).
  bool WaitForText(int id, const std::string& text) {
    return WaitUntil([&] { return Text(id) == text; });
  }

 private:
  // Made first: a dialog that opens while no automation exists is cancelled at once.
  tv::DialogAutomation automation_;
  int result_ = -1;
  std::thread thread_;
  HWND host_ = nullptr;
  HWND page_ = nullptr;
};

}  // namespace tavro::test
