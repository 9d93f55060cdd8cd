#pragma once
#include <atomic>
#include <cstdint>

#include "camera/camera_device.h"
#include "camera/error_reporter.h"
#include "camera/video_format.h"
#include "device/tavro518qx_sdk.h"
#include "settings/video_settings.h"

namespace camera {

// The part of the sensor that is read out: totals, effective size and start, and the buffer
// count its preset is stored with.
//
// Threads: application threads set the window (its operations, a settings load, Init) and the
// exports read its size from any thread without a lock, so each value is an atomic. The worker
// never reads it; a preparation programs the sensor with it before the worker starts.
class CaptureWindow {
 public:
  static constexpr int32_t kSensorWidth = CTavro518QXRQTSdk::kSensorWidth;
  static constexpr int32_t kSensorHeight = CTavro518QXRQTSdk::kSensorHeight;

  CaptureWindow(CameraDevice& device, VideoFormat& format, ErrorReporter& errors);

  // A valid window lies inside the sensor and uses no sub-sampling; the totals are not checked.
  bool CheckCaptureWindow() const;
  // An invalid window reports 7 and becomes the full sensor from its top left corner; the buffer
  // count stays.
  void ResetWhenInvalid();
  // Programs the driver's frame geometry with the window and the sub-sampling code; the driver's
  // result, 0 when it took the geometry. Needs a driver.
  int ApplyGeometry();

  // The first stored preset of that effective size, from the key of camera number cameraNo or
  // else directly below the settings key. While sensorBusy (acquisition runs) the sensor is left
  // to the next preparation. 1, or 0 with code 1 (no driver), 4 (no settings key, no such
  // preset) or 7 (the driver refuses the geometry); an invalid preset falls back to the full
  // sensor with code 7 and is still a success.
  int SetCaptureWindow(int32_t width, int32_t height, int cameraNo, bool sensorBusy);
  // Stores the window even when it is invalid (code 7, 0), so that every preparation refuses it
  // until a valid one is set; otherwise as SetCaptureWindow.
  int SetCaptureWindowEx(int32_t totalH, int32_t startH, int32_t width, int32_t totalV,
                         int32_t startV, int32_t height, bool sensorBusy);
  // Writes every non-null pointer; always 1, with or without driver.
  int GetCaptureWindowEx(int32_t* totalH, int32_t* startH, int32_t* width, int32_t* totalV,
                         int32_t* startV, int32_t* height) const;

  int32_t Width() const { return m_nWidth.load(); }
  int32_t Height() const { return m_nHeight.load(); }

  // The seven values as a preset stores them.
  settings::CAPTUREWINDOW Settings() const;
  void Replace(const settings::CAPTUREWINDOW& window);

 private:
  // Programs the sensor unless it is busy; false (code 7 reported) when the driver refuses.
  bool ApplyUnlessBusy(bool sensorBusy);

  CameraDevice& m_device;
  VideoFormat& m_format;
  ErrorReporter& m_errors;
  // A camera starts with the preset the first run stores: the full sensor.
  std::atomic<int32_t> m_nTotalH{settings::kDefaultPreset.nTotalH};
  std::atomic<int32_t> m_nTotalV{settings::kDefaultPreset.nTotalV};
  std::atomic<int32_t> m_nWidth{settings::kDefaultPreset.nWidth};
  std::atomic<int32_t> m_nHeight{settings::kDefaultPreset.nHeight};
  std::atomic<int32_t> m_nStartH{settings::kDefaultPreset.nStartH};
  std::atomic<int32_t> m_nStartV{settings::kDefaultPreset.nStartV};
  std::atomic<int32_t> m_nBufferCount{settings::kDefaultPreset.nBufferCount};
};

}  // namespace camera
