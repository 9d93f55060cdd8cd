#pragma once
#include <functional>

#include "tavro/platform.h"

namespace tv {

// Runs act on the thread of the modal dialog that window belongs to, in its loop between two
// messages, and returns what act returned once it has run (at once when called on that thread).
// false when there is no such dialog, it ends before act runs, or act has not run within 10 s.
bool RunOnDialogThread(HWND window, std::function<bool()> act);
// The same without waiting for it: the act runs in the dialog's loop (at once on its thread);
// false when there is no such dialog or it has ended.
bool PostToDialogThread(HWND window, std::function<bool()> act);

}  // namespace tv
