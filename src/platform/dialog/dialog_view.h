#pragma once
#include <string>

#include "platform/display/display_backend.h"

// What a display backend sees of the dialog manager: the state of an open modal dialog, and the
// user's acts brought to the dialog's thread through the same acts the automation interface
// runs (user_acts.h), so that acts on screen and automated ones send the same messages.
namespace tv {

// A control's rectangle in the client area of its top-level dialog, where a screen shows it.
Rect PlaceInDialog(HWND control, HWND dialog);

// From any thread; false once the dialog has ended (or for a window of no modal dialog).
bool DescribeDialog(HWND dialog, DialogView* view);
// Queues the act on the dialog's thread without waiting; false when the dialog has ended.
bool PostUserAct(HWND dialog, DialogAct act, HWND holder, int id, const std::string& text,
                 int32_t value);

}  // namespace tv
