#include "output/avi_frame_converter.h"

#include "imaging/format_conversions.h"
#include "output/apply_whole.h"

namespace output {

int AviFrameConverter::Create(int width, int height) {
  if (frame_.Create(width, height, 24) && work_.Create(width, height, 24) &&
      grey_.Create(width, height, 8)) {
    return 1;
  }
  Free();
  return 0;
}

void AviFrameConverter::Free() {
  frame_.Free();
  work_.Free();
  grey_.Free();
}

// Each path turns the rows over exactly once.
const uint8_t* AviFrameConverter::Convert(const CDibImage& image) {
  if (!frame_.Bits() || image.Width() != frame_.Width() || image.Height() != frame_.Height()) {
    return nullptr;
  }
  switch (image.BitCount()) {
    case 8:  // the blit looks the colour table up
      return work_.BlitFrom(&image, nullptr, 0, 0) &&
                     ApplyWhole(frame_, imaging::RgbCopy3Flip, work_)
                 ? frame_.Bits()
                 : nullptr;
    case 16:
      return ApplyWhole(grey_, imaging::Gray16To8Flip, image) &&
                     frame_.BlitFrom(&grey_, nullptr, 0, 0)
                 ? frame_.Bits()
                 : nullptr;
    case 24:
    case 32:
      return ApplyWhole(frame_, imaging::RgbCopy3Flip, image) ? frame_.Bits() : nullptr;
    case 48:
    case 64:
      return ApplyWhole(work_, imaging::Rgb48To24Flip, image) ? work_.Bits() : nullptr;
    default:
      return nullptr;
  }
}

}  // namespace output
