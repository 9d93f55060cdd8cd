// The camera operations that read or write one setting or forward one device request.
#include "camera/color_mode.h"
#include "camera/tavro.h"
#include "device/tavro518qx_sdk.h"

namespace {

constexpr int kIoPort = 7;

void SetFlag(int32_t* flag, int32_t value) {
  if (flag != nullptr) *flag = value;
}

}  // namespace

int CTavro::SetColorMode(int32_t bitsPerPixel) {
  const int index = ColorModeForBits(bitsPerPixel);
  if (index < 0) {
    ReportError(ErrParameter);
    return 0;
  }
  m_nColorMode = index;
  return 1;
}

int CTavro::GetColorMode() const {
  return IsColorMode(m_nColorMode) ? kColorModes[m_nColorMode].nReportedBits : -1;
}

int CTavro::SetSubSample(int32_t code) {
  if (code != 0) return 0;
  m_nSubSample = code;
  return 1;
}

int CTavro::SetAutoIris(uint32_t mode) {
  if (mode > 2) {
    PostErrorOnly(ErrParameter);
    return 0;
  }
  m_analog.nAutoIris = static_cast<int32_t>(mode);
  return 1;
}

int CTavro::SetWaitTime(int32_t milliseconds) {
  if (milliseconds < 0) return 0;
  m_nWaitTime = milliseconds;
  return 1;
}

int CTavro::GetMirrorH() {
  if (!m_pDriver) {
    ReportError(ErrNotAvailable);
    return 0;
  }
  return m_analog.nMirrorH;
}

int CTavro::GetMirrorV() {
  if (!m_pDriver) {
    PostErrorOnly(ErrNotAvailable);
    return 0;
  }
  return m_analog.nMirrorV;
}

int CTavro::SetMirrorH(int32_t flag) {
  if (!m_pDriver) {
    ReportError(ErrNotAvailable);
    return 0;
  }
  const int32_t on = flag != 0 ? 1 : 0;
  m_pDriver->SetMirrorH(on);
  m_analog.nMirrorH = on;
  return 1;
}

int CTavro::SetMirrorV(int32_t flag) {
  if (!m_pDriver) {
    PostErrorOnly(ErrNotAvailable);
    return 0;
  }
  const int32_t on = flag != 0 ? 1 : 0;
  m_pDriver->SetMirrorV(on);
  m_analog.nMirrorV = on;
  return 1;
}

int CTavro::ReadRegister(int32_t address, int32_t* ok) {
  SetFlag(ok, 0);
  if (!m_pDriver) {
    ReportError(ErrNotAvailable);
    return 0;
  }
  int value = 0;
  if (!m_pDriver->ReadSensorRegister(address & 0xFF, &value)) {
    ReportError(ErrDeviceAccess);
    return 0;
  }
  SetFlag(ok, 1);
  return value;
}

int CTavro::WriteRegister(int32_t address, int32_t value) {
  if (!m_pDriver) {
    ReportError(ErrNotAvailable);
    return 0;
  }
  if (!m_pDriver->WriteSensorRegister(address & 0xFF, value)) {
    ReportError(ErrDeviceAccess);
    return 0;
  }
  return 1;
}

int CTavro::ReadSromID(int32_t address, int32_t* ok) {
  uint8_t byte = 0;
  if (!m_pDriver || !m_pDriver->ReadSromByte(address & 0xFF, &byte)) {
    SetFlag(ok, 0);
    PostErrorOnly(ErrNotAvailable);
    return 0;
  }
  SetFlag(ok, 1);
  return byte;
}

int CTavro::WriteSromID(int32_t address, int32_t value) {
  if (!m_pDriver || !m_pDriver->WriteSromByte(address & 0xFF, value & 0xFF)) {
    PostErrorOnly(ErrNotAvailable);
    return 0;
  }
  return 1;
}

int CTavro::GetIOPort(uint8_t* value) {
  if (!m_pDriver) {
    PostErrorOnly(ErrNotAvailable);
    return 0;
  }
  if (value == nullptr) {
    PostErrorOnly(ErrParameter);
    return 0;
  }
  // A failed read leaves 0 in *value; say so rather than hand that out as the port's state.
  return m_pDriver->ReadPort(kIoPort, value) ? 1 : 0;
}

int CTavro::SetIOPort(int32_t value) {
  if (!m_pDriver) {
    PostErrorOnly(ErrNotAvailable);
    return 0;
  }
  return m_pDriver->WritePort(kIoPort, value & 0xFF);
}
