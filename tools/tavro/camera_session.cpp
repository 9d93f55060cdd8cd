#include "camera_session.h"

#include <iostream>

#include "tavro/tavro518qx.h"
#include "tool_failure.h"

CameraSession::CameraSession() {
  m_handle = Tavro_Initialize(nullptr);
  if (m_handle == 0) throw ToolFailure(ExitStatus::kCameraFailed, "out of memory for the camera");
  // Initialisation reports what it had to repair (a stored capture window reset, say) or what it
  // could not set up; a command that then fails reports its own codes on top.
  for (int32_t code : TakeErrors()) {
    std::cerr << "tavro: warning: camera set-up: " << DescribeError(code) << '\n';
  }
}

CameraSession::~CameraSession() { Tavro_Release(m_handle); }

void CameraSession::Check(bool succeeded, std::string_view operation,
                          std::string_view unexplained) const {
  if (!succeeded) throw CameraFailure(operation, TakeErrors(), unexplained);
}

std::vector<int32_t> CameraSession::TakeErrors() const {
  std::vector<int32_t> codes;
  while (const int32_t code = Tavro_GetLastError(m_handle)) codes.push_back(code);
  return codes;
}

int32_t CameraSession::FilterValue(int32_t id, std::string_view name) const {
  int32_t ok = 0;
  const int32_t value = Tavro_GetFilterValue(m_handle, id, &ok);
  Check(ok == 1, "reading " + std::string(name));
  return value;
}
