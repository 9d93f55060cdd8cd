#pragma once
#include <cstdint>

#include "platform/dialog/dialog.h"

namespace dialogs {

// A row of a property page: a trackbar, an edit that shows the same value and an up-down bound
// to the edit.
struct SliderRow {
  int trackbar;
  int edit;
  int upDown;
  int32_t minimum;
  int32_t maximum;
  int32_t tickFrequency;
};

// Sets up a row for value: the trackbar's range (maximum, then minimum), position and tick
// frequency; the up-down's range, its position (value as a 16-bit number) and its buddy; the
// edit's text as a signed number (which the page sees as an edit change); all three enabled or
// disabled.
void SetUpSliderRow(HWND page, const SliderRow& row, int32_t value, bool enabled);

// Shows value in the row again: trackbar position, then the edit's text.
void ShowSliderValue(HWND page, const SliderRow& row, int32_t value);

// The row whose trackbar or edit has this control id; null when none has.
const SliderRow* RowOfTrackbar(const SliderRow* rows, int count, int trackbarId);
const SliderRow* RowOfEdit(const SliderRow* rows, int count, int editId);

}  // namespace dialogs
