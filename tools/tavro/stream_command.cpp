// tavro stream: live frames counted, with their rate.
#include <chrono>
#include <iomanip>
#include <iostream>
#include <limits>

#include "camera_session.h"
#include "capture_settings.h"
#include "command.h"
#include "interruption.h"
#include "tavro/platform.h"
#include "tavro/tavro518qx.h"
#include "tool_failure.h"

namespace {

using Clock = std::chrono::steady_clock;

// How often the live line is redrawn.
constexpr std::chrono::milliseconds kRedraw{250};

// The frames delivered so far and their rate since the first one.
class FrameCount {
 public:
  // The first frame starts the clock, so the time the camera takes to deliver it does not lower
  // the rate.
  void Add(Clock::time_point now) {
    if (m_frames++ == 0) m_first = now;
    m_last = now;
  }
  uint64_t Frames() const { return m_frames; }
  // N frames span N - 1 intervals: 31 frames with one second between first and last give 30.0.
  // With fewer than two frames, or no time between them, the rate is 0, which also avoids dividing
  // by zero.
  double PerSecond() const {
    const double seconds = std::chrono::duration<double>(m_last - m_first).count();
    return m_frames > 1 && seconds > 0 ? (m_frames - 1) / seconds : 0.0;
  }

 private:
  uint64_t m_frames = 0;
  Clock::time_point m_first, m_last;
};

std::ostream& operator<<(std::ostream& out, const FrameCount& count) {
  return out << count.Frames() << " frames, " << std::fixed << std::setprecision(1)
             << count.PerSecond() << " frames per second";
}

ExitStatus RunStream(const Arguments& arguments) {
  arguments.ExpectPositional(0, 0, "");
  // Left empty without --seconds, and the loop then has no time limit.
  std::optional<Clock::duration> limit;
  if (const std::optional<std::string> seconds = arguments.Value("--seconds")) {
    limit = std::chrono::seconds(
        ParseInteger(*seconds, "seconds", 1, std::numeric_limits<int32_t>::max()));
  }
  const CaptureSettings settings(arguments);
  // Caught from here on, so that a signal while the camera opens does not kill the tool either.
  const Interruption interruption;
  const CameraSession camera(arguments);
  const uint32_t handle = camera.Handle();
  // Locals are destroyed in reverse order: this one goes while the camera is still open, and the
  // signal handlers are put back last.
  const AppliedCaptureSettings applied(settings, camera);

  const HWND frames = TvCreateMessageWindow();
  camera.Check(Tavro_CallBackPreview(handle, frames, nullptr, 0, 1) == 1, "starting live video");
  const bool live = ProgressShown();
  const Clock::time_point start = Clock::now();
  Clock::time_point drawn = start;
  FrameCount count;
  int32_t problem = 0;
  TvMessage message{};
  while (!interruption.Arrived() && problem == 0 && (!limit || Clock::now() - start < *limit)) {
    // The wait has a limit, so the signal and the time are still checked when no frames come.
    if (TvGetMessage(&message, frames, 100) == 1 && message.message == TAVRO_MSG_FRAME) {
      // A nonzero wParam announces a frame; with zero, lParam carries the error code, which ends
      // the loop.
      if (message.wParam != 0) {
        count.Add(Clock::now());
      } else {
        problem = static_cast<int32_t>(message.lParam);
      }
    }
    if (live && Clock::now() - drawn >= kRedraw) {
      drawn = Clock::now();
      // The carriage return redraws the line in place, and the trailing blanks cover what a longer
      // one left behind.
      std::cerr << "\r" << count << "   " << std::flush;
    }
  }
  if (live) std::cerr << '\n';
  // The result is kept and checked later, so the window is destroyed first and an error during the
  // video is reported ahead of a failed stop.
  const bool stopped = Tavro_StopPreview(handle) == 1;
  TvDestroyWindow(frames);
  if (problem != 0) throw CameraFailure("live video", camera.TakeErrors());
  camera.Check(stopped, "stopping the camera");
  std::cout << count << ", " << Tavro_Width(handle) << " x " << Tavro_Height(handle) << '\n';
  // A signal still gets the summary line and changes only the exit status.
  return interruption.Arrived() ? interruption.Status() : ExitStatus::kOk;
}

constexpr ValueOption kStreamOwnOptions[] = {{"--seconds"}};
constexpr auto kStreamOptions = WithCaptureOptions(kStreamOwnOptions);

const std::string kStreamHelp =
    "Usage: tavro stream [--seconds N] [--window X,Y,W,H] [--exposure-us N] [--gain N]\n"
    "                    [--device N]\n\n"
    "Runs live video and counts the frames, for N seconds or until Ctrl-C (exit code 130) or\n"
    "SIGTERM (143). On a terminal the frame count and the frames per second are shown live on\n"
    "stderr; at the end a summary line goes to standard output.\n"
    "  --seconds N        stop after N seconds\n" +
    std::string(CaptureSettings::kHelp);

}  // namespace

// Must stay below kStreamHelp: objects in one file are initialised from top to bottom, and this
// one reads that string.
const Command kStreamCommand{
    "stream", "show the live frame rate", kStreamHelp, kStreamOptions, RunStream,
};
