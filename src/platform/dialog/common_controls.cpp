// Trackbar, up-down, drop-down list and tab control calls. None of them notifies the dialog;
// tab changes draw the tabs again.
#include <mutex>

#include "platform/dialog/dialog.h"
#include "platform/dialog/dialog_registry.h"
#include "platform/dialog/tab_drawing.h"

namespace tv {
namespace {

// The index an entry inserted at index goes to (-1: the end); -1 when it lies outside.
int InsertionIndex(int index, int count) {
  // With three entries, -1 and 3 both give 3, while 4 and -2 give -1: count itself is a valid
  // place to insert.
  if (index == -1) return count;
  return index >= 0 && index <= count ? index : -1;
}

// Inserts text as entry index of a list or tab control, keeping the same entry selected; the
// index it went to, or -1.
int InsertEntry(ControlRecord& record, int index, const std::string& text) {
  const int at = InsertionIndex(index, static_cast<int>(record.items.size()));
  if (at < 0) return -1;
  record.items.insert(record.items.begin() + at, text);
  // The selected entry moved if it stood at or behind the new one: with entry 1 selected,
  // inserting at 1 makes it 2, inserting at 2 leaves it 1. No selection (-1) stays -1.
  if (record.selection >= at) ++record.selection;
  return at;
}

// Range and position of a trackbar or up-down: the position follows the range.
bool SetRangeOf(HWND control, ControlKind kind, int32_t minimum, int32_t maximum) {
  return ChangeControl(control, kind, [&](ControlRecord& record) {
    record.minimum = minimum;
    record.maximum = maximum;
    // A position outside the new range moves to its nearer end: 80 becomes 50 when the range
    // shrinks to 0..50.
    record.position = ClampToRange(record.position, minimum, maximum);
    return true;
  });
}

bool SetPositionOf(HWND control, ControlKind kind, int32_t position) {
  return ChangeControl(control, kind, [&](ControlRecord& record) {
    record.position = ClampToRange(position, record.minimum, record.maximum);
    return true;
  });
}

int32_t PositionOf(HWND control, ControlKind kind) {
  return ReadControlOf(control, kind, int32_t{0},
                       [](const ControlRecord& record) { return record.position; });
}

}  // namespace

bool TrackbarSetRange(HWND trackbar, int32_t minimum, int32_t maximum) {
  // The order of the bounds is checked here and not in SetRangeOf, because an up-down shares that
  // helper and may count down.
  return minimum <= maximum && SetRangeOf(trackbar, ControlKind::kTrackbar, minimum, maximum);
}

bool TrackbarSetPos(HWND trackbar, int32_t position) {
  return SetPositionOf(trackbar, ControlKind::kTrackbar, position);
}

int32_t TrackbarGetPos(HWND trackbar) { return PositionOf(trackbar, ControlKind::kTrackbar); }

bool TrackbarSetTickFrequency(HWND trackbar, int32_t frequency) {
  return ChangeControl(trackbar, ControlKind::kTrackbar, [&](ControlRecord& record) {
    record.tickFrequency = frequency;
    return true;
  });
}

// Two records have to be compared under one lock, so this takes the registry mutex itself and
// checks kind and thread by hand.
bool UpDownSetBuddy(HWND upDown, HWND buddy) {
  DialogRegistry& registry = Dialogs();
  std::lock_guard lock(registry.mutex);
  ControlRecord* record = registry.FindControl(upDown);
  if (!record || record->kind != ControlKind::kUpDown || !registry.OnDialogThread(upDown)) {
    return false;
  }
  const ControlRecord* edit = registry.FindControl(buddy);
  // A null buddy skips these checks and detaches the edit. Any other must have the same holder, so
  // an up-down on a page cannot take an edit of the surrounding dialog.
  if (buddy && (!edit || edit->kind != ControlKind::kEdit || edit->holder != record->holder)) {
    return false;
  }
  record->buddy = buddy;
  return true;
}

bool UpDownSetRange(HWND upDown, int32_t minimum, int32_t maximum) {
  return SetRangeOf(upDown, ControlKind::kUpDown, minimum, maximum);
}

bool UpDownSetPos(HWND upDown, int32_t position) {
  return SetPositionOf(upDown, ControlKind::kUpDown, position);
}

int32_t UpDownGetPos(HWND upDown) { return PositionOf(upDown, ControlKind::kUpDown); }

int ComboInsertString(HWND combo, int index, const std::string& text) {
  int at = -1;
  ChangeControl(combo, ControlKind::kComboBox, [&](ControlRecord& record) {
    at = InsertEntry(record, index, text);
    return true;
  });
  return at;
}

bool ComboDeleteString(HWND combo, int index) {
  return ChangeControl(combo, ControlKind::kComboBox, [&](ControlRecord& record) {
    if (index < 0 || index >= static_cast<int>(record.items.size())) return false;
    record.items.erase(record.items.begin() + index);
    // Entries behind the deleted one move down: with entry 2 selected, deleting 0 makes it 1,
    // deleting 2 clears it and deleting 3 changes nothing.
    if (record.selection == index) {
      record.selection = -1;
    } else if (record.selection > index) {
      --record.selection;
    }
    return true;
  });
}

bool ComboSetCurSel(HWND combo, int index) {
  return ChangeControl(combo, ControlKind::kComboBox, [&](ControlRecord& record) {
    const bool valid = index >= 0 && index < static_cast<int>(record.items.size());
    // An index of no entry clears the selection although the call then returns false, so false
    // does not mean unchanged here.
    record.selection = valid ? index : -1;
    return valid || index == -1;
  });
}

int ComboGetCurSel(HWND combo) {
  return ReadControlOf(combo, ControlKind::kComboBox, -1,
                       [](const ControlRecord& record) { return record.selection; });
}

int ComboGetCount(HWND combo) {
  return ReadControlOf(combo, ControlKind::kComboBox, 0, [](const ControlRecord& record) {
    return static_cast<int>(record.items.size());
  });
}

int TabInsertItem(HWND tab, int index, const std::string& text) {
  int at = -1;
  ChangeControl(tab, ControlKind::kTab, [&](ControlRecord& record) {
    at = InsertEntry(record, index, text);
    // The first tab is selected as it comes.
    if (at >= 0 && record.items.size() == 1) record.selection = 0;
    return true;
  });
  if (at >= 0) DrawTabs(tab);
  return at;
}

bool TabSetCurSel(HWND tab, int index) {
  const bool changed = ChangeControl(tab, ControlKind::kTab, [&](ControlRecord& record) {
    // Unlike ComboSetCurSel, a bad index, -1 included, leaves the selection as it was.
    if (index < 0 || index >= static_cast<int>(record.items.size())) return false;
    record.selection = index;
    return true;
  });
  // Drawing sends kWmDrawItem to the dialog's procedure, so it starts only once the change is
  // complete and the new selection can be seen.
  if (changed) DrawTabs(tab);
  return changed;
}

int TabGetCurSel(HWND tab) {
  return ReadControlOf(tab, ControlKind::kTab, -1,
                       [](const ControlRecord& record) { return record.selection; });
}

std::string TabGetItemText(HWND tab, int index) {
  return ReadControlOf(tab, ControlKind::kTab, std::string(), [&](const ControlRecord& record) {
    // The bounds are tested on the same record the text is copied from, and the caller gets a
    // string of its own.
    return index >= 0 && index < static_cast<int>(record.items.size()) ? record.items[index]
                                                                       : std::string();
  });
}

}  // namespace tv
