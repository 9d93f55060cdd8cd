#include "camera/capture_window.h"

#include <algorithm>
#include <optional>
#include <string>

#include "device/tavro518qx_sdk.h"
#include "platform/settings/settings_store.h"
#include "settings/settings_keys.h"
#include "tavro/tavro518qx.h"

namespace camera {

namespace {

// The first preset below parentKey, in number order, of that effective size.
std::optional<settings::CAPTUREWINDOW> FindPreset(const std::string& parentKey, int32_t width,
                                                  int32_t height) {
  const std::vector<settings::CAPTUREWINDOW> presets = settings::ReadPresets(parentKey);
  const auto found = std::find_if(presets.begin(), presets.end(), [&](const auto& preset) {
    return preset.nWidth == width && preset.nHeight == height;
  });
  if (found == presets.end()) return std::nullopt;
  return *found;
}

void Put(int32_t* out, int32_t value) {
  if (out != nullptr) *out = value;
}

}  // namespace

CaptureWindow::CaptureWindow(CameraDevice& device, VideoFormat& format, ErrorReporter& errors)
    : m_device(device), m_format(format), m_errors(errors) {}

bool CaptureWindow::CheckCaptureWindow() const {
  switch (m_format.SubSample()) {
    case 1:
    case 2:
    case 3:
    case 17:
    case 18:
    case 19:
      return false;
    default:
      break;
  }
  const settings::CAPTUREWINDOW w = Settings();
  // 64-bit sums: stored values come from outside and may be anything.
  const int64_t right = int64_t{w.nStartH} + w.nWidth;
  const int64_t bottom = int64_t{w.nStartV} + w.nHeight;
  return w.nWidth >= 0 && w.nHeight >= 0 && w.nStartH >= 0 && w.nStartV >= 0 &&
         w.nWidth <= kSensorWidth && w.nStartH <= kSensorWidth && w.nHeight <= kSensorHeight &&
         w.nStartV <= kSensorHeight && right <= kSensorWidth && bottom <= kSensorHeight;
}

void CaptureWindow::ResetWhenInvalid() {
  if (CheckCaptureWindow()) return;
  m_errors.Report(ErrCaptureWindow);
  m_nTotalH = kSensorWidth;
  m_nWidth = kSensorWidth;
  m_nTotalV = kSensorHeight;
  m_nHeight = kSensorHeight;
  m_nStartH = 0;
  m_nStartV = 0;
}

int CaptureWindow::ApplyGeometry() {
  return m_device.Driver()->SetFrameGeometry(m_nStartH, m_nStartV, m_nWidth, m_nHeight,
                                             m_format.SubSample());
}

bool CaptureWindow::ApplyUnlessBusy(bool sensorBusy) {
  // Reprogramming the sensor reallocates the frame buffers, which a running transfer writes
  // into; the preparation of the next acquisition applies the window instead.
  if (sensorBusy) return true;
  // A window the driver refuses (too small, unknown sub-sampling) stays stored, so the next
  // preparation fails on it too instead of running on the old geometry.
  if (ApplyGeometry() != 0) {
    m_errors.Report(ErrCaptureWindow);
    return false;
  }
  return true;
}

int CaptureWindow::SetCaptureWindow(int32_t width, int32_t height, int cameraNo, bool sensorBusy) {
  if (!m_device.HasDriverElseReport()) return 0;
  if (!tv::RegKey::Open(settings::kSettingsKey)) {
    m_errors.Report(ErrWindowOrPreset);
    return 0;
  }
  // The library keeps its presets under the camera's own key; presets placed directly under the
  // settings key by other tools are found too.
  std::optional<settings::CAPTUREWINDOW> preset =
      FindPreset(settings::CameraKey(cameraNo), width, height);
  if (!preset) preset = FindPreset(settings::kSettingsKey, width, height);
  if (!preset) {
    m_errors.Report(ErrWindowOrPreset);
    return 0;
  }
  Replace(*preset);
  ResetWhenInvalid();
  return ApplyUnlessBusy(sensorBusy) ? 1 : 0;
}

int CaptureWindow::SetCaptureWindowEx(int32_t totalH, int32_t startH, int32_t width, int32_t totalV,
                                      int32_t startV, int32_t height, bool sensorBusy) {
  if (!m_device.HasDriverElseReport()) return 0;
  m_nTotalH = totalH;
  m_nStartH = startH;
  m_nWidth = width;
  m_nTotalV = totalV;
  m_nStartV = startV;
  m_nHeight = height;
  // An invalid window stays stored: every preparation refuses it until a valid one is set.
  if (!CheckCaptureWindow()) {
    m_errors.Report(ErrCaptureWindow);
    return 0;
  }
  return ApplyUnlessBusy(sensorBusy) ? 1 : 0;
}

int CaptureWindow::GetCaptureWindowEx(int32_t* totalH, int32_t* startH, int32_t* width,
                                      int32_t* totalV, int32_t* startV, int32_t* height) const {
  Put(totalH, m_nTotalH);
  Put(startH, m_nStartH);
  Put(width, m_nWidth);
  Put(totalV, m_nTotalV);
  Put(startV, m_nStartV);
  Put(height, m_nHeight);
  return 1;
}

settings::CAPTUREWINDOW CaptureWindow::Settings() const {
  return {m_nTotalH, m_nTotalV, m_nWidth, m_nHeight, m_nStartH, m_nStartV, m_nBufferCount};
}

void CaptureWindow::Replace(const settings::CAPTUREWINDOW& window) {
  m_nTotalH = window.nTotalH;
  m_nTotalV = window.nTotalV;
  m_nWidth = window.nWidth;
  m_nHeight = window.nHeight;
  m_nStartH = window.nStartH;
  m_nStartV = window.nStartV;
  m_nBufferCount = window.nBufferCount;
}

}  // namespace camera
