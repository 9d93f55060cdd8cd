/*
 * Carries out what a user can do to a dialog: clicking, typing, dragging, stepping, picking, and
 * the keys and close box. An act looks up its target under the registry lock, makes its change to
 * the record, if it has one, and copies the handles and id it needs. Messages go out only after
 * the lock is released, so a procedure finds the new state in place and can take the lock itself.
 * Record pointers are not used past that point, since a procedure may change the registry.
 */
#include "platform/dialog/user_acts.h"

#include <algorithm>
#include <initializer_list>
#include <mutex>

#include "platform/dialog/dialog.h"
#include "platform/dialog/dialog_delivery.h"
#include "platform/dialog/dialog_registry.h"
#include "platform/dialog/item_numbers.h"
#include "platform/dialog/tab_drawing.h"

namespace tv {
namespace {

// The control id of dialog when a user could act on it: one of kinds, enabled and shown.
ControlRecord* ActTarget(DialogRegistry& registry, HWND dialog, int id,
                         std::initializer_list<ControlKind> kinds) {
  // The caller holds the registry lock for as long as it uses the returned pointer, which points
  // to a record and not to a copy.
  ControlRecord* item = registry.FindItem(dialog, id);
  if (!item || !item->enabled || std::find(kinds.begin(), kinds.end(), item->kind) == kinds.end()) {
    return nullptr;
  }
  return IsWindowVisible(item->window) ? item : nullptr;
}

ControlNotice NoticeOf(const ControlRecord& control) {
  return ControlNotice{control.holder, control.window, control.id};
}

// Empty text passes, so a number field can be cleared; a minus sign does not.
bool OnlyDigits(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Scroll messages carry a position in 16 bits of wParam.
uint16_t PositionWord(int32_t position) { return static_cast<uint16_t>(position); }

// The top-level dialog that window belongs to; null when none.
HWND ModalWindowOf(DialogRegistry& registry, HWND window) {
  // A top-level dialog's record names itself as modal, so a page and the dialog itself lead to the
  // same window.
  const DialogRecord* holder = registry.HolderOf(window);
  return holder ? holder->modal : nullptr;
}

// Selects entry index of a list or tab control a user could act on; false when there is none.
bool SelectEntry(HWND dialog, int id, ControlKind kind, int index, ControlNotice* notice) {
  DialogRegistry& registry = Dialogs();
  std::lock_guard lock(registry.mutex);
  ControlRecord* control = ActTarget(registry, dialog, id, {kind});
  // With three entries, 0 to 2 are accepted. -1 is refused, so this cannot clear a selection.
  if (!control || index < 0 || index >= static_cast<int>(control->items.size())) return false;
  control->selection = index;
  *notice = NoticeOf(*control);
  return true;
}

// Checks an automatic radio button and unchecks the other radio buttons of its group.
void UncheckGroupOf(DialogRegistry& registry, ControlRecord& button) {
  // The list is in template order, which is what makes a group a run of neighbours. The button
  // must be in it, as the walk below starts from its place.
  const std::vector<HWND>& controls = registry.FindDialog(button.holder)->controls;
  const auto clicked = std::find(controls.begin(), controls.end(), button.window);
  const auto startsGroup = [&](HWND window) {
    return (registry.FindControl(window)->style & kWsGroup) != 0;
  };
  // From the nearest group start at or before the button to the next one after it.
  auto first = clicked;
  while (first != controls.begin() && !startsGroup(*first)) --first;
  // The search starts after the button, or one that starts its own group would end it at once.
  // With A, B, C, D where A and C start groups, clicking B covers A and B, and clicking C covers C
  // and D.
  const auto last = std::find_if(clicked + 1, controls.end(), startsGroup);
  for (auto it = first; it != last; ++it) {
    ControlRecord* control = registry.FindControl(*it);
    // Other kinds within the group keep their state. The comparison is by address, so button must
    // be the registry's own record.
    if (control->kind == ControlKind::kRadioButton) control->checked = control == &button;
  }
}

}  // namespace

bool ClickButton(HWND dialog, int id) {
  ControlNotice notice{};
  {
    DialogRegistry& registry = Dialogs();
    std::lock_guard lock(registry.mutex);
    ControlRecord* button =
        ActTarget(registry, dialog, id,
                  {ControlKind::kPushButton, ControlKind::kCheckBox, ControlKind::kRadioButton});
    if (!button) return false;
    // A check box flips, a radio button ends up checked however often it is clicked, and a push
    // button has no state to change.
    if (button->kind == ControlKind::kCheckBox) button->checked = !button->checked;
    if (button->kind == ControlKind::kRadioButton) UncheckGroupOf(registry, *button);
    notice = NoticeOf(*button);
  }
  SendCommand(notice, kBnClicked);
  return true;
}

bool TypeIntoEdit(HWND dialog, int id, const std::string& text) {
  ControlNotice notice{};
  {
    DialogRegistry& registry = Dialogs();
    std::lock_guard lock(registry.mutex);
    ControlRecord* edit = ActTarget(registry, dialog, id, {ControlKind::kEdit});
    if (!edit || (edit->style & kEsReadOnly)) return false;
    // The text is taken whole or not at all: "12a" changes nothing. When accepted it replaces the
    // old content and is not inserted into it.
    if ((edit->style & kEsNumber) && !OnlyDigits(text)) return false;
    edit->text = text;
    notice = NoticeOf(*edit);
  }
  SendCommand(notice, kEnChange);
  return true;
}

bool DragTrackbar(HWND dialog, int id, int32_t position) {
  ControlNotice notice{};
  int32_t reached = 0;
  {
    DialogRegistry& registry = Dialogs();
    std::lock_guard lock(registry.mutex);
    ControlRecord* trackbar = ActTarget(registry, dialog, id, {ControlKind::kTrackbar});
    if (!trackbar) return false;
    // A drag past the end stops there: in a range of 0 to 100, position 150 is stored and reported
    // as 100.
    trackbar->position = ClampToRange(position, trackbar->minimum, trackbar->maximum);
    reached = trackbar->position;
    notice = NoticeOf(*trackbar);
  }
  const auto control = reinterpret_cast<intptr_t>(notice.control);
  // The record keeps the full position, but the message has only its low 16 bits: 70000 arrives as
  // 4464 and -5 as 65531.
  SendToProcedure(notice.holder, kWmHScroll, MakeWParam(kTbThumbTrack, PositionWord(reached)),
                  control);
  SendToProcedure(notice.holder, kWmHScroll, MakeWParam(kTbEndTrack, 0), control);
  return true;
}

bool StepUpDownArrows(HWND dialog, int id, int steps) {
  ControlNotice notice{};
  ControlNotice buddyNotice{};
  bool wroteBuddy = false;
  int32_t reached = 0;
  {
    DialogRegistry& registry = Dialogs();
    std::lock_guard lock(registry.mutex);
    ControlRecord* upDown = ActTarget(registry, dialog, id, {ControlKind::kUpDown});
    if (!upDown) return false;
    // The buddy is looked up directly and not through ActTarget, so a disabled or hidden one is
    // still read and written.
    ControlRecord* buddy = upDown->buddy ? registry.FindControl(upDown->buddy) : nullptr;
    // The user may have typed into the buddy since the last step: start from what it shows.
    int32_t current = upDown->position;
    int32_t shown = 0;
    // Text that does not parse as a number leaves the stored position as the start.
    if (buddy && ParseItemInt(buddy->text, true, &shown)) {
      current = ClampToRange(shown, upDown->minimum, upDown->maximum);
    }
    // A positive step moves towards maximum, even when that is the smaller number: with minimum
    // 100 and maximum 0, three steps from 50 reach 47.
    const int64_t direction = upDown->maximum < upDown->minimum ? -1 : 1;
    // The sum is formed in 64 bits, so a large step count cannot overflow it before it is clamped.
    upDown->position =
        ClampToRange(current + int64_t{steps} * direction, upDown->minimum, upDown->maximum);
    reached = upDown->position;
    notice = NoticeOf(*upDown);
    if (buddy && (upDown->style & kUdsSetBuddyInt)) {
      buddy->text = FormatItemInt(reached, true);
      buddyNotice = NoticeOf(*buddy);
      wroteBuddy = true;
    }
  }
  // The buddy's change is announced before the scroll message. The scroll message goes out even
  // when the position was already at its limit and did not move.
  if (wroteBuddy) SendCommand(buddyNotice, kEnChange);
  SendToProcedure(notice.holder, kWmVScroll, MakeWParam(kSbThumbPosition, PositionWord(reached)),
                  reinterpret_cast<intptr_t>(notice.control));
  return true;
}

bool PickComboEntry(HWND dialog, int id, int index) {
  ControlNotice notice{};
  if (!SelectEntry(dialog, id, ControlKind::kComboBox, index, &notice)) return false;
  // Sent also when the entry picked was already the selected one.
  SendCommand(notice, kCbnSelChange);
  return true;
}

bool PickTabItem(HWND dialog, int id, int index) {
  ControlNotice notice{};
  if (!SelectEntry(dialog, id, ControlKind::kTab, index, &notice)) return false;
  NotifyHeader header{notice.control, static_cast<uintptr_t>(notice.id), kTcnSelChange};
  SendToProcedure(notice.holder, kWmNotify, static_cast<uintptr_t>(notice.id),
                  reinterpret_cast<intptr_t>(&header));
  // Drawn after the notification, so the tabs show what its handler changed. DrawTabs reads the
  // record afresh and returns if the control is gone.
  DrawTabs(notice.control);
  return true;
}

bool PressEnterKey(HWND dialog) {
  ControlNotice notice{};
  {
    DialogRegistry& registry = Dialogs();
    std::lock_guard lock(registry.mutex);
    const HWND modal = ModalWindowOf(registry, dialog);
    if (!modal) return false;
    const ControlRecord* button = nullptr;
    // Only the top-level dialog's own controls are searched, not those of its pages.
    for (const HWND control : registry.FindDialog(modal)->controls) {
      const ControlRecord* record = registry.FindControl(control);
      if (record->kind == ControlKind::kPushButton && (record->style & kBsDefPushButton)) {
        // The first default button decides: if it is disabled or hidden, Enter does nothing and no
        // later button is tried.
        button = ActTarget(registry, modal, record->id, {ControlKind::kPushButton});
        break;
      }
    }
    if (!button) return false;
    notice = NoticeOf(*button);
  }
  SendCommand(notice, kBnClicked);
  return true;
}

bool PressEscapeKey(HWND dialog) {
  ControlNotice notice{};
  {
    DialogRegistry& registry = Dialogs();
    std::lock_guard lock(registry.mutex);
    const HWND modal = ModalWindowOf(registry, dialog);
    if (!modal) return false;
    // Unlike Enter, Escape needs no usable button: the command is sent even when the cancel button
    // is disabled, hidden or absent, in the last case with a null control.
    const ControlRecord* cancel = registry.FindItem(modal, kIdCancel);
    notice = ControlNotice{modal, cancel ? cancel->window : nullptr, kIdCancel};
  }
  SendCommand(notice, kBnClicked);
  return true;
}

bool PressCloseBox(HWND dialog) {
  HWND modal = nullptr;
  {
    DialogRegistry& registry = Dialogs();
    std::lock_guard lock(registry.mutex);
    modal = ModalWindowOf(registry, dialog);
  }
  if (!modal) return false;
  SendToProcedure(modal, kWmClose, 0, 0);
  // True means that the message was sent, not that the dialog has closed.
  return true;
}

}  // namespace tv
