#include "output/avi_frame_converter.h"

#include "imaging/format_conversions.h"
#include "output/apply_whole.h"

int AviFrameConverter::Create(int width, int height) {
  if (m_frame.Create(width, height, 24) && m_work.Create(width, height, 24) &&
      m_grey.Create(width, height, 8)) {
    return 1;
  }
  Free();
  return 0;
}

void AviFrameConverter::Free() {
  m_frame.Free();
  m_work.Free();
  m_grey.Free();
}

// Each path turns the rows over exactly once.
const uint8_t* AviFrameConverter::Convert(const CDibImage& image) {
  if (!m_frame.Bits() || image.Width() != m_frame.Width() || image.Height() != m_frame.Height()) {
    return nullptr;
  }
  switch (image.BitCount()) {
    case 8:  // the blit looks the colour table up
      return m_work.BlitFrom(&image, nullptr, 0, 0) &&
                     ApplyWhole(m_frame, imaging::RgbCopy3Flip, m_work)
                 ? m_frame.Bits()
                 : nullptr;
    case 16:
      return ApplyWhole(m_grey, imaging::Gray16To8Flip, image) &&
                     m_frame.BlitFrom(&m_grey, nullptr, 0, 0)
                 ? m_frame.Bits()
                 : nullptr;
    case 24:
    case 32:
      return ApplyWhole(m_frame, imaging::RgbCopy3Flip, image) ? m_frame.Bits() : nullptr;
    case 48:
    case 64:
      return ApplyWhole(m_work, imaging::Rgb48To24Flip, image) ? m_work.Bits() : nullptr;
    default:
      return nullptr;
  }
}
