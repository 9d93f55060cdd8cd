#pragma once
#include <atomic>
#include <cstdint>

#include "camera/camera_device.h"
#include "camera/error_reporter.h"
#include "camera/stored_settings.h"
#include "tavro/tavro518qx.h"

namespace camera {

// Which of the attached cameras of this model the camera works with: listing and naming them,
// selecting one, and the model's fixed properties. The selected device is the driver's;
// m_nCameraNo, the number the video format and the presets are stored under, follows it after a
// successful selection.
//
// Threads: application threads only. m_nCameraNo is an atomic, since calls that only read it
// (the capture-window presets, a settings load) may come from any of them.
class DeviceSelection {
 public:
  DeviceSelection(CameraDevice& device, StoredSettings& settings, ErrorReporter& errors);

  // Attached cameras, named "Tavro518QX-RQT_NN" by their place in the list (NN from 01); the
  // array must hold max(count, 10) entries. The wide form reports the last probe's presence
  // flags without probing again.
  int EnumDevice(char (*entries)[256]);
  int EnumDeviceW(char16_t (*entries)[256]);
  // The name of device slot index ("Tavro518QX-RQT_NN", NN = index + 1); length counts
  // characters including the terminator.
  int GetDeviceName(int32_t index, char* buffer, int32_t length);
  int GetDeviceNameW(int32_t index, char16_t* buffer, int32_t length);
  // Saves the current device's analog, filter and grey settings, selects device index and loads
  // and applies its settings. Refused (code 2) while sensorBusy (acquisition runs).
  int SetDeviceNumber(int32_t index, bool sensorBusy);
  int GetCameraInfo(CAMERAINFO* info);

  int CameraNumber() const { return m_nCameraNo.load(); }

 private:
  friend struct DeviceSelectionTestPeer;

  template <typename Char>
  int ListDevices(Char (*entries)[256], bool probeEachSlot);
  template <typename Char>
  int NameDevice(int32_t index, Char* buffer, int32_t length);

  CameraDevice& m_device;
  StoredSettings& m_settings;
  ErrorReporter& m_errors;
  std::atomic<int32_t> m_nCameraNo{0};
};

}  // namespace camera
