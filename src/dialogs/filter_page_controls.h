#pragma once
#include <cstdint>
#include <span>

#include "dialogs/filter_dialog_port.h"
#include "dialogs/filter_dialog_templates.h"
#include "platform/dialog/dialog.h"

// What the image filter dialog's two pages do alike: rows that show and set values of the filter
// block, and groups of buttons that choose a mode. Called on the dialog's thread.
namespace dialogs {

class FilterRows {
 public:
  explicit constexpr FilterRows(std::span<const FilterRow> rows) : m_rows(rows) {}

  // Sets up every row for its value in block, row i enabled when enabled[i].
  void SetUp(HWND page, const FILTERBLOCK& block, std::span<const bool> enabled) const;
  // A row's trackbar was moved: its position goes into the row's edit and into the block. false
  // when the trackbar is none of the rows'.
  bool TrackbarMoved(HWND page, HWND trackbar, FilterBlockPort& filter) const;
  // A row's edit changed: its signed value goes into the block, unchecked, and the trackbar
  // follows. false when the edit is none of the rows'.
  bool EditChanged(HWND page, int editId, FilterBlockPort& filter) const;
  // Shows the rows' values in block again.
  void Show(HWND page, const FILTERBLOCK& block) const;
  // The edits' signed values into block.
  void ReadBack(HWND page, FILTERBLOCK& block) const;

 private:
  std::span<const FilterRow> m_rows;
};

// A group of buttons of which button i stands for mode i.
// Checks the button of mode and unchecks the others; none is checked for a mode outside the group.
void CheckModeButton(HWND page, std::span<const int> buttons, int32_t mode);
// The mode of button id; -1 when it is not in the group.
int32_t ModeOfButton(std::span<const int> buttons, int id);
// The mode of the first checked button; -1 when none is checked.
int32_t CheckedMode(HWND page, std::span<const int> buttons);

}  // namespace dialogs
