// The camera operations that read or write one setting.
#include "camera/tavro.h"
#include "device/tavro518qx_sdk.h"

int CTavro::SetAutoIris(uint32_t mode) {
  const tv::CsLock operation(m_csOperation);
  // The mode is unsigned, so -1 wraps to a huge value and fails this one check too; 0, 1 and 2
  // pass.
  if (mode > 2) {
    PostErrorOnly(ErrParameter);
    return 0;
  }
  const tv::CsLock frame(m_pipeline.FrameLock());
  m_pipeline.Analog().nAutoIris = static_cast<int32_t>(mode);
  return 1;
}

int CTavro::GetMirrorH() {
  if (!HasDriverElseReport()) return 0;
  const tv::CsLock frame(m_pipeline.FrameLock());
  return m_pipeline.Analog().nMirrorH;
}

// Unlike in GetMirrorH, a missing driver is posted but not recorded, so TakeLastError does not
// return it.
int CTavro::GetMirrorV() {
  if (!HasDriverElsePost()) return 0;
  const tv::CsLock frame(m_pipeline.FrameLock());
  return m_pipeline.Analog().nMirrorV;
}

// The field is only bound by reference here; PassMirror writes it under the frame lock.
int CTavro::SetMirrorH(int32_t flag) {
  return HasDriverElseReport()
             ? PassMirror(flag, &CTavro518QXRQTSdk::SetMirrorH, m_pipeline.Analog().nMirrorH)
             : 0;
}

int CTavro::SetMirrorV(int32_t flag) {
  return HasDriverElsePost()
             ? PassMirror(flag, &CTavro518QXRQTSdk::SetMirrorV, m_pipeline.Analog().nMirrorV)
             : 0;
}

int CTavro::PassMirror(int32_t flag, int (CTavro518QXRQTSdk::*send)(int), int32_t& stored) {
  const tv::CsLock operation(m_csOperation);
  // Any non-zero flag, such as 5 or -1, becomes 1.
  const int32_t on = flag != 0 ? 1 : 0;
  // The driver only records the flag; the picture is mirrored by the image pipeline.
  (Driver()->*send)(on);
  const tv::CsLock frame(m_pipeline.FrameLock());
  stored = on;
  return 1;
}

int CTavro::SetRealExposureTime(int32_t microseconds) {
  const tv::CsLock operation(m_csOperation);
  // Taken after the operation lock, as in SetAutoIris; the reverse order could deadlock two
  // threads.
  const tv::CsLock frame(m_pipeline.FrameLock());
  return m_exposure.SetRealExposureTime(microseconds, m_pipeline.Analog().nExposure);
}

int CTavro::GetRealExposureTime(int32_t* ok) {
  // Keeps the worker's automatic exposure from changing nExposure during the call.
  const tv::CsLock frame(m_pipeline.FrameLock());
  return m_exposure.GetRealExposureTime(ok, m_pipeline.Analog().nExposure);
}
