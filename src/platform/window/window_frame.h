#pragma once
#include <cstdint>

namespace tv {

// How far a window's outer rectangle reaches beyond its client area on each side.
struct FrameInsets {
  int left = 0, top = 0, right = 0, bottom = 0;
};

// The frame of a style: borders for a caption or sizing frame, plus the caption bar on top.
// false for style bits this backend does not know (it could not tell the frame they add).
bool FrameInsetsOf(uint32_t style, FrameInsets* insets);

}  // namespace tv
