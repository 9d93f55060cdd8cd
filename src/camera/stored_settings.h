#pragma once
#include <vector>

#include "camera/camera_device.h"
#include "camera/capture_window.h"
#include "camera/error_reporter.h"
#include "camera/video_format.h"
#include "imaging/filter_block.h"
#include "platform/sync/critical_section.h"
#include "settings/analog_block.h"
#include "settings/config_file.h"
#include "settings/video_settings.h"

namespace camera {

// The camera's side of the stored settings and of configuration files: which part of the camera
// each settings group fills, and the driver updates that follow a load. Nothing here reports to
// the application except a wide file name that does not convert; a store that is missing or
// cannot be used leaves the defaults described with each operation. The camera's video format
// and capture window are loaded for a camera number; the analog, filter and grey groups and the
// camera dialog's preset table belong to a device number.
//
// Threads: loads and saves run on application threads, and the analog and filter blocks are
// read and written here only while no worker runs (Init, destruction, a device switch, which
// acquisition refuses); so are their loaded copies, which only loads and saves touch. m_configData
// is guarded by m_csConfig, held only while the list is exchanged or copied.
class StoredSettings {
 public:
  StoredSettings(CameraDevice& device, CaptureWindow& window, VideoFormat& format,
                 ErrorReporter& errors, ANALOGBLOCK& analog, FILTERBLOCK& filter);

  // The selected capture-window preset into the capture window; on the first run (no settings
  // stored at all) the default settings are created instead and 0 returned.
  int LoadCaptureWindowPreset(int cameraNo);
  // Colour mode, sub-sampling code, wait time and clock.
  int LoadVideoSettings(int cameraNo);
  // The filter, grey and analog groups (the analog block without stored values: the sensor
  // defaults and the driver's mirror flags), then global gain, exposure and the vertical and
  // horizontal mirror flags sent to the driver in this order.
  void LoadDeviceSettings(int device);
  // The values of the analog, filter and grey groups that changed since they were loaded, and
  // those the store lacks: values that other processes stored meanwhile stay.
  void SaveDeviceSettings(int device);
  // Every preset with the selection and the video format, for the camera dialog.
  int LoadPresetTable(int device, settings::PRESETTABLE& table);
  int SavePresetTable(int device, const settings::PRESETTABLE& table);

  // Replaces m_configData with the records of the file; 0, with the list as it was, when the
  // file cannot be read whole.
  int LoadConfigFile(const char* name);
  // The same for a wide name; 0 with code 12 when the name does not convert into 1024 bytes.
  int LoadConfigFileW(const char16_t* name);

 private:
  friend struct StoredSettingsTestPeer;

  CameraDevice& m_device;
  CaptureWindow& m_window;
  VideoFormat& m_format;
  ErrorReporter& m_errors;
  ANALOGBLOCK& m_analog;
  FILTERBLOCK& m_filter;
  // The groups as the last load found them (or the last save left them in the store).
  ANALOGBLOCK m_loadedAnalog = {};
  FILTERBLOCK m_loadedFilter = {};
  tv::CriticalSection m_csConfig;
  std::vector<CONFIGENTRY> m_configData;
};

}  // namespace camera
