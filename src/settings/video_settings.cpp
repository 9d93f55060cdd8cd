/*
 * Loads and saves a camera's video format, its capture-window presets and the number of the
 * selected preset. The format and selection are values of the camera key, while each preset has a
 * numbered subkey, written and closed on its own. Saving therefore stores presets first and
 * commits the camera key last. The first load without a settings key also writes the defaults.
 */
#include "settings/video_settings.h"

#include "platform/settings/settings_store.h"
#include "settings/settings_keys.h"
#include "settings/stored_values.h"

namespace settings {
namespace {

// ReadPresets needs every name listed here, so adding one would make presets stored without it end
// the list.
constexpr StoredValue<CAPTUREWINDOW> kPresetValues[] = {
    {"TH", &CAPTUREWINDOW::nTotalH},       {"TV", &CAPTUREWINDOW::nTotalV},
    {"EH", &CAPTUREWINDOW::nWidth},        {"EV", &CAPTUREWINDOW::nHeight},
    {"EHS", &CAPTUREWINDOW::nStartH},      {"EVS", &CAPTUREWINDOW::nStartV},
    {"Buf", &CAPTUREWINDOW::nBufferCount},
};

constexpr StoredValue<VIDEOSETTINGS> kVideoValues[] = {
    {kColorValue, &VIDEOSETTINGS::nColorMode},
    {kSubSampleValue, &VIDEOSETTINGS::nSubSample},
    {kWaitTimeValue, &VIDEOSETTINGS::nWaitTime},
    {kClockValue, &VIDEOSETTINGS::nClock},
};

void ReadVideoValues(const tv::RegKey& cameraKey, VIDEOSETTINGS& video) {
  ReadValues(cameraKey, ValueTable<VIDEOSETTINGS>(kVideoValues), video);
  // Checked after reading, so it also replaces a negative value the caller passed in. A stored
  // 0xFFFFFFFF reads as -1 and becomes 1.
  if (video.nWaitTime < 0) video.nWaitTime = kDefaultVideo.nWaitTime;
}

// The selection and the video format, closing the camera key to store them together.
bool WriteCameraValuesAndClose(tv::RegKey& cameraKey, int32_t selected,
                               const VIDEOSETTINGS& video) {
  const bool written = cameraKey.SetDword(kSizeValue, static_cast<uint32_t>(selected));
  // The call stands before "&& written" so that the key is closed and the format stored even if
  // the selection could not be set. No loaded block is passed, so all of the format's values are
  // written.
  return WriteValuesAndClose(cameraKey, ValueTable<VIDEOSETTINGS>(kVideoValues), video) && written;
}

bool WritePreset(const std::string& cameraKey, int index, const CAPTUREWINDOW& preset) {
  const auto key = tv::RegKey::Create(PresetKey(cameraKey, index));
  return key && WriteValuesAndClose(*key, ValueTable<CAPTUREWINDOW>(kPresetValues), preset);
}

// The first run's settings: preset 0 first, then the camera key's values that select it. A key
// that cannot be made ends it, leaving what was stored so far.
void CreateDefaultSettings(int cameraNo) {
  const std::string cameraPath = CameraKey(cameraNo);
  const auto cameraKey = tv::RegKey::Create(cameraPath);
  if (!cameraKey || !WritePreset(cameraPath, 0, kDefaultPreset)) return;
  // The caller's result is 0 on the first run whether or not this reaches the store.
  WriteCameraValuesAndClose(*cameraKey, 0, kDefaultVideo);
}

}  // namespace

int LoadCaptureWindowPreset(int cameraNo, CAPTUREWINDOW& window) {
  // The first run is judged by the settings key shared by all cameras, not by this camera's key.
  // Once it exists, a camera number without a key of its own just gets 0, and no defaults are
  // stored for it.
  if (!tv::RegKey::Open(kSettingsKey)) {
    CreateDefaultSettings(cameraNo);
    return 0;
  }
  const std::string cameraPath = CameraKey(cameraNo);
  const auto cameraKey = tv::RegKey::Open(cameraPath);
  uint32_t selected = 0;
  if (!cameraKey || !cameraKey->QueryDword(kSizeValue, &selected)) return 0;
  // The selection is not range-checked: 3 opens "Size_03", and a number with no such key ends in 0
  // with window untouched.
  const auto presetKey = tv::RegKey::Open(PresetKey(cameraPath, static_cast<int32_t>(selected)));
  if (!presetKey) return 0;
  ReadValues(*presetKey, ValueTable<CAPTUREWINDOW>(kPresetValues), window);
  return 1;
}

int LoadVideoSettings(int cameraNo, VIDEOSETTINGS& video) {
  const auto cameraKey = tv::RegKey::Open(CameraKey(cameraNo));
  if (!cameraKey) return 0;
  ReadVideoValues(*cameraKey, video);
  return 1;
}

std::vector<CAPTUREWINDOW> ReadPresets(const std::string& parentKey) {
  std::vector<CAPTUREWINDOW> presets;
  for (int index = 0; index < kMaxPresets; ++index) {
    const auto key = tv::RegKey::Open(PresetKey(parentKey, index));
    CAPTUREWINDOW preset{};
    // The preset is added only when complete, so a partly read one is dropped. With "Size_00",
    // "Size_01" and "Size_03" stored, the result holds two presets.
    if (!key || !ReadValues(*key, ValueTable<CAPTUREWINDOW>(kPresetValues), preset)) break;
    presets.push_back(preset);
  }
  return presets;
}

int LoadPresetTable(int cameraNo, PRESETTABLE& table) {
  const std::string cameraPath = CameraKey(cameraNo);
  const auto cameraKey = tv::RegKey::Open(cameraPath);
  if (!cameraKey) return 0;
  // Replaces the caller's list, possibly with an empty one; that still counts as loaded.
  table.presets = ReadPresets(cameraPath);
  uint32_t selected = 0;
  if (cameraKey->QueryDword(kSizeValue, &selected))
    table.nSelected = static_cast<int32_t>(selected);
  ReadVideoValues(*cameraKey, table.video);
  return 1;
}

int SavePresetTable(int cameraNo, const PRESETTABLE& table) {
  const std::string cameraPath = CameraKey(cameraNo);
  const auto cameraKey = tv::RegKey::Create(cameraPath);
  if (!cameraKey) return 0;
  // The same cap as in ReadPresets, so no preset is written that it would not reach.
  for (std::size_t index = 0; index < table.presets.size() && index < std::size_t{kMaxPresets};
       ++index) {
    if (!WritePreset(cameraPath, static_cast<int>(index), table.presets[index])) break;
  }
  // The result reflects this commit alone, which comes after the presets that the selection refers
  // to.
  return WriteCameraValuesAndClose(*cameraKey, table.nSelected, table.video) ? 1 : 0;
}

}  // namespace settings
