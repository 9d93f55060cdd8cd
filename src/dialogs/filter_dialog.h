#pragma once
#include <atomic>
#include <cstdint>

#include "dialogs/filter_dialog_port.h"
#include "dialogs/gray_filter_page.h"
#include "dialogs/image_filter_page.h"
#include "dialogs/property_tab.h"
#include "platform/dialog/dialog.h"

namespace dialogs {

// The image filter dialog: a host with the "Image Filter" page and, when the grey tab's flag is
// set, the "Gray Filter" page, over the camera's filter block. The pages change the block as the
// user goes; OK reads their edits back into it once more. Putting the block back after anything
// but OK is the opener's, which copied it.
class FilterDialog {
 public:
  FilterDialog(FilterBlockPort& filter, const FilterEnableFlags& flags);
  FilterDialog(const FilterDialog&) = delete;
  FilterDialog& operator=(const FilterDialog&) = delete;

  // Runs the dialog modally over parent, in the system's language; owner names it for the
  // automation interface. 1 after OK, 2 after Cancel or the close box, and 2 at once when it
  // cannot be shown. On the calling thread, which becomes the dialog's.
  intptr_t Run(HWND parent, uint32_t owner);

  // The controls follow the block again. For the camera's measurements on the acquisition
  // thread: it posts a message to the dialog, whose own thread then does the work, and returns at
  // once; before and after the dialog is open it does nothing.
  void Refresh();

 private:
  friend struct FilterDialogTestPeer;

  // What Refresh posts to the host.
  static constexpr uint32_t kWmRefresh = tv::kWmApp + 1;

  bool Procedure(HWND host, uint32_t message, uintptr_t wParam, intptr_t lParam);
  void Initialise(HWND host);
  void Command(int id);
  void SelectTab();
  void SetDefaults();
  void RefreshPages();

  FilterBlockPort& m_filter;
  const FilterEnableFlags m_flags;
  const ButtonFaceBrush m_brush;
  ImageFilterPage m_imagePage;
  GrayFilterPage m_grayPage;
  // Picked when the dialog opens; the dialog's thread only.
  bool m_bJapanese = false;
  bool m_bGrayPage = false;
  // The open host's window, null before and after. Set and cleared on the dialog's thread and
  // read by Refresh on the acquisition thread, hence atomic; a post to a host that has just
  // closed fails harmlessly.
  std::atomic<HWND> m_hWnd{nullptr};
};

}  // namespace dialogs
