#include "camera/stored_settings.h"

#include "camera/narrow_name.h"
#include "device/tavro518qx_sdk.h"
#include "settings/device_settings.h"
#include "tavro/tavro518qx.h"

namespace camera {

StoredSettings::StoredSettings(CameraDevice& device, CaptureWindow& window, VideoFormat& format,
                               ErrorReporter& errors, ANALOGBLOCK& analog, FILTERBLOCK& filter)
    : m_device(device),
      m_window(window),
      m_format(format),
      m_errors(errors),
      m_analog(analog),
      m_filter(filter) {}

int StoredSettings::LoadCaptureWindowPreset(int cameraNo) {
  settings::CAPTUREWINDOW window = m_window.Settings();
  const int loaded = settings::LoadCaptureWindowPreset(cameraNo, window);
  m_window.Replace(window);
  return loaded;
}

int StoredSettings::LoadVideoSettings(int cameraNo) {
  settings::VIDEOSETTINGS video = m_format.Settings();
  const int loaded = settings::LoadVideoSettings(cameraNo, video);
  m_format.Replace(video);
  return loaded;
}

void StoredSettings::LoadDeviceSettings(int device) {
  settings::LoadFilterSettings(device, m_filter);
  settings::LoadGraySettings(device, m_filter);
  CTavro518QXRQTSdk* driver = m_device.Driver();
  const int mirrorV = driver ? driver->GetMirrorV() : 0;
  const int mirrorH = driver ? driver->GetMirrorH() : 0;
  settings::LoadAnalogSettings(device, m_analog, settings::AnalogDefaults(mirrorV, mirrorH));
  m_loadedAnalog = m_analog;
  m_loadedFilter = m_filter;
  if (!driver) return;
  // The sensor takes 16-bit values and refuses or clamps what it cannot use; the stored values
  // stay in m_analog as they are.
  driver->SetGlobalGain(static_cast<uint16_t>(m_analog.nGlobalGain));
  driver->SetExposure(static_cast<uint16_t>(m_analog.nExposure));
  driver->SetMirrorV(m_analog.nMirrorV);
  driver->SetMirrorH(m_analog.nMirrorH);
}

void StoredSettings::SaveDeviceSettings(int device) {
  // A save that fails is not the application's concern; the next save tries again.
  if (settings::SaveAnalogSettings(device, m_analog, &m_loadedAnalog)) m_loadedAnalog = m_analog;
  const bool filter = settings::SaveFilterSettings(device, m_filter, &m_loadedFilter);
  const bool gray = settings::SaveGraySettings(device, m_filter, &m_loadedFilter);
  // One copy holds both filter groups: it moves on only when both reached the store.
  if (filter && gray) m_loadedFilter = m_filter;
}

int StoredSettings::LoadPresetTable(int device, settings::PRESETTABLE& table) {
  return settings::LoadPresetTable(device, table);
}

int StoredSettings::SavePresetTable(int device, const settings::PRESETTABLE& table) {
  return settings::SavePresetTable(device, table);
}

int StoredSettings::LoadConfigFile(const char* name) {
  std::vector<CONFIGENTRY> entries;
  if (!settings::ReadConfigFile(name, entries)) return 0;
  // The lock is held only for the exchange; the previous entries are freed after it.
  tv::CsLock lock(m_csConfig);
  m_configData.swap(entries);
  return 1;
}

int StoredSettings::LoadConfigFileW(const char16_t* name) {
  const CNarrowName narrow(name);
  if (!narrow.IsValid()) {
    m_errors.Report(ErrFile);
    return 0;
  }
  return LoadConfigFile(narrow.Get());
}

}  // namespace camera
