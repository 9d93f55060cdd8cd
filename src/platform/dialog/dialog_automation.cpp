/*
 * Lets a program watch running dialogs and act on them as a user would. Reads copy state out of
 * the shared dialog registry under its lock, and the waits sleep on the registry's condition
 * variable until a dialog appears or goes. Acts are handed to the dialog's own thread through
 * RunOnDialogThread, because controls may be changed only there. The registry counts the live
 * automation objects; when the last one goes, the modal dialogs still open are told to close.
 */
#include "platform/dialog/dialog_automation.h"

#include <chrono>
#include <mutex>

#include "platform/dialog/dialog.h"
#include "platform/dialog/dialog_registry.h"
#include "platform/dialog/dialog_view.h"
#include "platform/dialog/modal_loop.h"
#include "platform/dialog/user_acts.h"
#include "platform/window/window_surface.h"

namespace tv {
namespace {

AutomationRect ToAutomationRect(const Rect& rect) {
  return AutomationRect{rect.left, rect.top, rect.right, rect.bottom};
}

// What a reader sees of a control; called with the registry lock held.
ControlState StateOf(DialogRegistry& registry, const ControlRecord& control) {
  // The initialiser goes by position, so its order must match the fields of ControlState; two
  // swapped integers would compile unnoticed.
  ControlState state{control.kind,          control.id,
                     control.window,        control.text,
                     control.enabled,       IsWindowVisible(control.window),
                     control.checked,       control.position,
                     control.minimum,       control.maximum,
                     control.tickFrequency, control.buddy,
                     control.items,         control.selection,
                     control.style};
  // A list or a tab control shows the text of its selected entry.
  const bool showsEntry =
      control.kind == ControlKind::kComboBox || control.kind == ControlKind::kTab;
  // A selection of -1 means none and must not be used as an index; the control's own text is then
  // kept.
  if (showsEntry && control.selection >= 0) state.text = control.items[control.selection];
  // A control on a page is placed against the modal dialog around that page, so its place shares
  // one origin with the dialog's own controls.
  state.placed =
      ToAutomationRect(PlaceInDialog(control.window, registry.HolderOf(control.holder)->modal));
  return state;
}

// The newest open, initialised dialog of owner; null when there is none.
HWND NewestDialogOf(const DialogRegistry& registry, uint32_t owner) {
  HWND newest = nullptr;
  uint64_t newestOrder = 0;
  for (const auto& [window, dialog] : registry.dialogs) {
    // Entries without a modalState, such as pages, are passed over. Of two matching dialogs with
    // orders 3 and 5 the second wins, however the registry lists them.
    const ModalState* state = dialog.modalState.get();
    if (state && state->ready && !state->ended && state->owner == owner &&
        state->order > newestOrder) {
      newest = window;
      newestOrder = state->order;
    }
  }
  return newest;
}

}  // namespace

DialogAutomation::DialogAutomation() {
  DialogRegistry& registry = Dialogs();
  std::lock_guard lock(registry.mutex);
  ++registry.automations;
}

DialogAutomation::~DialogAutomation() {
  std::vector<HWND> open;
  {
    DialogRegistry& registry = Dialogs();
    std::lock_guard lock(registry.mutex);
    if (--registry.automations > 0) return;
    for (const auto& [window, dialog] : registry.dialogs) {
      if (dialog.modalState) open.push_back(window);
    }
  }
  // The lock is released by now, because closing runs on the dialog's thread, where calls such as
  // UpDownSetBuddy take the same mutex.
  for (const HWND dialog : open) Close(dialog);
}

HWND DialogAutomation::WaitForDialog(uint32_t owner, int timeoutMs) {
  DialogRegistry& registry = Dialogs();
  std::unique_lock lock(registry.mutex);
  HWND found = nullptr;
  // The condition is tested before the first sleep, so a dialog already open is returned at once.
  // The mutex is free during the sleep, and at the timeout found is still null.
  registry.changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
    found = NewestDialogOf(registry, owner);
    return found != nullptr;
  });
  return found;
}

bool DialogAutomation::WaitForClose(HWND dialog, int timeoutMs) {
  DialogRegistry& registry = Dialogs();
  std::unique_lock lock(registry.mutex);
  // A handle that names no dialog counts as closed, so this returns true at once for one that
  // ended earlier.
  return registry.changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                   [&] { return !registry.FindDialog(dialog); });
}

bool DialogAutomation::ReadDialog(HWND dialog, DialogState* state) {
  if (!state) return false;
  DialogRegistry& registry = Dialogs();
  std::lock_guard lock(registry.mutex);
  const DialogRecord* record = registry.FindDialog(dialog);
  if (!record) return false;
  Rect client{};
  if (record->modalState) {
    GetClientRect(dialog, &client);
  } else {
    // A page's client rectangle would start at 0, 0 and hide where the page lies, so its window
    // rectangle is given instead.
    GetWindowRect(dialog, &client);
  }
  *state = DialogState{dialog,
                       record->templateId,
                       record->title,
                       IsWindowVisible(dialog),
                       ToAutomationRect(client),
                       record->pages};
  return true;
}

HWND DialogAutomation::FindPage(HWND dialog, int templateId) {
  DialogRegistry& registry = Dialogs();
  std::lock_guard lock(registry.mutex);
  const DialogRecord* record = registry.FindDialog(dialog);
  if (!record) return nullptr;
  for (const HWND page : record->pages) {
    const DialogRecord* pageRecord = registry.FindDialog(page);
    if (pageRecord && pageRecord->templateId == templateId) return page;
  }
  return nullptr;
}

bool DialogAutomation::ReadControl(HWND dialog, int id, ControlState* state) {
  if (!state) return false;
  DialogRegistry& registry = Dialogs();
  std::lock_guard lock(registry.mutex);
  const ControlRecord* control = registry.FindItem(dialog, id);
  if (!control) return false;
  *state = StateOf(registry, *control);
  return true;
}

std::vector<ControlState> DialogAutomation::ReadControls(HWND dialog) {
  std::vector<ControlState> states;
  DialogRegistry& registry = Dialogs();
  std::lock_guard lock(registry.mutex);
  const DialogRecord* record = registry.FindDialog(dialog);
  if (!record) return states;
  for (const HWND control : record->controls)
    states.push_back(StateOf(registry, *registry.FindControl(control)));
  return states;
}

std::vector<DialogAutomation::DrawnText> DialogAutomation::DrawnTexts(HWND control) {
  std::vector<DrawnText> texts;
  // The shared pointer keeps the surface alive while its texts are copied, even if the window is
  // destroyed meanwhile.
  const std::shared_ptr<WindowSurface> surface = WindowSurfaceOf(control);
  if (!surface) return texts;
  for (const SurfaceText& text : surface->Texts()) {
    texts.push_back(DrawnText{text.text, ToAutomationRect(text.rect), text.background});
  }
  return texts;
}

bool DialogAutomation::Click(HWND dialog, int id) {
  return RunOnDialogThread(dialog, [=] { return ClickButton(dialog, id); });
}

bool DialogAutomation::Type(HWND dialog, int id, const std::string& text) {
  // The capture copies the string, so the act does not depend on the caller's text staying alive.
  return RunOnDialogThread(dialog, [=] { return TypeIntoEdit(dialog, id, text); });
}

bool DialogAutomation::MoveTrackbar(HWND dialog, int id, int32_t position) {
  return RunOnDialogThread(dialog, [=] { return DragTrackbar(dialog, id, position); });
}

bool DialogAutomation::StepUpDown(HWND dialog, int id, int steps) {
  // Unlike UpDownSetPos, a step counts as the user's own: with kUdsSetBuddyInt the buddy's text
  // changes and kEnChange is sent.
  return RunOnDialogThread(dialog, [=] { return StepUpDownArrows(dialog, id, steps); });
}

bool DialogAutomation::PickListEntry(HWND dialog, int id, int index) {
  return RunOnDialogThread(dialog, [=] { return PickComboEntry(dialog, id, index); });
}

bool DialogAutomation::PickTab(HWND dialog, int id, int index) {
  return RunOnDialogThread(dialog, [=] { return PickTabItem(dialog, id, index); });
}

bool DialogAutomation::PressEnter(HWND dialog) {
  return RunOnDialogThread(dialog, [=] { return PressEnterKey(dialog); });
}

bool DialogAutomation::PressEscape(HWND dialog) {
  return RunOnDialogThread(dialog, [=] { return PressEscapeKey(dialog); });
}

bool DialogAutomation::Close(HWND dialog) {
  // The dialog's procedure may handle kWmClose and stay open, so WaitForClose is the way to learn
  // whether the dialog has gone.
  return RunOnDialogThread(dialog, [=] { return PressCloseBox(dialog); });
}

}  // namespace tv
