#pragma once

#include "platform/dialog/dialog.h"

// Drawing a tab control's tabs, on the dialog's thread.
namespace tv {

// Where tab index lies in its tab control: 100 x 20 pixels, side by side from the left edge.
Rect TabItemRect(int index);

// Draws every tab of the control into its surface: an owner-drawn one (kTcsOwnerDrawFixed) by
// kWmDrawItem to its holder for each tab, in index order; any other fills each tab with the
// button face and draws its label.
void DrawTabs(HWND tab);

}  // namespace tv
