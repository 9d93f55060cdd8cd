// The model's fixed properties, and exposure in microseconds.
#include "camera/tavro.h"
#include "device/tavro518qx_sdk.h"

namespace {

// The driver's constants are 16-bit quantities.
int32_t Widened(int value) { return static_cast<uint16_t>(value); }

}  // namespace

int CTavro::GetCameraInfo(CAMERAINFO* info) {
  if (!HasDriverElseReport()) return 0;
  if (info == nullptr) {
    ReportError(ErrParameter);
    return 0;
  }
  // The caller fills in nSize beforehand. A smaller structure is refused before any field is
  // written; a larger one passes, and nSize itself is left as it was.
  if (info->nSize < static_cast<int32_t>(sizeof(CAMERAINFO))) {
    ReportError(ErrResource);
    return 0;
  }
  info->nSensorWidth = CTavro518QXRQTSdk::kSensorWidth;
  info->nSensorHeight = CTavro518QXRQTSdk::kSensorHeight;
  info->nMinGlobalGain = 0;
  // Reads the 16 bits as unsigned: a driver value of -1 would come out as 65535.
  info->nMaxGlobalGain = Widened(Driver()->GetMaxGlobalGain());
  info->nReserved1 = 0;
  info->nReserved2 = 0;
  info->nMinExposure = Widened(Driver()->GetMinExposure());
  info->nMaxExposure = Widened(Driver()->GetMaxExposure());
  return 1;
}

int CTavro::SetRealExposureTime(int32_t microseconds) {
  // The stored exposure is part of the analog block, so the frame lock is held until the exposure
  // part has finished with it.
  const tv::CsLock frame(m_csFrame);
  return m_exposure.SetRealExposureTime(microseconds, m_analog.nExposure);
}

int CTavro::GetRealExposureTime(int32_t* ok) {
  const tv::CsLock frame(m_csFrame);
  return m_exposure.GetRealExposureTime(ok, m_analog.nExposure);
}
