#pragma once
#include <cstdint>

#include "dialogs/filter_dialog.h"

namespace dialogs {

// The image filter dialog's host window and the message its refreshes post there.
struct FilterDialogTestPeer {
  static constexpr uint32_t kRefreshMessage = FilterDialog::kWmRefresh;

  // Makes window stand in for the open host, so that refreshes are posted to it.
  static void SetHost(FilterDialog& dialog, HWND window) { dialog.m_hWnd.store(window); }
  static HWND Host(const FilterDialog& dialog) { return dialog.m_hWnd.load(); }
};

}  // namespace dialogs
