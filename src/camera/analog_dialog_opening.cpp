// The analog dialog's opening and closing on the camera: it starts from the driver's values and,
// unless it ends with OK, puts back what the camera had when it opened.
#include "camera/analog_dialog_port.h"
#include "camera/tavro.h"
#include "device/tavro518qx_sdk.h"
#include "dialogs/analog_dialog.h"

namespace {

// The driver's gain, exposure and mirror flags with the colour gains at 0; the auto-iris mode of
// analog stays.
void TakeFromDriver(const CTavro518QXRQTSdk& driver, ANALOGBLOCK& analog) {
  analog.nGlobalGain = static_cast<uint16_t>(driver.GetGlobalGain());
  analog.nColorG1 = analog.nColorR = analog.nColorB = analog.nColorG2 = 0;
  analog.nExposure = static_cast<uint16_t>(driver.GetExposure());
  analog.nMirrorV = driver.GetMirrorV();
  analog.nMirrorH = driver.GetMirrorH();
}

}  // namespace

int CTavro::SetAnalogDlg(HWND parent, uint32_t owner) {
  {
    const tv::CsLock operation(m_csOperation);
    if (!HasDriverElseReport()) return 0;
  }
  // The driver lives as long as the camera, which this call keeps alive.
  CTavro518QXRQTSdk& driver = *Driver();
  camera::AnalogDialogPort port(driver, m_pipeline, m_exposure, m_csOperation);
  AnalogDialog dialog(port);

  ANALOGBLOCK kept{};
  {
    const tv::CsLock operation(m_csOperation);
    bool alreadyOpen = false;
    {
      const tv::CsLock frame(m_pipeline.FrameLock());
      alreadyOpen = m_pipeline.AnalogDlg() != nullptr;
      if (!alreadyOpen) {
        TakeFromDriver(driver, m_pipeline.Analog());
        kept = m_pipeline.Analog();
        m_pipeline.AnalogDlg() = &dialog;
      }
    }
    // One analog dialog per camera: each restores what it found, over the other's changes.
    if (alreadyOpen) {
      ReportError(ErrNotAvailable);
      return 0;
    }
  }

  const bool ok = dialog.Run(parent, owner) == tv::kIdOk;

  const tv::CsLock operation(m_csOperation);
  if (!ok) {
    driver.SetGlobalGain(static_cast<uint16_t>(kept.nGlobalGain));
    driver.SetExposure(static_cast<uint16_t>(kept.nExposure));
    driver.SetMirrorV(kept.nMirrorV);
    driver.SetMirrorH(kept.nMirrorH);
  }
  const tv::CsLock frame(m_pipeline.FrameLock());
  if (!ok) m_pipeline.Analog() = kept;
  m_pipeline.AnalogDlg() = nullptr;
  return 1;
}
