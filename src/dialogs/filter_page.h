#pragma once
#include <cstdint>
#include <functional>
#include <span>

#include "dialogs/filter_dialog_port.h"
#include "dialogs/filter_page_controls.h"
#include "platform/dialog/dialog.h"

namespace dialogs {

// What the image filter dialog's two pages have in common: a window inside the host's tab
// control, rows of the filter block whose every change goes into the block at once, and the Bayer
// Mode buttons. A page adds its own set-up, buttons and read-back.
//
// Threads: the dialog's thread only.
class FilterPage {
 public:
  FilterPage(const FilterPage&) = delete;
  FilterPage& operator=(const FilterPage&) = delete;

  // Makes the page from its template in host's tab control, shown or hidden; false when it
  // cannot be made.
  bool Create(HWND host, const tv::DialogTemplate& page, bool shown);
  void Show(bool shown);
  // The rows and the mode buttons follow the block again.
  void Refresh();
  void ShowBayerMode(int32_t mode);

 protected:
  // bayerModeChosen is told of a Bayer mode the user chose on this page, so that another page
  // showing the mode can follow.
  FilterPage(FilterBlockPort& filter, std::span<const FilterRow> rows,
             std::function<void(int32_t)> bayerModeChosen);
  ~FilterPage() = default;

  // Sets up the rows and the page's own controls for block while the page ignores its edits'
  // changes.
  virtual void SetUpControls(const FILTERBLOCK& block) = 0;
  // Checks the buttons of the modes the page chooses (the Bayer mode, and what else it has) for
  // block.
  virtual void ShowModes(const FILTERBLOCK& block) = 0;
  // A button of the page other than the Bayer Mode buttons was clicked.
  virtual void Clicked(int id) = 0;

  HWND Window() const { return m_hWnd; }
  const FilterRows& Rows() const { return m_rows; }
  FilterBlockPort& Filter() { return m_filter; }

 private:
  bool Procedure(HWND page, uint32_t message, uintptr_t wParam, intptr_t lParam);
  void Command(int id, uint16_t code);

  FilterBlockPort& m_filter;
  const FilterRows m_rows;
  const std::function<void(int32_t)> m_bayerModeChosen;
  HWND m_hWnd = nullptr;
  // false while the page sets its own edits, whose change notifications it then ignores.
  bool m_bReady = false;
};

}  // namespace dialogs
