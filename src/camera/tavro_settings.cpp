// The camera operations that read or write one setting or forward one device request.
#include "camera/tavro.h"
#include "device/tavro518qx_sdk.h"

namespace {

constexpr int kIoPort = 7;

void SetFlag(int32_t* flag, int32_t value) {
  if (flag != nullptr) *flag = value;
}

}  // namespace

bool CTavro::AcquisitionRunning() const { return m_nMode.load() != kModeIdle; }

int CTavro::SetAutoIris(uint32_t mode) {
  if (mode > 2) {
    PostErrorOnly(ErrParameter);
    return 0;
  }
  m_analog.nAutoIris = static_cast<int32_t>(mode);
  return 1;
}

int CTavro::GetMirrorH() {
  if (!HasDriverElseReport()) return 0;
  return m_analog.nMirrorH;
}

int CTavro::GetMirrorV() {
  if (!HasDriverElsePost()) return 0;
  return m_analog.nMirrorV;
}

int CTavro::SetMirrorH(int32_t flag) {
  return HasDriverElseReport() ? PassMirror(flag, &CTavro518QXRQTSdk::SetMirrorH, m_analog.nMirrorH)
                               : 0;
}

int CTavro::SetMirrorV(int32_t flag) {
  return HasDriverElsePost() ? PassMirror(flag, &CTavro518QXRQTSdk::SetMirrorV, m_analog.nMirrorV)
                             : 0;
}

int CTavro::PassMirror(int32_t flag, int (CTavro518QXRQTSdk::*send)(int), int32_t& stored) {
  const int32_t on = flag != 0 ? 1 : 0;
  // The driver only records the flag; the picture is mirrored by the image pipeline.
  (Driver()->*send)(on);
  stored = on;
  return 1;
}

int CTavro::ReadRegister(int32_t address, int32_t* ok) {
  SetFlag(ok, 0);
  if (!HasDriverElseReport()) return 0;
  int value = 0;
  if (!Driver()->ReadSensorRegister(address & 0xFF, &value)) {
    ReportError(ErrDeviceAccess);
    return 0;
  }
  SetFlag(ok, 1);
  return value;
}

int CTavro::WriteRegister(int32_t address, int32_t value) {
  if (!HasDriverElseReport()) return 0;
  if (!Driver()->WriteSensorRegister(address & 0xFF, value)) {
    ReportError(ErrDeviceAccess);
    return 0;
  }
  return 1;
}

int CTavro::ReadSromID(int32_t address, int32_t* ok) {
  uint8_t byte = 0;
  if (!Driver() || !Driver()->ReadSromByte(address & 0xFF, &byte)) {
    SetFlag(ok, 0);
    PostErrorOnly(ErrNotAvailable);
    return 0;
  }
  SetFlag(ok, 1);
  return byte;
}

int CTavro::WriteSromID(int32_t address, int32_t value) {
  if (!Driver() || !Driver()->WriteSromByte(address & 0xFF, value & 0xFF)) {
    PostErrorOnly(ErrNotAvailable);
    return 0;
  }
  return 1;
}

int CTavro::GetIOPort(uint8_t* value) {
  if (!HasDriverElsePost()) return 0;
  if (value == nullptr) {
    PostErrorOnly(ErrParameter);
    return 0;
  }
  // A failed read leaves 0 in *value; say so rather than hand that out as the port's state.
  return Driver()->ReadPort(kIoPort, value) ? 1 : 0;
}

int CTavro::SetIOPort(int32_t value) {
  if (!HasDriverElsePost()) return 0;
  return Driver()->WritePort(kIoPort, value & 0xFF);
}

int CTavro::SetRealExposureTime(int32_t microseconds) {
  const tv::CsLock frame(m_csFrame);
  return m_exposure.SetRealExposureTime(microseconds, m_analog.nExposure);
}

int CTavro::GetRealExposureTime(int32_t* ok) {
  const tv::CsLock frame(m_csFrame);
  return m_exposure.GetRealExposureTime(ok, m_analog.nExposure);
}
