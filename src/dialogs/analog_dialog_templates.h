#pragma once
#include <cstdint>

#include "platform/dialog/dialog.h"

// The analog dialog's templates: a host with the tab control and the buttons, and the page of
// sliders inside its tab, each in a Japanese and an English layout with the same control ids.
namespace dialogs {

inline constexpr int kAnalogHostJapanese = 104;
inline constexpr int kAnalogHostEnglish = 111;
inline constexpr int kAnalogPageJapanese = 105;
inline constexpr int kAnalogPageEnglish = 110;

// Host buttons beside OK (tv::kIdOk) and Cancel (tv::kIdCancel).
inline constexpr int kAnalogDefaultButton = 3;

// Page rows: trackbar, edit and up-down of each value.
inline constexpr int kAnalogGlobalGainTrackbar = 1013;
inline constexpr int32_t kAnalogGlobalGainEdit = 1015;
inline constexpr int kAnalogGlobalGainUpDown = 1038;
inline constexpr int kAnalogColorG1Trackbar = 1018;
inline constexpr int kAnalogColorG1Edit = 1019;
inline constexpr int kAnalogColorG1UpDown = 1039;
inline constexpr int kAnalogColorRTrackbar = 1020;
inline constexpr int kAnalogColorREdit = 1021;
inline constexpr int kAnalogColorRUpDown = 1040;
inline constexpr int kAnalogColorBTrackbar = 1022;
inline constexpr int kAnalogColorBEdit = 1023;
inline constexpr int kAnalogColorBUpDown = 1041;
inline constexpr int kAnalogColorG2Trackbar = 1024;
inline constexpr int kAnalogColorG2Edit = 1025;
inline constexpr int kAnalogColorG2UpDown = 1042;
inline constexpr int kAnalogExposureTrackbar = 1026;
inline constexpr int32_t kAnalogExposureEdit = 1027;
inline constexpr int kAnalogExposureUpDown = 1043;
// The rest of the page.
inline constexpr int kAnalogExposureTimeLabel = 1049;
inline constexpr int kAnalogAutoIrisGain = 1036;
inline constexpr int kAnalogAutoIrisExposure = 1037;
inline constexpr int kAnalogMirrorV = 1028;
inline constexpr int kAnalogMirrorH = 1029;

// The tab the page sits in.
inline constexpr const char* kAnalogTabLabel = "Analog Gain";

// The host and the page of the language.
const tv::DialogTemplate& AnalogHostTemplate(bool japanese);
const tv::DialogTemplate& AnalogPageTemplate(bool japanese);

}  // namespace dialogs
