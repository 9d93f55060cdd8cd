#include "camera/tavro.h"

#include <new>

#include "camera/color_mode.h"
#include "device/tavro518qx_sdk.h"
#include "imaging/dib_image.h"
#include "platform/clock/clock.h"

CTavro::CTavro() = default;

// Runs on the application thread whose call released the camera last, never on a worker.
CTavro::~CTavro() {
  // Window, workers and recording end first: then nothing changes the settings while they are
  // saved, and nothing uses the buffers freed below.
  Close();
  if (Driver()) SaveDeviceSettings(Driver()->GetDeviceIndex());
  m_device.Close();
  m_pipeline.FreeImages();
}

bool CTavro::CreateDriverAndImages() {
  const bool driver = m_device.CreateDriver();
  const bool images = m_pipeline.CreateImages();
  return m_preview.CreateDisplayImage() && driver && images;
}

int CTavro::Init(HWND appWindow) {
  // The window is stored only after this step, so a failure here is recorded but not posted.
  if (!m_device.OpenDeviceTable()) {
    ReportError(ErrResource);
    return 0;
  }
  const bool complete = CreateDriverAndImages();
  m_errors.SetAppWindow(appWindow);
  if (!complete) {
    ReportError(ErrResource);
    return 0;
  }
  LoadCaptureWindowPreset();
  Driver()->InitializeSensor();
  m_window.ResetWhenInvalid();
  // A geometry the driver refuses is caught again by every preparation, which reports it.
  m_window.ApplyGeometry();
  m_preview.PlaceAtCaptureSize();
  LoadDeviceSettings(Driver()->GetDeviceIndex());
  LoadVideoSettings();
  return 1;
}

void CTavro::ReportError(int32_t code) { m_errors.Report(code); }

void CTavro::PostErrorOnly(int32_t code) { m_errors.Post(code); }
