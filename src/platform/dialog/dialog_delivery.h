#pragma once
#include <cstdint>

#include "platform/dialog/dialog.h"

// Handing messages to dialog procedures. Everything here runs on the dialog's thread.
namespace tv {

// Calls the procedure of the dialog or page target (a control's: its holder's) with no lock
// held; an unhandled kWmClose ends the modal dialog with kIdCancel. What the procedure
// returned; false for a window of no dialog.
bool SendToProcedure(HWND target, uint32_t message, uintptr_t wParam, intptr_t lParam);

// A control as its notifications name it, copied out of the registry.
struct ControlNotice {
  HWND holder;
  HWND control;
  int id;
};

// kWmCommand with the control's id and notification code, to its holder.
void SendCommand(const ControlNotice& notice, uint16_t code);

}  // namespace tv
