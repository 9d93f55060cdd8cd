#pragma once
#include <cstdint>

#include "platform/gdi/gdi.h"

namespace tv {

// A picture in memory as the blits see it. Picture row 0 is the top row; a bottom-up plane
// stores it last.
struct PixelPlane {
  uint8_t* bits = nullptr;
  int width = 0, height = 0, stride = 0, bitCount = 0;
  bool bottomUp = false;
  const RgbQuad* colors = nullptr;  // 8-bit planes: the colour table

  uint8_t* Row(int pictureRow) const {
    const int stored = bottomUp ? height - 1 - pictureRow : pictureRow;
    return bits + static_cast<intptr_t>(stored) * stride;
  }
};

// A blit rectangle: origin and extents; a negative extent runs from the origin towards smaller
// coordinates, so that pairing it with a positive one mirrors the picture.
struct BlitArea {
  int x, y, width, height;
};

// Whether a source of this format can be drawn into a destination of that one: sources of 8
// (through the colour table), 24 and 32 bits; destinations of 24 bits, or 8 bits from 8 bits
// (indices are copied as they are).
bool CanCopyPixels(const PixelPlane& dest, const PixelPlane& source);

// Nearest-neighbour copy of source area into dest area, clipped to both planes. The formats
// must pass CanCopyPixels; the planes must not share memory.
void StretchPixels(const PixelPlane& dest, const BlitArea& destArea, const PixelPlane& source,
                   const BlitArea& sourceArea);

}  // namespace tv
