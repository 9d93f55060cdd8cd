/*
 * Fills and refreshes the controls of a slider row, and finds the row that a control id belongs
 * to. SetUpSliderRow also sets ranges and enabling; ShowSliderValue changes just the value.
 */
#include "dialogs/slider_row.h"

namespace dialogs {

void SetUpSliderRow(HWND page, const SliderRow& row, int32_t value, bool enabled) {
  const HWND trackbar = tv::GetDlgItem(page, row.trackbar);
  const HWND upDown = tv::GetDlgItem(page, row.upDown);
  const HWND edit = tv::GetDlgItem(page, row.edit);
  // The range goes before the position, because a trackbar limits a position to its current range.
  tv::TrackbarSetRange(trackbar, row.minimum, row.maximum);
  tv::TrackbarSetPos(trackbar, value);
  tv::TrackbarSetTickFrequency(trackbar, row.tickFrequency);
  tv::UpDownSetRange(upDown, row.minimum, row.maximum);
  // The cast keeps the low 16 bits: 40000 would become -25536.
  tv::UpDownSetPos(upDown, static_cast<int16_t>(value));
  tv::UpDownSetBuddy(upDown, edit);
  tv::SetDlgItemInt(page, row.edit, value, true);
  for (const HWND control : {trackbar, upDown, edit}) tv::EnableWindow(control, enabled);
}

void ShowSliderValue(HWND page, const SliderRow& row, int32_t value) {
  tv::TrackbarSetPos(tv::GetDlgItem(page, row.trackbar), value);
  tv::SetDlgItemInt(page, row.edit, value, true);
}

// The first match wins, and the result points into the caller's array.
const SliderRow* RowOfTrackbar(const SliderRow* rows, int count, int trackbarId) {
  for (int i = 0; i < count; ++i) {
    if (rows[i].trackbar == trackbarId) return &rows[i];
  }
  return nullptr;
}

const SliderRow* RowOfEdit(const SliderRow* rows, int count, int editId) {
  for (int i = 0; i < count; ++i) {
    if (rows[i].edit == editId) return &rows[i];
  }
  return nullptr;
}

}  // namespace dialogs
