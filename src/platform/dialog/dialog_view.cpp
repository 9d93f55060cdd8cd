/*
 * Takes a snapshot of an open modal dialog for a display and carries the user's acts back to the
 * dialog's thread. The snapshot is copied under the registry lock, so its reader needs no lock
 * afterwards. An act is queued as a closure that picks the matching function once the dialog's
 * thread runs it.
 */
#include "platform/dialog/dialog_view.h"

#include <mutex>

#include "platform/dialog/dialog_registry.h"
#include "platform/dialog/modal_loop.h"
#include "platform/dialog/user_acts.h"
#include "platform/text/text.h"

namespace tv {

// Its own place in its parent, moved by every page and control between them (children have no
// frame).
Rect PlaceInDialog(HWND control, HWND dialog) {
  Rect placed{};
  GetWindowRect(control, &placed);
  // Each step outward adds the parent's left and top: a control at (10, 5) on a page at (20, 30)
  // comes out at (30, 35). The walk stops before dialog itself, whose own position is no part of
  // its client area.
  for (HWND parent = GetParentWindow(control); parent && parent != dialog;
       parent = GetParentWindow(parent)) {
    Rect outer{};
    GetWindowRect(parent, &outer);
    placed = Rect{placed.left + outer.left, placed.top + outer.top, placed.right + outer.left,
                  placed.bottom + outer.top};
  }
  return placed;
}

namespace {

// Runs with the registry lock held; place and visibility come from the window calls, the rest from
// the record.
DialogControlView ViewOf(const ControlRecord& control, HWND dialog) {
  return DialogControlView{control.window,
                           control.holder,
                           control.kind,
                           control.id,
                           PlaceInDialog(control.window, dialog),
                           control.style,
                           control.text,
                           control.enabled,
                           IsWindowVisible(control.window),
                           control.checked,
                           control.position,
                           control.minimum,
                           control.maximum,
                           control.items,
                           control.selection};
}

}  // namespace

bool DescribeDialog(HWND dialog, DialogView* view) {
  DialogRegistry& registry = Dialogs();
  std::lock_guard lock(registry.mutex);
  const DialogRecord* record = registry.FindDialog(dialog);
  // Pages have no modalState, so they are refused like ended dialogs, and view is left as it was.
  if (!record || !record->modalState || record->modalState->ended) return false;
  view->title = record->title;
  Rect client{};
  GetClientRect(dialog, &client);
  view->clientWidth = client.Width();
  view->clientHeight = client.Height();
  view->japanese = SystemDefaultLanguage() == kLanguageJapanese;
  view->controls.clear();
  // The dialog's controls, then its pages' in creation order (pages of pages after them).
  std::vector<HWND> holders{dialog};
  // Walked by index because holders grows inside the loop and an insert may move its elements.
  // With pages A and B, and C inside A, the order is dialog, A, B, C.
  for (size_t i = 0; i < holders.size(); ++i) {
    const DialogRecord* holder = registry.FindDialog(holders[i]);
    if (!holder) continue;
    holders.insert(holders.end(), holder->pages.begin(), holder->pages.end());
    for (const HWND control : holder->controls) {
      // Each handle in a holder's controls must have its record in the map, as the pointer is used
      // without a null check.
      view->controls.push_back(ViewOf(*registry.FindControl(control), dialog));
    }
  }
  return true;
}

bool PostUserAct(HWND dialog, DialogAct act, HWND holder, int id, const std::string& text,
                 int32_t value) {
  // Captured by value, since the act may run after this call has returned and the caller's text is
  // gone. Enter, Escape and close use dialog alone and ignore holder and id.
  return PostToDialogThread(dialog, [=] {
    switch (act) {
      case DialogAct::kClick:
        return ClickButton(holder, id);
      case DialogAct::kType:
        return TypeIntoEdit(holder, id, text);
      case DialogAct::kDrag:
        return DragTrackbar(holder, id, value);
      case DialogAct::kStep:
        return StepUpDownArrows(holder, id, value);
      case DialogAct::kPick:
        return PickComboEntry(holder, id, value);
      case DialogAct::kPickTab:
        return PickTabItem(holder, id, value);
      case DialogAct::kEnter:
        return PressEnterKey(dialog);
      case DialogAct::kEscape:
        return PressEscapeKey(dialog);
      case DialogAct::kClose:
        return PressCloseBox(dialog);
    }
    return false;
  });
}

}  // namespace tv
