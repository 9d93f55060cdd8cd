#pragma once

// What the tool's exit code tells a script.
enum class ExitStatus : int {
  kOk = 0,
  kCameraFailed = 1,  // a camera operation failed
  kUsage = 2,         // bad command line
  kNoCamera = 3,      // no camera attached, or the chosen one is absent or held elsewhere
};
