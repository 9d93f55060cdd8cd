// One camera as a GStreamer source uses it: opened and set up from the element's properties,
// live frames announced to a window of its own and copied on request into the element's buffers.
#pragma once
#include <cstdint>
#include <map>
#include <string>

#include "tavro/platform.h"
#include "tavro/tavro518qx.h"

// What the element applies when it opens the camera; unset values keep the camera's stored ones.
struct FeedSettings {
  int32_t device = 0;
  int32_t windowX = 0, windowY = 0, windowWidth = 0, windowHeight = 0;  // width 0: stored window
  int32_t exposureUs = 0;                                               // 0: stored exposure
  int32_t gain = -1;                                                    // -1: stored gain
  std::map<int32_t, int32_t> filters;                                   // filter id -> value
};

class CameraFeed {
 public:
  enum class Wait { kFrame, kTimeout, kProblem };

  CameraFeed() = default;
  ~CameraFeed() { Close(); }
  CameraFeed(const CameraFeed&) = delete;
  CameraFeed& operator=(const CameraFeed&) = delete;

  // Opens and sets up the camera; false with Failure() telling why.
  bool Open(const FeedSettings& settings);
  // Stops live video and releases the camera; the device is free for others afterwards.
  void Close();
  bool IsOpen() const { return m_handle != 0; }

  int32_t Width() const { return Tavro_Width(m_handle); }
  int32_t Height() const { return Tavro_Height(m_handle); }
  // Runs live video for a few frames and returns their rate in frames per second (0 when no
  // frame came), leaving the camera idle.
  double MeasureRate();
  // Live video in the colour mode of that many bits per pixel; false with Failure() set.
  bool Start(int32_t bitsPerPixel);
  void Stop();
  bool Running() const { return m_running; }

  // Waits at most timeoutMs for the next frame and copies it into buffer (rows top first,
  // padded to 4 bytes). kProblem: the camera reported a frame problem (Failure() tells it).
  // missed receives the frames announced since the last one taken and never taken.
  Wait NextFrame(uint8_t* buffer, int32_t size, int timeoutMs, uint64_t* missed);

  const std::string& Failure() const { return m_failure; }

 private:
  // Records the operation and the camera's error codes, newest first, as Failure(); false.
  bool Fail(const std::string& operation);
  bool Check(bool ok, const std::string& operation) { return ok || Fail(operation); }

  uint32_t m_handle = 0;
  HWND m_errors = nullptr;  // the camera's application window
  HWND m_frames = nullptr;  // frame announcements while running
  bool m_running = false;
  uint64_t m_droppedSeen = 0;
  std::string m_failure;
};
