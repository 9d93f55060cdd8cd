/*
 * Finds dialogs, pages and controls by handle, and hands an act's result to the thread waiting for
 * it. The lookups build on each other, from a control to its holder and on to the top-level
 * dialog's loop state, and give null when a step is missing. They take no lock: the caller holds
 * the registry mutex for as long as it uses the pointer.
 */
#include "platform/dialog/dialog_registry.h"

#include "platform/thread/thread.h"

namespace tv {

void ActCompletion::Finish(bool result) {
  {
    std::lock_guard lock(mutex_);
    done_ = true;
    result_ = result;
  }
  finished_.notify_all();
}

bool ActCompletion::Wait(std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  // Testing done_ covers a Finish that came before the wait began, as well as spurious wake-ups.
  return finished_.wait_for(lock, limit, [this] { return done_; }) && result_;
}

DialogRecord* DialogRegistry::FindDialog(HWND window) {
  auto it = dialogs.find(window);
  return it == dialogs.end() ? nullptr : &it->second;
}

ControlRecord* DialogRegistry::FindControl(HWND window) {
  auto it = controls.find(window);
  return it == controls.end() ? nullptr : &it->second;
}

DialogRecord* DialogRegistry::HolderOf(HWND window) {
  if (DialogRecord* dialog = FindDialog(window)) return dialog;
  const ControlRecord* control = FindControl(window);
  return control ? FindDialog(control->holder) : nullptr;
}

ModalState* DialogRegistry::ModalOf(HWND window) {
  const DialogRecord* holder = HolderOf(window);
  DialogRecord* modal = holder ? FindDialog(holder->modal) : nullptr;
  return modal ? modal->modalState.get() : nullptr;
}

ControlRecord* DialogRegistry::FindItem(HWND dialog, int id) {
  const DialogRecord* record = FindDialog(dialog);
  if (!record) return nullptr;
  for (const HWND control : record->controls) {
    ControlRecord* item = FindControl(control);
    // When ids repeat within one holder, the first in template order wins.
    if (item && item->id == id) return item;
  }
  return nullptr;
}

bool DialogRegistry::OnDialogThread(HWND window) {
  const ModalState* modal = ModalOf(window);
  return modal && modal->thread == CurrentThreadId();
}

DialogRegistry& Dialogs() {
  static DialogRegistry* registry = new DialogRegistry;
  return *registry;
}

}  // namespace tv
