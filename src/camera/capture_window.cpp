// The capture window: the part of the sensor that is read out.
#include <algorithm>
#include <optional>
#include <string>

#include "camera/tavro.h"
#include "device/tavro518qx_sdk.h"
#include "platform/settings/settings_store.h"
#include "settings/settings_keys.h"
#include "settings/video_settings.h"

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

bool CTavro::ApplyCaptureWindow() {
  // Reprogramming the sensor reallocates the frame buffers, which a running transfer writes
  // into; the preparation of the next acquisition applies the window instead.
  if (AcquisitionRunning()) return true;
  // A window the driver refuses (too small, unknown sub-sampling) stays stored, so the next
  // preparation fails on it too instead of running on the old geometry.
  if (Driver()->SetFrameGeometry(m_nStartH, m_nStartV, m_nWidth, m_nHeight, m_format.SubSample()) != 0) {
    ReportError(ErrCaptureWindow);
    return false;
  }
  return true;
}

int CTavro::SetCaptureWindow(int32_t width, int32_t height) {
  if (!HasDriverElseReport()) return 0;
  if (!tv::RegKey::Open(settings::kSettingsKey)) {
    ReportError(ErrWindowOrPreset);
    return 0;
  }
  // The library keeps its presets under the camera's own key; presets placed directly under the
  // settings key by other tools are found too.
  std::optional<settings::CAPTUREWINDOW> preset =
      FindPreset(settings::CameraKey(m_nCameraNo), width, height);
  if (!preset) preset = FindPreset(settings::kSettingsKey, width, height);
  if (!preset) {
    ReportError(ErrWindowOrPreset);
    return 0;
  }
  m_nTotalH = preset->nTotalH;
  m_nTotalV = preset->nTotalV;
  m_nWidth = preset->nWidth;
  m_nHeight = preset->nHeight;
  m_nStartH = preset->nStartH;
  m_nStartV = preset->nStartV;
  m_nBufferCount = preset->nBufferCount;
  if (!CheckCaptureWindow()) {
    ReportError(ErrCaptureWindow);
    ResetCaptureWindow();
  }
  return ApplyCaptureWindow() ? 1 : 0;
}

int CTavro::SetCaptureWindowEx(int32_t totalH, int32_t startH, int32_t width, int32_t totalV,
                               int32_t startV, int32_t height) {
  if (!HasDriverElseReport()) return 0;
  m_nTotalH = totalH;
  m_nStartH = startH;
  m_nWidth = width;
  m_nTotalV = totalV;
  m_nStartV = startV;
  m_nHeight = height;
  // An invalid window stays stored: every preparation refuses it until a valid one is set.
  if (!CheckCaptureWindow()) {
    ReportError(ErrCaptureWindow);
    return 0;
  }
  return ApplyCaptureWindow() ? 1 : 0;
}

int CTavro::GetCaptureWindowEx(int32_t* totalH, int32_t* startH, int32_t* width, int32_t* totalV,
                               int32_t* startV, int32_t* height) const {
  Put(totalH, m_nTotalH);
  Put(startH, m_nStartH);
  Put(width, m_nWidth);
  Put(totalV, m_nTotalV);
  Put(startV, m_nStartV);
  Put(height, m_nHeight);
  return 1;
}
