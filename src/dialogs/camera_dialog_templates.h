#pragma once
#include <string>
#include <vector>

#include "platform/dialog/dialog.h"

// The camera dialog's resources: its template in English (106) and Japanese (101), and the
// entries its lists are filled with. Both templates have the same layout and control ids.
namespace dialogs {

inline constexpr int kCameraDialogEnglish = 106;
inline constexpr int kCameraDialogJapanese = 101;

// Control ids (the tab control is property_tab.h's kTabControl).
inline constexpr int kApplyButton = 1002;
inline constexpr int kColorModeList = 1009;
inline constexpr int kPresetList = 1010;
inline constexpr int kSubSampleList = 1012;
inline constexpr int kClockList = 1014;
// Edits of the selected preset, in the preset's order: TH, TV, EH, EV, EHS, EVS.
inline constexpr int kTotalHEdit = 1039;
inline constexpr int kTotalVEdit = 1040;
inline constexpr int kWidthEdit = 1041;
inline constexpr int kHeightEdit = 1042;
inline constexpr int kStartHEdit = 1043;
inline constexpr int kStartVEdit = 1044;
inline constexpr int kWaitTimeEdit = 1045;

// What the dialog puts into its tab and lists, in one language.
struct CameraDialogTexts {
  std::string tab;
  std::vector<std::string> colorModes;  // list 1009, by colour mode index 0 to 5
  std::string customEntry;              // list 1010's last entry, after the presets
  std::vector<std::string> subSamples;  // list 1012, by sub-sampling list index
  std::vector<std::string> clocks;      // list 1014, by clock index 0 to 2
};

const tv::DialogTemplate& CameraDialogTemplate(bool japanese);
const CameraDialogTexts& CameraDialogListTexts(bool japanese);

}  // namespace dialogs
