/*
 * Brings each supported image depth to 24-bit rows in bottom-up order, using up to two of three
 * work buffers. Create must succeed first, and Convert then picks a path by bit count. The result
 * points into a work buffer or into the image itself, so it owns nothing.
 */
#include "output/avi_frame_converter.h"

#include "imaging/format_conversions.h"
#include "output/apply_whole.h"

namespace output {

int AviFrameConverter::Create(int width, int height) {
  // A failure part way releases the buffers already made, so a later Convert finds no frame and
  // returns no rows.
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

// Each path turns the rows over exactly once: in a conversion, or in the rows handed over.
AviFrameRows AviFrameConverter::Convert(const CDibImage& image) {
  if (!frame_.Bits() || image.Width() != frame_.Width() || image.Height() != frame_.Height()) {
    return {};
  }
  const auto whole = [](const CDibImage& frame) {
    return AviFrameRows{frame.Bits(), frame.Stride()};
  };
  switch (image.BitCount()) {
    case 8:  // the blit looks the colour table up
      return work_.BlitFrom(&image, nullptr, 0, 0) &&
                     ApplyWhole(frame_, imaging::RgbCopy3Flip, work_)
                 ? whole(frame_)
                 : AviFrameRows{};
    case 16:
      return ApplyWhole(grey_, imaging::Gray16To8Flip, image) &&
                     frame_.BlitFrom(&grey_, nullptr, 0, 0)
                 ? whole(frame_)
                 : AviFrameRows{};
    case 24:
      // No copy is made: the rows start at the last stored one and step backwards. With 480 rows
      // of stride 1920 the start is byte 919680 and the step -1920.
      return image.Bits()
                 ? AviFrameRows{image.Bits() + (image.Height() - 1) *
                                                   static_cast<std::ptrdiff_t>(image.Stride()),
                                -static_cast<std::ptrdiff_t>(image.Stride())}
                 : AviFrameRows{};
    case 32:
      return ApplyWhole(frame_, imaging::RgbCopy3Flip, image) ? whole(frame_) : AviFrameRows{};
    case 48:
    case 64:
      return ApplyWhole(work_, imaging::Rgb48To24Flip, image) ? whole(work_) : AviFrameRows{};
    default:
      return {};
  }
}

}  // namespace output
