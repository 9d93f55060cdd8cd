#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The video format of a camera number: the camera key's values and its capture-window presets
// (subkeys "Size_00", "Size_01", ...). Nothing here reports to the application.
namespace settings {

// One capture-window preset, as the camera keeps its capture window.
struct CAPTUREWINDOW {
  int32_t nTotalH;
  int32_t nTotalV;
  int32_t nWidth;
  int32_t nHeight;
  int32_t nStartH;
  int32_t nStartV;
  int32_t nBufferCount;

  bool operator==(const CAPTUREWINDOW&) const = default;
};

struct VIDEOSETTINGS {
  int32_t nColorMode;
  int32_t nSubSample;
  int32_t nWaitTime;  // milliseconds
  int32_t nClock;
};

// What the first run stores: the full sensor as preset 0, selected, colour mode index 2, no
// sub-sampling, a wait time of 1 ms and clock setting 2.
inline constexpr CAPTUREWINDOW kDefaultPreset = {1600, 1200, 1600, 1200, 0, 0, 4};
inline constexpr VIDEOSETTINGS kDefaultVideo = {2, 0, 1, 2};

// Without a settings key (first run) stores the defaults for cameraNo and returns 0 with window
// unchanged. Otherwise loads the selected preset into window, a missing value leaving its field
// as it is: 1, or 0 when the camera key, the selection or the preset is missing. The window is
// not checked.
int LoadCaptureWindowPreset(int cameraNo, CAPTUREWINDOW& window);

// Loads the stored video format into video, a missing value leaving its field; 0 when the camera
// key is missing. Values are used as stored, except that a negative wait time becomes the
// default: the worker would otherwise sleep for weeks at a time.
int LoadVideoSettings(int cameraNo, VIDEOSETTINGS& video);

// The presets under parentKey, from "Size_00" up to the first that is missing or lacks one of
// its seven values.
std::vector<CAPTUREWINDOW> ReadPresets(const std::string& parentKey);

// What the camera dialog edits: every preset of a camera number, the selected one and the video
// format.
struct PRESETTABLE {
  std::vector<CAPTUREWINDOW> presets;
  int32_t nSelected;
  VIDEOSETTINGS video;
};

// Fills table from the store; a missing camera-key value leaves its field and a negative wait
// time loads as the default, as in LoadVideoSettings. 0 when the camera key is missing.
int LoadPresetTable(int cameraNo, PRESETTABLE& table);
// Stores every preset of table (presets numbered beyond them stay in the store as they are),
// the selection and the video format. 0 when the camera key cannot be created or its values
// could not be stored.
int SavePresetTable(int cameraNo, const PRESETTABLE& table);

}  // namespace settings
