/*
 * Owns one camera handle and its message window for the length of a command, and turns the
 * library's recorded error codes into exceptions. The plain constructor opens both; the one taking
 * arguments builds on it and then selects a device. Failures go through TakeErrors, which empties
 * the library's history, so a later failure does not report old codes again.
 */
#include "camera_session.h"

#include <iostream>

#include "arguments.h"
#include "tavro/tavro518qx.h"
#include "tool_failure.h"

CameraSession::CameraSession() {
  m_window = TvCreateMessageWindow();
  m_handle = Tavro_Initialize(m_window);
  if (m_handle == 0) {
    // The destructor does not run for a constructor that throws, so the window has to be destroyed
    // here.
    TvDestroyWindow(m_window);
    throw ToolFailure(ExitStatus::kCameraFailed, "out of memory for the camera");
  }
  // Initialisation reports what it had to repair (a stored capture window reset, say) or what it
  // could not set up; a command that then fails reports its own codes on top.
  for (int32_t code : TakeErrors()) {
    std::cerr << "tavro: warning: camera set-up: " << DescribeError(code) << '\n';
  }
}

// Once the delegated constructor has finished, the destructor runs even if this body throws, so a
// failed selection still releases the handle and the window.
CameraSession::CameraSession(const Arguments& arguments) : CameraSession() {
  if (const std::optional<int32_t> device = DeviceOption(arguments)) {
    Check(Tavro_SetDeviceNumber(m_handle, *device) == 1,
          "selecting device " + std::to_string(*device));
    m_device = *device;
  } else if (const std::optional<int32_t> first = FirstAttached()) {
    // The library starts on device 0, so a camera found there needs no selection.
    if (*first != m_device) {
      Check(Tavro_SetDeviceNumber(m_handle, *first) == 1,
            "selecting device " + std::to_string(*first));
    }
    m_device = *first;
  } else {
    throw ToolFailure(ExitStatus::kNoCamera, "no camera attached");
  }
}

CameraSession::~CameraSession() {
  // The handle goes first, because it was given the window to post its notifications to.
  Tavro_Release(m_handle);
  TvDestroyWindow(m_window);
}

std::optional<int32_t> CameraSession::FirstAttached() const {
  for (int32_t device = 0; device < kDeviceSlots; ++device) {
    // An empty slot is passed over, but a real failure in DeviceName throws and ends the search.
    if (DeviceName(device)) return device;
  }
  return std::nullopt;
}

void CameraSession::Check(bool succeeded, std::string_view operation,
                          std::string_view unexplained) const {
  if (!succeeded) throw CameraFailure(operation, TakeErrors(), unexplained);
}

std::vector<int32_t> CameraSession::TakeErrors() const {
  std::vector<int32_t> codes;
  while (const int32_t code = Tavro_GetLastError(m_handle)) codes.push_back(code);
  return codes;
}

std::optional<std::string> CameraSession::DeviceName(int32_t device) const {
  char name[256] = {};
  if (Tavro_GetDeviceName(m_handle, device, name, sizeof name) == 1) return std::string(name);
  // An absent device records exactly ErrDeviceUnavailable; anything else is a real failure.
  const std::vector<int32_t> codes = TakeErrors();
  // The whole list must be this single code; an empty list or an extra code counts as a failure.
  // Taking the codes also keeps an empty slot out of the next failure's report.
  if (codes == std::vector<int32_t>{ErrDeviceUnavailable}) return std::nullopt;
  throw CameraFailure("naming device " + std::to_string(device), codes);
}

int32_t CameraSession::FilterValue(int32_t id, std::string_view name) const {
  int32_t ok = 0;
  const int32_t value = Tavro_GetFilterValue(m_handle, id, &ok);
  // Success is judged by ok alone, so a value of 0 is returned like any other.
  Check(ok == 1, "reading " + std::string(name));
  return value;
}
