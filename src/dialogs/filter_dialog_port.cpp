#include "dialogs/filter_dialog_port.h"

namespace dialogs {

FilterEnableFlags FilterEnableFlags::ForColorMode(int32_t colorModeIndex) {
  FilterEnableFlags flags;
  const bool monochrome = colorModeIndex == 0 || colorModeIndex == 1;
  const bool colour = colorModeIndex >= 2 && colorModeIndex <= 5;
  if (!monochrome && !colour) return flags;
  // Brightness, contrast, sharpness and gamma act on every picture.
  for (const int row : {0, 1, 4, 8}) flags.enabled[row] = true;
  // Hue, saturation, the three Bayer gains, white balance and the Bayer layout need colour.
  for (const int row : {2, 3, 5, 6, 7, kWhiteBalance}) flags.enabled[row] = colour;
  flags.enabled[kGrayFilterTab] = monochrome;
  return flags;
}

}  // namespace dialogs
