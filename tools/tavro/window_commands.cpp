// tavro preview and tavro dialog: the library's windows and dialogs on the desktop.
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <string>
#include <thread>

#include "camera_session.h"
#include "color_modes.h"
#include "command.h"
#include "interruption.h"
#include "tavro/platform.h"
#include "tavro/tavro518qx.h"
#include "tool_failure.h"

namespace {

using Clock = std::chrono::steady_clock;

void SayWhenOffScreen() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  // An empty variable counts as unset. This only prints a notice; the command goes on.
  if ((!x11 || !*x11) && (!wayland || !*wayland)) {
    std::cerr << "tavro: no display (DISPLAY and WAYLAND_DISPLAY unset): nothing is shown\n";
  }
}

ExitStatus RunPreview(const Arguments& arguments) {
  arguments.ExpectPositional(0, 0, "");
  std::optional<Clock::duration> limit;
  // Without --seconds the limit stays empty, and the preview runs until its window is closed or a
  // signal arrives.
  if (const std::optional<std::string> seconds = arguments.Value("--seconds")) {
    limit = std::chrono::seconds(
        ParseInteger(*seconds, "seconds", 1, std::numeric_limits<int32_t>::max()));
  }
  std::optional<ColorMode> mode;
  if (const std::optional<std::string> bits = arguments.Value("--mode")) {
    // The range is a first, coarse check. A number inside it that is no mode, such as 12, comes
    // back empty and is refused on the next line.
    mode = ColorModeByBitsPerPixel(ParseInteger(*bits, "mode", 8, 64));
    if (!mode) throw UsageError("--mode takes 8, 16, 24, 32, 48 or 64 (bits per pixel)");
  }
  SayWhenOffScreen();
  // In place before the camera opens: a signal during the opening is remembered, the loop below
  // then ends at once, and the normal cleanup runs.
  const Interruption interruption;
  const CameraSession camera(arguments);
  const uint32_t handle = camera.Handle();
  if (mode) {
    camera.Check(Tavro_SetColorMode(handle, mode->bitsPerPixel) == 1, "setting the colour mode");
  }
  // A window of the tool's own holds the preview, so that its close box ends the command.
  const int32_t width = Tavro_Width(handle), height = Tavro_Height(handle);
  const HWND window = TvCreateWindow(nullptr, 0, 0, width, height, "tavro preview");
  if (!window) throw ToolFailure(ExitStatus::kCameraFailed, "cannot make the preview window");
  camera.Check(Tavro_SetPreviewWindow(handle, window, 0, 0, width, height) == 1,
               "placing the preview");
  camera.Check(Tavro_Preview(handle) == 1, "starting the preview");
  const Clock::time_point start = Clock::now();
  // Polls for a signal, a closed window and the time limit, so each is noticed after a sleep of
  // about 50 ms.
  while (!interruption.Arrived() && TvIsWindow(window) == 1 &&
         (!limit || Clock::now() - start < *limit)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // Must be read before TvDestroyWindow below; after that the window is gone in either case and
  // the message could not tell the two apart.
  const bool closedOnScreen = TvIsWindow(window) == 0;
  // The preview stops before its window is destroyed, because the library draws into it. The
  // result is checked only afterwards, so a failed stop does not leave the window behind.
  const bool stopped = Tavro_StopPreview(handle) == 1;
  TvDestroyWindow(window);
  camera.Check(stopped, "stopping the preview");
  std::cout << (closedOnScreen ? "window closed" : "preview ended") << ", " << width << " x "
            << height << '\n';
  return interruption.Arrived() ? interruption.Status() : ExitStatus::kOk;
}

ExitStatus RunDialog(const Arguments& arguments) {
  arguments.ExpectPositional(1, 1, "camera, analog or image");
  // Exactly one word is assured by the check above, so index 0 exists.
  const std::string which = arguments.Positional()[0];
  // The word picks the library function, and one call below serves all three. Any other word
  // throws before the camera is opened, so the pointer is never null at the call.
  int32_t (*open)(uint32_t, HWND) = nullptr;
  if (which == "camera") {
    open = Tavro_SetCameraDlg;
  } else if (which == "analog") {
    open = Tavro_SetAnalogDlg;
  } else if (which == "image") {
    open = Tavro_SetImageDlg;
  } else {
    throw UsageError("tavro dialog takes camera, analog or image, not " + which);
  }
  SayWhenOffScreen();
  const CameraSession camera(arguments);
  // The call returns when the dialog has ended, so the session stays open for as long as the
  // dialog uses its handle.
  camera.Check(open(camera.Handle(), nullptr) == 1, "running the dialog");
  return ExitStatus::kOk;
}

constexpr ValueOption kPreviewOptions[] = {{"--seconds"}, {"--mode"}};

const std::string kPreviewHelp =
    "Usage: tavro preview [--seconds N] [--mode M] [--device N]\n\n"
    "Shows live video in a window until its close box is pressed, N seconds have passed, or\n"
    "Ctrl-C (exit code 130) or SIGTERM (143) arrives.\n"
    "  --seconds N        close after N seconds\n"
    "  --mode M           colour mode in bits per pixel: 8, 16, 24, 32, 48 or 64\n"
    "  --device N         the camera's device number (default: the first attached)\n";

const std::string kDialogHelp =
    "Usage: tavro dialog camera|analog|image [--device N]\n\n"
    "Opens the camera's video format, analog or image filter dialog and returns when it is\n"
    "closed; what OK stores stays with the camera.\n"
    "  --device N         the camera's device number (default: the first attached)\n";

}  // namespace

// Must stay below kPreviewHelp, as kDialogCommand must below kDialogHelp, because these objects
// are initialised in the order they are written.
const Command kPreviewCommand{
    "preview", "show live video in a window", kPreviewHelp, kPreviewOptions, RunPreview,
};
const Command kDialogCommand{
    "dialog", "open a property dialog", kDialogHelp, {}, RunDialog,
};
