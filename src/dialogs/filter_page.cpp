/*
 * Turns a page window's messages into changes of the filter block, and the block's values into
 * control states. Create leads to the init message, which reads the block once and has the derived
 * page set up its controls; after that, scrolls and edit changes go to the rows, and a click
 * becomes a Bayer mode or goes to the derived page.
 */
#include "dialogs/filter_page.h"

#include <utility>

#include "dialogs/property_tab.h"

namespace dialogs {

FilterPage::FilterPage(FilterBlockPort& filter, std::span<const FilterRow> rows,
                       std::function<void(int32_t)> bayerModeChosen)
    : m_filter(filter), m_rows(rows), m_bayerModeChosen(std::move(bayerModeChosen)) {}

bool FilterPage::Create(HWND host, const tv::DialogTemplate& page, bool shown) {
  auto procedure = [this](HWND window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    return Procedure(window, message, wParam, lParam);
  };
  return CreatePageInTab(host, page, procedure, shown) != nullptr;
}

void FilterPage::Show(bool shown) { tv::ShowWindow(m_hWnd, shown); }

// Showing a value the page already holds changes nothing in the block: the edits are set with
// their notifications ignored, so a refresh never writes back a value older than the block's.
void FilterPage::Refresh() {
  if (m_hWnd == nullptr) return;
  const FILTERBLOCK block = m_filter.Read();
  m_bReady = false;
  m_rows.Show(m_hWnd, block);
  m_bReady = true;
  ShowModes(block);
}

void FilterPage::ShowBayerMode(int32_t mode) {
  if (m_hWnd != nullptr) CheckModeButton(m_hWnd, kBayerModeButtons, mode);
}

bool FilterPage::Procedure(HWND page, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  switch (message) {
    case tv::kWmInitDialog: {
      // Stored before SetUpControls and ShowModes, which reach the window through Window() while
      // Create has yet to return.
      m_hWnd = page;
      const FILTERBLOCK block = m_filter.Read();
      m_bReady = false;
      SetUpControls(block);
      m_bReady = true;
      ShowModes(block);
      return true;
    }
    case tv::kWmHScroll:
      return m_rows.TrackbarMoved(page, reinterpret_cast<HWND>(lParam), m_filter);
    case tv::kWmCommand:
      Command(tv::LowWord(wParam), tv::HighWord(wParam));
      return true;
    default:
      return false;
  }
}

void FilterPage::Command(int id, uint16_t code) {
  if (code == tv::kEnChange) {
    // A trackbar move also arrives here, as it writes the row's edit; the same value then goes
    // into the block again.
    if (m_bReady) m_rows.EditChanged(m_hWnd, id, m_filter);
    return;
  }
  if (code != tv::kBnClicked) return;
  // Ids outside the Bayer group give -1 and go to Clicked, as the grey page's 1046 does.
  if (const int32_t mode = ModeOfButton(kBayerModeButtons, id); mode >= 0) {
    m_filter.Change([mode](FILTERBLOCK& block) { block.nBayerMode = mode; });
    m_bayerModeChosen(mode);
  } else {
    Clicked(id);
  }
}

}  // namespace dialogs
