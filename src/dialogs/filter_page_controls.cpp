/*
 * Links a slider row's controls to one value of the filter block, and a group of buttons to a mode
 * number. A control id is looked up in the row table, and the row's member pointer then selects
 * the value, so the same functions serve both pages. User changes go through the port, while
 * set-up, display and read-back work on a block the caller supplies.
 */
#include "dialogs/filter_page_controls.h"

#include <algorithm>

namespace dialogs {
namespace {

// The pointer leads into the table behind rows and is valid as long as that table; null when no
// row matches.
template <typename Matches>
const FilterRow* FindRow(std::span<const FilterRow> rows, Matches matches) {
  const auto found = std::find_if(rows.begin(), rows.end(), matches);
  return found == rows.end() ? nullptr : &*found;
}

int32_t EditValue(HWND page, int editId) {
  bool ok = false;
  // The last argument asks for a signed number, which rows such as Hue, from -360 to 360, need.
  return tv::GetDlgItemInt(page, editId, &ok, true);
}

}  // namespace

// enabled is indexed without a check, so it must have at least one entry per row.
void FilterRows::SetUp(HWND page, const FILTERBLOCK& block, std::span<const bool> enabled) const {
  for (std::size_t i = 0; i < m_rows.size(); ++i) {
    SetUpSliderRow(page, m_rows[i].controls, block.*m_rows[i].value, enabled[i]);
  }
}

bool FilterRows::TrackbarMoved(HWND page, HWND trackbar, FilterBlockPort& filter) const {
  const int id = tv::GetDlgCtrlID(trackbar);
  const FilterRow* row =
      FindRow(m_rows, [id](const FilterRow& r) { return r.controls.trackbar == id; });
  if (row == nullptr) return false;
  const int32_t position = tv::TrackbarGetPos(trackbar);
  tv::SetDlgItemInt(page, row->controls.edit, position, true);
  filter.Change([&](FILTERBLOCK& block) { block.*row->value = position; });
  return true;
}

bool FilterRows::EditChanged(HWND page, int editId, FilterBlockPort& filter) const {
  const FilterRow* row =
      FindRow(m_rows, [editId](const FilterRow& r) { return r.controls.edit == editId; });
  if (row == nullptr) return false;
  const int32_t value = EditValue(page, editId);
  filter.Change([&](FILTERBLOCK& block) { block.*row->value = value; });
  // Moving the trackbar from code sends no scroll message, so this does not come back as
  // TrackbarMoved.
  tv::TrackbarSetPos(tv::GetDlgItem(page, row->controls.trackbar), value);
  return true;
}

void FilterRows::Show(HWND page, const FILTERBLOCK& block) const {
  for (const FilterRow& row : m_rows) ShowSliderValue(page, row.controls, block.*row.value);
}

void FilterRows::ReadBack(HWND page, FILTERBLOCK& block) const {
  for (const FilterRow& row : m_rows) block.*row.value = EditValue(page, row.controls.edit);
}

void CheckModeButton(HWND page, std::span<const int> buttons, int32_t mode) {
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    tv::CheckDlgButton(page, buttons[i], static_cast<int32_t>(i) == mode);
  }
}

int32_t ModeOfButton(std::span<const int> buttons, int id) {
  const auto found = std::find(buttons.begin(), buttons.end(), id);
  // The distance from the start is the mode: in {1030, 1031, 1032, 1033}, id 1032 gives 2.
  return found == buttons.end() ? -1 : static_cast<int32_t>(found - buttons.begin());
}

int32_t CheckedMode(HWND page, std::span<const int> buttons) {
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    if (tv::IsDlgButtonChecked(page, buttons[i])) return static_cast<int32_t>(i);
  }
  return -1;
}

}  // namespace dialogs
