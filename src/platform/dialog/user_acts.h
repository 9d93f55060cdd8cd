#pragma once
#include <cstdint>
#include <string>

#include "tavro/platform.h"

// A user's acts on a dialog's controls, run on the dialog's thread: each changes the control as
// the act would and sends its holder the messages the act produces. false, with nothing changed
// or sent, when the dialog or control is not there, or the control is disabled, hidden or of
// another kind. dialog is the dialog or page holding the control; the keys and the close box
// act on the top-level dialog it belongs to.
namespace tv {

bool ClickButton(HWND dialog, int id);
bool TypeIntoEdit(HWND dialog, int id, const std::string& text);
bool DragTrackbar(HWND dialog, int id, int32_t position);
bool StepUpDownArrows(HWND dialog, int id, int steps);
bool PickComboEntry(HWND dialog, int id, int index);
bool PickTabItem(HWND dialog, int id, int index);
bool PressEnterKey(HWND dialog);
bool PressEscapeKey(HWND dialog);
bool PressCloseBox(HWND dialog);

}  // namespace tv
