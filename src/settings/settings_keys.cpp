/*
 * Builds the store paths of cameras, their groups and their presets in one place, so loads and
 * saves of the same number meet at the same key.
 */
#include "settings/settings_keys.h"

#include <cstdio>

namespace settings {
namespace {

// "<parent>\<prefix>NN": the number decimal, at least two digits.
std::string NumberedKey(const std::string& parent, const char* prefix, int number) {
  char name[32];
  // Two digits are a minimum, not a limit: 7 gives "Camera_07" and 123 gives "Camera_123".
  std::snprintf(name, sizeof name, "%s%02d", prefix, number);
  return parent + '\\' + name;
}

}  // namespace

std::string CameraKey(int cameraNo) { return NumberedKey(kSettingsKey, "Camera_", cameraNo); }

std::string CameraSubkey(int cameraNo, const char* name) {
  return CameraKey(cameraNo) + '\\' + name;
}

std::string PresetKey(const std::string& parent, int index) {
  return NumberedKey(parent, "Size_", index);
}

}  // namespace settings
