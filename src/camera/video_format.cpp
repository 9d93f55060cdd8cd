/*
 * Checks new video settings before they are stored and answers what the stored colour mode means.
 * A colour mode is kept as a table index, and the queries translate it back through kColorModes.
 */
#include "camera/video_format.h"

#include "camera/color_mode.h"
#include "tavro/tavro518qx.h"

namespace camera {

int VideoFormat::SetColorMode(int32_t bitsPerPixel) {
  const int index = ColorModeForBits(bitsPerPixel);
  if (index < 0) {
    m_errors.Report(ErrParameter);
    return 0;
  }
  m_nColorMode = index;
  return 1;
}

int VideoFormat::GetColorMode() const {
  // Loaded once, so that the range test and the table access use the same index even if another
  // thread changes the mode in between.
  const int32_t index = ColorModeIndex();
  return IsColorMode(index) ? kColorModes[index].nReportedBits : -1;
}

bool VideoFormat::IsEightBitTransfer() const {
  const int32_t index = ColorModeIndex();
  return IsColorMode(index) && !kColorModes[index].bSixteenBitTransfer;
}

bool VideoFormat::IsSixteenBitTransfer() const {
  const int32_t index = ColorModeIndex();
  return IsColorMode(index) && kColorModes[index].bSixteenBitTransfer;
}

int VideoFormat::SetSubSample(int32_t code) {
  if (code != 0) return 0;
  m_nSubSample = code;
  return 1;
}

int VideoFormat::SetWaitTime(int32_t milliseconds) {
  if (milliseconds < 0) return 0;
  m_nWaitTime = milliseconds;
  return 1;
}

settings::VIDEOSETTINGS VideoFormat::Settings() const {
  return {ColorModeIndex(), SubSample(), WaitTime(), Clock()};
}

// Takes the values unchecked, unlike the setters; the queries therefore test the index themselves.
void VideoFormat::Replace(const settings::VIDEOSETTINGS& video) {
  m_nColorMode = video.nColorMode;
  m_nSubSample = video.nSubSample;
  m_nWaitTime = video.nWaitTime;
  m_nClock = video.nClock;
}

}  // namespace camera
