/*
 * Links the analog dialog to its camera: settings are read and written in the pipeline's analog
 * block under the frame lock, while the Send calls go to the driver. Neither path updates the
 * other here, so a change meant for both needs SetAnalog and the matching Send call.
 */
#include "camera/analog_dialog_port.h"

#include "device/tavro518qx_sdk.h"

namespace camera {

ANALOGBLOCK AnalogDialogPort::Analog() {
  // The block is copied out before the lock is released.
  const tv::CsLock frame(m_pipeline.FrameLock());
  return m_pipeline.Analog();
}

void AnalogDialogPort::SetAnalog(int32_t ANALOGBLOCK::*value, int32_t to) {
  const tv::CsLock frame(m_pipeline.FrameLock());
  m_pipeline.Analog().*value = to;
}

// The sensor takes 16-bit values.
void AnalogDialogPort::SendGlobalGain(int32_t gain) {
  // The cast keeps the low 16 bits: 65537 would be passed on as 1.
  m_driver.SetGlobalGain(static_cast<uint16_t>(gain));
}

void AnalogDialogPort::SendExposure(int32_t exposure) {
  m_driver.SetExposure(static_cast<uint16_t>(exposure));
}

void AnalogDialogPort::SendMirrorV(int32_t on) {
  // SetAnalogDlg releases this lock while the dialog runs, so it can be taken here.
  const tv::CsLock operation(m_csOperation);
  m_driver.SetMirrorV(on);
}

void AnalogDialogPort::SendMirrorH(int32_t on) {
  const tv::CsLock operation(m_csOperation);
  m_driver.SetMirrorH(on);
}

dialogs::AnalogLimits AnalogDialogPort::Limits() {
  // Filled by position: the order must match the fields of AnalogLimits.
  return {m_driver.GetMinGlobalGain(), m_driver.GetMaxGlobalGain(), m_driver.GetDefaultGlobalGain(),
          m_driver.GetMinExposure(), m_driver.GetMaxExposure()};
}

dialogs::ExposureTiming AnalogDialogPort::Timing() {
  const ExposureTime::LineTiming timing = m_exposure.Timing();
  return {timing.lineClocks, timing.offsetClocks, timing.clockPeriodMs};
}

}  // namespace camera
