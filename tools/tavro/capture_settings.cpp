/*
 * Reads the capture options of a command line into optional values, then puts the ones given onto
 * an open camera for the length of a scope. CaptureSettings only parses, so a bad number fails
 * before the camera is touched. AppliedCaptureSettings reads each value it is about to change,
 * sets the new one, and its destructor writes the old one back. An option left out stays empty and
 * its camera setting is neither read nor written.
 */
#include "capture_settings.h"

#include <limits>
#include <string>

#include "camera_session.h"
#include "filter_names.h"
#include "tavro/tavro518qx.h"
#include "tool_failure.h"

namespace {

std::array<int32_t, 4> ParseWindow(const std::string& text) {
  std::array<int32_t, 4> numbers{};
  size_t start = 0;
  for (size_t i = 0; i < numbers.size(); ++i) {
    const size_t comma = text.find(',', start);
    const bool last = i + 1 == numbers.size();
    // The first three passes need a comma and the fourth must find none. "1,2,3" fails on the
    // third pass, where no comma is left, and "1,2,3,4,5" fails on the fourth, where one still is.
    if (last != (comma == std::string::npos)) {
      throw UsageError("invalid window '" + text + "': expected X,Y,W,H");
    }
    const std::string part = text.substr(start, last ? std::string::npos : comma - start);
    numbers[i] = ParseInteger(part, "window number", 0, std::numeric_limits<int32_t>::max());
    // On the last pass comma is npos and this wraps to 0, which does no harm because the loop ends
    // there.
    start = comma + 1;
  }
  return numbers;
}

}  // namespace

CaptureSettings::CaptureSettings(const Arguments& arguments) {
  if (const std::optional<std::string> text = arguments.Value("--window")) {
    window = ParseWindow(*text);
  }
  if (const std::optional<std::string> us = arguments.Value("--exposure-us")) {
    exposureUs = ParseInteger(*us, "exposure time", 1, std::numeric_limits<int32_t>::max());
  }
  if (const std::optional<std::string> value = arguments.Value("--gain")) {
    gain = ParseInteger(*value, "gain", 0, 1023);
  }
}

AppliedCaptureSettings::AppliedCaptureSettings(const CaptureSettings& settings,
                                               const CameraSession& camera)
    : m_camera(camera) {
  const uint32_t handle = camera.Handle();
  if (settings.window) {
    CAMERAINFO info{};
    info.nSize = sizeof info;
    std::array<int32_t, 6> previous{};
    camera.Check(Tavro_GetCaptureWindowEx(handle, &previous[0], &previous[1], &previous[2],
                                          &previous[3], &previous[4], &previous[5]) == 1,
                 "reading the capture window");
    m_previousWindow = previous;
    camera.Check(Tavro_GetCameraInfo(handle, &info) == 1, "reading the camera information");
    const auto [x, y, width, height] = *settings.window;
    // The arguments run total, start, size across and then down, the same order in which the six
    // previous values were read, so the destructor can pass them back by index. The totals here
    // are the full sensor size.
    camera.Check(Tavro_SetCaptureWindowEx(handle, info.nSensorWidth, x, width, info.nSensorHeight,
                                          y, height) == 1,
                 "setting the capture window " + std::to_string(width) + " x " +
                     std::to_string(height) + " at " + std::to_string(x) + ", " +
                     std::to_string(y));
  }
  if (settings.exposureUs) {
    // Saved as the sensor's filter value although the new time is set in microseconds, so
    // restoring needs no conversion.
    m_previousExposure = camera.FilterValue(FindFilter("ExposureTime")->id, "ExposureTime");
    camera.Check(Tavro_SetRealExposureTime(handle, *settings.exposureUs) == 1,
                 "setting the exposure time to " + std::to_string(*settings.exposureUs) + " us");
  }
  if (settings.gain) {
    m_previousGain = camera.FilterValue(FindFilter("GlobalGain")->id, "GlobalGain");
    camera.Check(Tavro_SetGlobalGain(handle, *settings.gain) == 1,
                 "setting the gain to " + std::to_string(*settings.gain));
  }
}

AppliedCaptureSettings::~AppliedCaptureSettings() {
  // Best effort: the command's own result has been decided by now.
  const uint32_t handle = m_camera.Handle();
  // Undone in the reverse of the order in which the constructor applied them.
  if (m_previousGain) Tavro_SetFilterValue(handle, FindFilter("GlobalGain")->id, *m_previousGain);
  if (m_previousExposure) {
    Tavro_SetFilterValue(handle, FindFilter("ExposureTime")->id, *m_previousExposure);
  }
  if (m_previousWindow) {
    const auto& w = *m_previousWindow;
    Tavro_SetCaptureWindowEx(handle, w[0], w[1], w[2], w[3], w[4], w[5]);
  }
  // Takes the codes the restoring calls may have recorded and drops them, as their return values
  // are ignored too.
  m_camera.TakeErrors();
}
