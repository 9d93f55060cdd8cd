#pragma once

namespace tv {

// The kinds of control a dialog template holds.
enum class ControlKind {
  kTab,          // tab control; tabs are drawn by the owner (kWmDrawItem)
  kTrackbar,     // horizontal slider with a range, a position and ticks
  kUpDown,       // arrow pair that steps its buddy edit's integer
  kEdit,         // single-line edit
  kComboBox,     // drop-down list (no typed entry)
  kCheckBox,     // automatic check box
  kRadioButton,  // automatic radio button, unchecking the others of its group
  kPushButton,
  kStatic,    // text
  kGroupBox,  // frame with a caption
};

}  // namespace tv
