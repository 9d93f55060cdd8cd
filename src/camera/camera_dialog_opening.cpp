// The camera dialog's opening: acquisition stopped or paused around it, the stored video format
// reloaded after OK, and the dialog's view of the store.
#include "camera/tavro.h"
#include "device/tavro518qx_sdk.h"
#include "dialogs/camera_dialog.h"

namespace {

// The presets and video format of the device the camera had selected when the dialog opened.
class DevicePresetTable final : public dialogs::CameraDialogPort {
 public:
  DevicePresetTable(CTavro& camera, int device) : m_camera(camera), m_nDevice(device) {}

  int LoadPresetTable(settings::PRESETTABLE& table) override {
    return m_camera.LoadPresetTable(m_nDevice, table);
  }
  int SavePresetTable(const settings::PRESETTABLE& table) override {
    return m_camera.SavePresetTable(m_nDevice, table);
  }

 private:
  CTavro& m_camera;
  const int m_nDevice;
};

}  // namespace

int CTavro::SetCameraDlg(HWND parent, uint32_t owner) {
  // Checked before the operation lock, which the open dialog holds: a second opening from another
  // thread is refused rather than left waiting.
  const camera::DialogSlot::Claim claim(m_cameraDialog);
  if (!claim.Taken()) {
    ReportError(ErrNotAvailable);
    return 0;
  }
  const tv::CsLock operation(m_csOperation);
  if (!HasDriverElseReport()) return 0;

  const int32_t mode = m_acquisition.Mode();
  // A stop gives up the frame target; a callback preview takes it up again afterwards.
  const camera::Acquisition::FrameTarget target = m_acquisition.CurrentFrameTarget();
  if (mode == kModePreview || mode == kModeCapture) m_acquisition.StopPreview();
  if (mode == kModeTrigger) m_acquisition.PauseTrigger();

  DevicePresetTable store(*this, Driver()->GetDeviceIndex());
  dialogs::CameraDialog dialog(store);
  const bool accepted = dialog.Run(parent, owner) == tv::kIdOk;
  if (accepted) {
    LoadCaptureWindowPreset();
    // The frame lock keeps the colour mode and the images it selects consistent for whoever
    // reads the output image meanwhile.
    const tv::CsLock frame(m_pipeline.FrameLock());
    LoadVideoSettings();
  }

  if (mode == kModePreview) {
    m_acquisition.SetFrameTarget(target.window, target.buffer, target.size, target.topDown);
    if (!m_acquisition.StartPreview()) m_acquisition.SetFrameTarget(nullptr, nullptr, 0, 0);
  } else if (mode == kModeCapture) {
    m_acquisition.Capture();
  } else if (mode == kModeTrigger) {
    m_acquisition.ResumeTrigger(accepted);
  }
  return 1;
}
