/*
 * Turns the library's numeric error codes into names, explanations and a ready ToolFailure. All
 * the lookups go through Find over one table, and each has fallback words for a code that is not
 * in it. DescribeError joins name, number and meaning, and CameraFailure puts one such line per
 * code under the failed operation.
 */
#include "error_text.h"

#include <algorithm>
#include <array>

#include "tavro/tavro518qx.h"

namespace {

struct ErrorText {
  int32_t code;
  std::string_view name;
  std::string_view meaning;
};

constexpr std::array kErrors{
    ErrorText{ErrNotAvailable, "ErrNotAvailable",
              "the camera cannot do this now: it was not initialised, the acquisition mode forbids "
              "it, an image or frame is missing, or a device read or write failed"},
    ErrorText{ErrDeviceUnavailable, "ErrDeviceUnavailable",
              "the device is not present, is held by another application, or cannot be selected"},
    ErrorText{ErrThreadCreate, "ErrThreadCreate",
              "a worker thread or its completion event cannot be created"},
    ErrorText{ErrWindowOrPreset, "ErrWindowOrPreset",
              "the preview window cannot be created, or there is no capture-window preset of that "
              "size"},
    ErrorText{ErrResource, "ErrResource",
              "out of a resource: an image buffer cannot be sized, a buffer or record is too "
              "small, or there is no image data"},
    ErrorText{ErrDeviceAccess, "ErrDeviceAccess",
              "the device refused a register access, or the continuous transfer cannot start"},
    ErrorText{ErrCaptureWindow, "ErrCaptureWindow",
              "the capture window (position, size, sub-sampling) is invalid"},
    ErrorText{ErrAcquisition, "ErrAcquisition",
              "acquisition cannot start, or a frame cannot be read or copied out"},
    ErrorText{ErrParameter, "ErrParameter",
              "an argument is out of range, or a required pointer or name is missing"},
    ErrorText{ErrNotSupported, "ErrNotSupported", "the camera model does not support this"},
    ErrorText{ErrFile, "ErrFile", "a file cannot be opened, or a file name cannot be converted"},
    ErrorText{ErrStreamStopped, "ErrStreamStopped",
              "the continuous transfer stopped or delivered no frame in time"},
};

// The pointer leads into the constant table, so it stays valid for the whole run; null means the
// code is not listed.
const ErrorText* Find(int32_t code) {
  for (const ErrorText& error : kErrors) {
    if (error.code == code) return &error;
  }
  return nullptr;
}

}  // namespace

std::string_view ErrorName(int32_t code) {
  const ErrorText* error = Find(code);
  return error ? error->name : "unknown error";
}

std::string_view ErrorMeaning(int32_t code) {
  const ErrorText* error = Find(code);
  return error ? error->meaning : "a code this tool does not know";
}

std::string DescribeError(int32_t code) {
  return std::string(ErrorName(code)) + " (" + std::to_string(code) +
         "): " + std::string(ErrorMeaning(code));
}

// Builds the failure but leaves throwing to the caller. With no codes, "setting the gain" becomes
// "setting the gain failed: the library recorded no reason". With two codes it becomes "setting
// the gain failed" and two indented lines, in the order given, and unexplained is not used.
ToolFailure CameraFailure(std::string_view operation, const std::vector<int32_t>& codes,
                          std::string_view unexplained) {
  std::string message = std::string(operation) + " failed";
  if (codes.empty()) message += ": " + std::string(unexplained);
  for (int32_t code : codes) message += "\n  " + DescribeError(code);
  // One such code anywhere in the list is enough to choose kNoCamera, whatever else was recorded.
  // An empty list gives kCameraFailed.
  const bool noCamera = std::ranges::find(codes, ErrDeviceUnavailable) != codes.end();
  return ToolFailure(noCamera ? ExitStatus::kNoCamera : ExitStatus::kCameraFailed, message);
}
