#include "camera/tavro.h"

#include <new>

#include "camera/color_mode.h"
#include "device/tavro518qx_sdk.h"
#include "imaging/dib_image.h"
#include "platform/clock/clock.h"

namespace {

// The seven image buffers of the frames, in the order Init creates them; the preview window's
// display image comes last.
constexpr std::unique_ptr<CDibImage> CTavro::*kImages[] = {
    &CTavro::m_pImage8,  &CTavro::m_pImage16, &CTavro::m_pImage24,  &CTavro::m_pImage32,
    &CTavro::m_pImage48, &CTavro::m_pImage64, &CTavro::m_pImageWork};

}  // namespace

CTavro::CTavro() : m_dwRateTime(tv::TimeGetTime()) {
  m_frameRecords.fill({sizeof(FRAMEINFO), 0, 0, 0, 0, 0, nullptr});
}

// Runs on the application thread whose call released the camera last, never on a worker.
CTavro::~CTavro() {
  // Window, workers and recording end first: then nothing changes the settings while they are
  // saved, and nothing uses the buffers freed below.
  Close();
  if (Driver()) SaveDeviceSettings(Driver()->GetDeviceIndex());
  m_device.Close();
  for (auto image : kImages) (this->*image).reset();
}

bool CTavro::CreateDriverAndImages() {
  bool complete = m_device.CreateDriver();
  for (auto image : kImages) {
    (this->*image).reset(new (std::nothrow) CDibImage);
    complete = complete && (this->*image) != nullptr;
  }
  return m_preview.CreateDisplayImage() && complete;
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

CDibImage* CTavro::ImageForMode() const {
  const int32_t mode = m_format.ColorModeIndex();
  // The first six buffers are the output images of modes 0 to 5.
  return IsColorMode(mode) ? (this->*kImages[mode]).get() : nullptr;
}

CDibImage* CTavro::RawImageForMode() const {
  if (!IsColorMode(m_format.ColorModeIndex())) return nullptr;
  return IsSixteenBitTransfer() ? m_pImage16.get() : m_pImage8.get();
}
