#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/dialog/dialog_automation.h"

namespace tavro::test {

// A modal dialog run on a thread of its own, as an application's thread runs it (the call
// returns when the dialog ends), found through the automation interface by its owner. A dialog
// still open at the end is closed with its close box.
class DialogOnThread {
 public:
  DialogOnThread(tv::DialogAutomation& automation, uint32_t owner, std::function<intptr_t()> run)
      : automation_(automation), thread_([this, run = std::move(run)] { result_ = run(); }) {
    host = automation.WaitForDialog(owner, 20000);
    EXPECT_NE(host, nullptr) << "the dialog did not open";
    tv::DialogState state{};
    if (host != nullptr && automation.ReadDialog(host, &state)) pages = state.pages;
  }
  ~DialogOnThread() {
    if (!thread_.joinable()) return;
    automation_.Close(host);
    thread_.join();
  }
  DialogOnThread(const DialogOnThread&) = delete;
  DialogOnThread& operator=(const DialogOnThread&) = delete;

  // Waits for the dialog to end; what the call that ran it returned.
  intptr_t Ended() {
    if (thread_.joinable()) thread_.join();
    return result_;
  }
  // Ends the dialog with its button id; what the call that ran it returned.
  intptr_t EndWith(int id) {
    EXPECT_TRUE(automation_.Click(host, id)) << "no button " << id;
    return Ended();
  }
  // The page made index-th; null when there is none.
  HWND Page(std::size_t index) const { return index < pages.size() ? pages[index] : nullptr; }

  tv::ControlState Control(HWND window, int id) {
    tv::ControlState state{};
    EXPECT_TRUE(automation_.ReadControl(window, id, &state)) << "no control " << id;
    return state;
  }
  std::string Text(HWND window, int id) { return Control(window, id).text; }
  bool Checked(HWND window, int id) { return Control(window, id).checked; }
  bool Visible(HWND dialog) {
    tv::DialogState state{};
    EXPECT_TRUE(automation_.ReadDialog(dialog, &state));
    return state.visible;
  }

  HWND host = nullptr;
  std::vector<HWND> pages;  // in the order the dialog made them

 private:
  tv::DialogAutomation& automation_;
  intptr_t result_ = -1;
  std::thread thread_;
};

}  // namespace tavro::test
