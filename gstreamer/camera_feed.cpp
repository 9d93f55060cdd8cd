/*
 * Drives one camera through the library's C calls. Open() takes a handle and applies the settings,
 * Start() has frames announced as messages to a second window, and NextFrame() takes one message
 * and copies the picture it announces. Close() works from any state, because Stop() does nothing
 * unless live video runs and the handles are tested before use. Failures pass through Check() to
 * Fail(), which leaves the text in m_failure.
 */
#include "camera_feed.h"

#include <chrono>

namespace {

constexpr int32_t kDeviceSlots = 32;
// Frames whose arrival times give the rate, after the first one (which comes after the start).
constexpr int kRateFrames = 4;
constexpr int kRateWaitMs = 7000;

// Bits per pixel of the colour mode whose significant bits the library reports.
int32_t BitsPerPixelOf(int32_t significantBits) {
  switch (significantBits) {
    case 10:
      return 16;
    case 42:
      return 48;
    case 58:
      return 64;
    default:
      return significantBits;
  }
}

}  // namespace

bool CameraFeed::Open(const FeedSettings& settings) {
  Close();
  m_failure.clear();
  m_errors = TvCreateMessageWindow();
  m_handle = Tavro_Initialize(m_errors);
  if (m_handle == 0) {
    m_failure = "out of memory for the camera";
    Close();
    return false;
  }
  // Empties the error record left by initialising, so that a later Fail() lists only codes
  // recorded after this point.
  while (Tavro_GetLastError(m_handle) != 0) {
  }
  if (settings.device < 0 || settings.device >= kDeviceSlots) {
    m_failure = "device number " + std::to_string(settings.device) + " is not 0 to 31";
    Close();
    return false;
  }
  bool ok = Check(Tavro_SetDeviceNumber(m_handle, settings.device) == 1,
                  "selecting device " + std::to_string(settings.device));
  // From here a failed step skips the remaining ones, so m_failure keeps the first failure. The
  // totals are read back and handed in unchanged; only the window's position and size are altered.
  if (ok && settings.windowWidth > 0) {
    int32_t totalH = 0, totalV = 0;
    Tavro_GetCaptureWindowEx(m_handle, &totalH, nullptr, nullptr, &totalV, nullptr, nullptr);
    ok = Check(Tavro_SetCaptureWindowEx(m_handle, totalH, settings.windowX, settings.windowWidth,
                                        totalV, settings.windowY, settings.windowHeight) == 1,
               "setting the capture window");
  }
  if (ok && settings.exposureUs > 0)
    ok = Check(Tavro_SetRealExposureTime(m_handle, settings.exposureUs) == 1,
               "setting the exposure time");
  if (ok && settings.gain >= 0)
    ok = Check(Tavro_SetGlobalGain(m_handle, settings.gain) == 1, "setting the gain");
  for (const auto& [id, value] : settings.filters) {
    if (ok)
      ok = Check(Tavro_SetFilterValue(m_handle, id, value) == 1,
                 "setting filter value " + std::to_string(id));
  }
  // Fail() has already collected the codes, which could not be read once the handle is released;
  // Close() leaves m_failure alone.
  if (!ok) Close();
  return ok;
}

// Live video ends first because Stop() still needs the handle, and the error window outlives the
// camera that was given it.
void CameraFeed::Close() {
  Stop();
  if (m_handle != 0) Tavro_Release(m_handle);
  m_handle = 0;
  if (m_errors) TvDestroyWindow(m_errors);
  m_errors = nullptr;
}

double CameraFeed::MeasureRate() {
  if (!Start(BitsPerPixelOf(Tavro_GetColorMode(m_handle)))) return 0;
  using Clock = std::chrono::steady_clock;
  Clock::time_point first{};
  // Starts at -1 so that the first frame only sets the clock. Five frames 40 ms apart count as 4
  // in 0.16 s, which gives 25; a single frame gives 0.
  int frames = -1;
  uint64_t missed = 0;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kRateWaitMs);
  while (frames < kRateFrames && Clock::now() < deadline) {
    if (NextFrame(nullptr, 0, 100, &missed) != Wait::kFrame) continue;
    if (++frames == 0) first = Clock::now();
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - first).count();
  Stop();
  return frames > 0 && seconds > 0 ? frames / seconds : 0.0;
}

bool CameraFeed::Start(int32_t bitsPerPixel) {
  Stop();
  if (!Check(Tavro_SetColorMode(m_handle, bitsPerPixel) == 1,
             "setting colour mode " + std::to_string(bitsPerPixel)))
    return false;
  m_frames = TvCreateMessageWindow();
  // The drop count belongs to the window, so a new window starts from zero.
  m_droppedSeen = 0;
  if (!Check(Tavro_CallBackPreview(m_handle, m_frames, nullptr, 0, 1) == 1,
             "starting live video")) {
    // m_running is still false here, so Stop() would not remove this window.
    TvDestroyWindow(m_frames);
    m_frames = nullptr;
    return false;
  }
  m_running = true;
  return true;
}

void CameraFeed::Stop() {
  if (!m_running) return;
  m_running = false;
  // The preview stops before the window that receives its messages is destroyed.
  Tavro_StopPreview(m_handle);
  TvDestroyWindow(m_frames);
  m_frames = nullptr;
}

CameraFeed::Wait CameraFeed::NextFrame(uint8_t* buffer, int32_t size, int timeoutMs,
                                       uint64_t* missed) {
  TvMessage message{};
  if (TvGetMessage(&message, m_frames, timeoutMs) != 1 || message.message != TAVRO_MSG_FRAME)
    return Wait::kTimeout;
  if (message.wParam == 0) {
    // A frame problem: its code comes with the message.
    m_failure =
        "the camera stopped delivering frames (code " + std::to_string(message.lParam) + ")";
    return Wait::kProblem;
  }
  // The count is a running total: 5 at the previous frame and 8 now means 3 missed.
  const uint64_t dropped = TvGetDroppedMessageCount(m_frames);
  *missed = dropped - m_droppedSeen;
  m_droppedSeen = dropped;
  // Copied under the library's frame lock: never torn by the next frame.
  if (buffer && !Check(Tavro_GetImage(m_handle, buffer, size, 1) == 1, "copying a frame"))
    return Wait::kProblem;
  return Wait::kFrame;
}

bool CameraFeed::Fail(const std::string& operation) {
  m_failure = operation + " failed";
  const char* separator = ": error ";
  // Reading a code also removes it, so the loop ends at 0 with a text such as "setting the gain
  // failed: error 7, 3".
  while (const int32_t code = Tavro_GetLastError(m_handle)) {
    m_failure += separator + std::to_string(code);
    separator = ", ";
  }
  return false;
}
