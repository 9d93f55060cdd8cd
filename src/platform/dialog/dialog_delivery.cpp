/*
 * Carries messages to dialog procedures and marks modal dialogs as ended. A lookup under the
 * registry lock copies out the procedure and its window, and the call follows with the lock
 * released, since a procedure may call back into the registry. Ending a dialog sets a flag and a
 * result for its modal loop to find; it destroys nothing here.
 */
#include "platform/dialog/dialog_delivery.h"

#include <memory>
#include <mutex>

#include "platform/dialog/dialog_registry.h"

namespace tv {

bool SendToProcedure(HWND target, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  std::shared_ptr<const DialogProc> proc;
  HWND dialog = nullptr;
  {
    DialogRegistry& registry = Dialogs();
    std::lock_guard lock(registry.mutex);
    const DialogRecord* holder = registry.HolderOf(target);
    if (!holder) return false;
    // Sharing ownership keeps the procedure alive through the call even if its dialog record is
    // erased meanwhile.
    proc = holder->proc;
    dialog = holder->window;
  }
  const bool handled = (*proc)(dialog, message, wParam, lParam);
  if (message == kWmClose && !handled) EndDialog(dialog, kIdCancel);
  return handled;
}

void SendCommand(const ControlNotice& notice, uint16_t code) {
  SendToProcedure(notice.holder, kWmCommand, MakeWParam(static_cast<uint16_t>(notice.id), code),
                  reinterpret_cast<intptr_t>(notice.control));
}

bool SendDialogMessage(HWND window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  {
    DialogRegistry& registry = Dialogs();
    std::lock_guard lock(registry.mutex);
    if (!registry.OnDialogThread(window)) return false;
  }
  return SendToProcedure(window, message, wParam, lParam);
}

bool EndDialog(HWND dialog, intptr_t result) {
  HWND modal = nullptr;
  {
    DialogRegistry& registry = Dialogs();
    std::lock_guard lock(registry.mutex);
    const DialogRecord* holder = registry.HolderOf(dialog);
    ModalState* state = registry.ModalOf(dialog);
    if (!holder || !state) return false;
    state->ended = true;
    state->result = result;
    // A page's record names its top-level dialog here, so the wake-up goes to the window whose
    // loop waits.
    modal = holder->modal;
  }
  // From another thread the loop may be waiting for a message: wake it to see the end.
  PostMessage(modal, kWmWakeDialogLoop, 0, 0);
  return true;
}

}  // namespace tv
