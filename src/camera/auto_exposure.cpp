// Automatic exposure: the measurement of imaging decides the next exposure value or global gain,
// and the camera sends it to the sensor, keeps it in its analog settings and shows it in the analog
// dialog when that is open.
#include "imaging/measure/auto_exposure.h"

#include "camera/frame_pipeline.h"
#include "camera/pipeline_buffers.h"
#include "device/tavro518qx_sdk.h"
#include "dialogs/analog_dialog.h"

namespace camera {

int FramePipeline::AutoExposure(const CDibImage* raw) {
  const int32_t mode = m_analog.nAutoIris;
  if ((mode != imaging::kAutoExposureTime && mode != imaging::kAutoExposureGain) ||
      !IsRawFrame(raw) || m_device.Driver() == nullptr) {
    return 0;
  }
  const imaging::RawFrameView frame{raw->Bits(), raw->Width(), raw->Height(), raw->Stride(),
                                    raw->BytesPerPixel()};
  const bool gainMode = mode == imaging::kAutoExposureGain;
  const std::optional<int32_t> next = imaging::AutoExposureStep(
      frame, mode,
      gainMode ? m_device.Driver()->GetGlobalGain() : m_device.Driver()->GetExposure());
  if (!next) return 1;
  // The sensor's answer is not examined: a refused value leaves the driver on its old one, which
  // the next frame starts from again, while the stored copy holds the new one.
  if (gainMode) {
    m_device.Driver()->SetGlobalGain(static_cast<uint16_t>(*next));
    StoreGlobalGain(*next);
  } else {
    m_device.Driver()->SetExposure(static_cast<uint16_t>(*next));
    m_analog.nExposure = *next;
  }
  if (AnalogDialog* dialog = m_pAnalogDlg) {
    dialog->SetDlgItemInt(gainMode ? dialogs::kAnalogGlobalGainEdit : dialogs::kAnalogExposureEdit,
                          *next);
  }
  return 1;
}

void FramePipeline::StoreGlobalGain(int32_t gain) {
  m_analog.nGlobalGain = gain;
  m_analog.nColorR = m_analog.nColorG1 = m_analog.nColorG2 = m_analog.nColorB = gain;
}

}  // namespace camera
