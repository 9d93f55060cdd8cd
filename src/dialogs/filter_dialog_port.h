#pragma once
#include <array>
#include <cstdint>
#include <functional>

#include "imaging/filter_block.h"

namespace dialogs {

// What the image filter dialog reads and changes in the camera: the filter block its frame
// processing follows. Each call sees or leaves the block whole between two frames (the camera
// takes its frame lock).
//
// Threads: the dialog calls these on its own thread, while the camera's acquisition thread reads
// the block for every frame and its measurements write gains into it.
class FilterBlockPort {
 public:
  virtual FILTERBLOCK Read() = 0;
  // Runs change on the block; what it writes acts from the next frame on.
  virtual void Change(const std::function<void(FILTERBLOCK&)>& change) = 0;

 protected:
  ~FilterBlockPort() = default;
};

// Which of the dialog's controls are enabled, set from the camera's colour mode when the dialog
// opens. Flags 0 to 8 are the image page's rows in their order (brightness to gamma).
struct FilterEnableFlags {
  static constexpr int kCount = 19;
  static constexpr int kGrayFilterTab = 9;
  // White balance "Once" and "All frames" and the Bayer Mode buttons of the image page.
  static constexpr int kWhiteBalance = 15;

  // Monochrome (modes 0, 1): brightness, contrast, sharpness, gamma and the "Gray Filter" tab.
  // Colour (modes 2 to 5): every row, white balance and the Bayer Mode buttons, no grey tab. A
  // mode outside the table enables nothing.
  static FilterEnableFlags ForColorMode(int32_t colorModeIndex);

  std::array<bool, kCount> enabled{};
};

}  // namespace dialogs
