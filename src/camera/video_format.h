#pragma once
#include <atomic>
#include <cstdint>

#include "camera/error_reporter.h"
#include "settings/video_settings.h"

namespace camera {

// How the sensor's frames are read and turned into pictures: the colour mode, the sub-sampling
// code, the preview poll interval and the readout clock setting.
//
// Threads: application threads write these (the setters, a settings load) while the worker
// reads them at each use, so each is an atomic; a reader that needs one value for the whole of a
// frame reads it once.
class VideoFormat {
 public:
  explicit VideoFormat(ErrorReporter& errors) : m_errors(errors) {}

  // 8, 16, 24, 32, 48 or 64 bits per pixel; any other value reports 9 and keeps the mode.
  int SetColorMode(int32_t bitsPerPixel);
  // The bits the mode reports (10, 42 and 58 for the 16-bit modes); -1 for an index outside the
  // table.
  int GetColorMode() const;
  // The mode as an index into kColorModes; a loaded value may lie outside it.
  int32_t ColorModeIndex() const { return m_nColorMode.load(); }
  // The sample width the sensor sends in the current mode; both false outside the table.
  bool IsEightBitTransfer() const;
  bool IsSixteenBitTransfer() const;

  // Only 0 is taken (1); every other code returns 0 and reports nothing.
  int SetSubSample(int32_t code);
  int32_t SubSample() const { return m_nSubSample.load(); }

  // Milliseconds from 0 up; a negative time returns 0 and reports nothing.
  int SetWaitTime(int32_t milliseconds);
  int32_t WaitTime() const { return m_nWaitTime.load(); }

  int32_t Clock() const { return m_nClock.load(); }

  // The four values as the settings store keeps them.
  settings::VIDEOSETTINGS Settings() const;
  void Replace(const settings::VIDEOSETTINGS& video);

 private:
  friend struct VideoFormatTestPeer;

  ErrorReporter& m_errors;
  // A camera starts as the first run stores it, so one without a usable settings store is the
  // usual camera (24-bit colour, 1 ms polls), not an 8-bit one.
  std::atomic<int32_t> m_nColorMode{settings::kDefaultVideo.nColorMode};  // index into kColorModes
  std::atomic<int32_t> m_nSubSample{settings::kDefaultVideo.nSubSample};
  std::atomic<int32_t> m_nWaitTime{settings::kDefaultVideo.nWaitTime};
  std::atomic<int32_t> m_nClock{settings::kDefaultVideo.nClock};
};

}  // namespace camera
