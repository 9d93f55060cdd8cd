#pragma once
#include <string>

// Where the camera settings live in the per-user settings store. Every value is a 32-bit DWORD.
namespace settings {

inline constexpr char kSettingsKey[] = "Software\\Halvern\\Tavro518QXRQTSdk";

// Subkeys of a camera key holding one settings group each.
inline constexpr char kGainKey[] = "Gain";
inline constexpr char kFilterKey[] = "Filter";
inline constexpr char kGrayKey[] = "Gray";

// Capture-window presets are numbered without gaps from 0; readers stop at the first missing one.
inline constexpr int kMaxPresets = 100;

// Values of the camera key itself: the selected preset and the video format.
inline constexpr char kSizeValue[] = "Size";
inline constexpr char kColorValue[] = "Color";
inline constexpr char kSubSampleValue[] = "SubSample";
inline constexpr char kWaitTimeValue[] = "WaitTime";
inline constexpr char kClockValue[] = "Clock";

// "Software\...\Camera_07" for camera number 7.
std::string CameraKey(int cameraNo);
// A subkey of a camera key, e.g. CameraSubkey(0, kGainKey).
std::string CameraSubkey(int cameraNo, const char* name);
// "<parent>\Size_03" for preset 3.
std::string PresetKey(const std::string& parent, int index);

}  // namespace settings
