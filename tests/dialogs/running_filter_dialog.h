#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

#include "dialogs/fake_filter_block.h"
#include "dialogs/filter_dialog.h"
#include "dialogs/property_tab.h"
#include "platform/dialog/dialog_automation.h"
#include "platform/scoped_env.h"
#include "support/dialog_on_thread.h"

namespace tavro::test {

// The system's language as the dialogs see it: Japanese or not.
class SystemLanguage {
 public:
  explicit SystemLanguage(bool japanese) : lang_("LANG", japanese ? "ja_JP.UTF-8" : "C") {}

 private:
  ScopedEnv all_{"LC_ALL", std::nullopt};
  ScopedEnv messages_{"LC_MESSAGES", std::nullopt};
  ScopedEnv lang_;
};

// What a running filter dialog is made of before it runs.
struct FilterDialogParts {
  FilterDialogParts(FakeFilterBlock& block, const dialogs::FilterEnableFlags& flags)
      : dialog(block, flags) {}

  tv::DialogAutomation automation;
  dialogs::FilterDialog dialog;
};

// An image filter dialog over a fake block with the enable flags of a colour mode, run modally
// on a thread of its own and driven through the automation interface.
class RunningFilterDialog : public FilterDialogParts, public DialogOnThread {
 public:
  static constexpr uint32_t kOwner = 77;

  RunningFilterDialog(FakeFilterBlock& block, int32_t colorMode)
      : RunningFilterDialog(block, dialogs::FilterEnableFlags::ForColorMode(colorMode)) {}
  RunningFilterDialog(FakeFilterBlock& block, const dialogs::FilterEnableFlags& flags)
      : FilterDialogParts(block, flags),
        DialogOnThread(automation, kOwner, [this] { return dialog.Run(nullptr, kOwner); }),
        imagePage(Page(0)),
        grayPage(Page(1)) {}

  // Picks the host's tab of that index.
  bool ShowTab(int index) { return automation.PickTab(host, dialogs::kTabControl, index); }

  const HWND imagePage;
  const HWND grayPage;  // null without the grey tab
};

}  // namespace tavro::test
