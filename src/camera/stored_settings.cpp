// The camera's side of the stored settings and configuration files: which of its members each
// settings group fills, and the driver updates that follow a load.
#include "camera/tavro.h"
#include "camera/narrow_name.h"
#include "device/tavro518qx_sdk.h"
#include "settings/device_settings.h"
#include "settings/video_settings.h"

int CTavro::LoadCaptureWindowPreset() {
  settings::CAPTUREWINDOW window = m_window.Settings();
  const int loaded = settings::LoadCaptureWindowPreset(m_nCameraNo, window);
  m_window.Replace(window);
  return loaded;
}

int CTavro::LoadVideoSettings() {
  settings::VIDEOSETTINGS video = m_format.Settings();
  const int loaded = settings::LoadVideoSettings(m_nCameraNo, video);
  m_format.Replace(video);
  return loaded;
}

int CTavro::LoadAnalogSettings(int device) {
  const int mirrorV = Driver() ? Driver()->GetMirrorV() : 0;
  const int mirrorH = Driver() ? Driver()->GetMirrorH() : 0;
  return settings::LoadAnalogSettings(device, m_analog, settings::AnalogDefaults(mirrorV, mirrorH));
}

void CTavro::LoadDeviceSettings(int device) {
  settings::LoadFilterSettings(device, m_filter);
  settings::LoadGraySettings(device, m_filter);
  LoadAnalogSettings(device);
  if (!Driver()) return;
  // The sensor takes 16-bit values and refuses or clamps what it cannot use; the stored values
  // stay in m_analog as they are.
  Driver()->SetGlobalGain(static_cast<uint16_t>(m_analog.nGlobalGain));
  Driver()->SetExposure(static_cast<uint16_t>(m_analog.nExposure));
  Driver()->SetMirrorV(m_analog.nMirrorV);
  Driver()->SetMirrorH(m_analog.nMirrorH);
}

void CTavro::SaveDeviceSettings(int device) {
  // A save that fails is not the application's concern; the next save tries again.
  settings::SaveAnalogSettings(device, m_analog);
  settings::SaveFilterSettings(device, m_filter);
  settings::SaveGraySettings(device, m_filter);
}

int CTavro::LoadPresetTable(settings::PRESETTABLE& table) {
  return settings::LoadPresetTable(m_nCameraNo, table);
}

int CTavro::SavePresetTable(const settings::PRESETTABLE& table) {
  return settings::SavePresetTable(m_nCameraNo, table);
}

int CTavro::LoadConfigFile(const char* name) {
  std::vector<CONFIGENTRY> entries;
  if (!settings::ReadConfigFile(name, entries)) return 0;
  // The lock is held only for the exchange; the previous entries are freed after it.
  tv::CsLock lock(m_csConfig);
  m_configData.swap(entries);
  return 1;
}

int CTavro::LoadConfigFileW(const char16_t* name) {
  const CNarrowName narrow(name);
  if (!narrow.IsValid()) {
    ReportError(ErrFile);
    return 0;
  }
  return LoadConfigFile(narrow.Get());
}
