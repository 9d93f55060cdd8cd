#pragma once
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "camera/acquisition.h"
#include "camera/camera_device.h"
#include "camera/capture_window.h"
#include "camera/device_requests.h"
#include "camera/device_selection.h"
#include "camera/dialog_slot.h"
#include "camera/error_reporter.h"
#include "camera/exposure_time.h"
#include "camera/frame_pipeline.h"
#include "camera/preview_window.h"
#include "camera/recorder.h"
#include "camera/stored_settings.h"
#include "camera/video_format.h"
#include "imaging/filter_block.h"
#include "imaging/filters/hue_saturation.h"
#include "platform/gdi/gdi.h"
#include "platform/sync/critical_section.h"
#include "platform/sync/event.h"
#include "platform/thread/thread.h"
#include "settings/analog_block.h"
#include "tavro/tavro518qx.h"

class CDibImage;
class CKLVSdkLib;
class CTavro518QXRQTSdk;
class AnalogDialog;

// One camera: its settings, its model driver and image buffers, its workers and its error
// history. Every export forwards to one of these. Operations return 1 (or the value asked for) on
// success and 0 on failure, with the reason reported through ReportError or PostErrorOnly.
//
// The camera is a facade over the parts declared first, which own all of its state; the
// operations forward to them.
//
// Threads: any application thread may call any operation, while the camera's acquisition worker
// and recorder thread run. Two locks, always taken in this order:
// - m_csOperation, the operation lock: every operation that changes the camera's state holds it
//   from its first check to its last act, so that no other thread's call comes in between. The
//   worker and the recorder never take it; StopPreview joins them while holding it.
// - the frame lock (FramePipeline's m_csFrame): the image buffers, the filter and analog blocks,
//   the frame target and the frame records; the worker holds it for the whole of a frame, so a
//   frame is processed with one consistent set of settings. Never held while a thread is
//   waited for.
// The flags that steer the worker loops are atomic, so a loop always sees a change.
class CTavro {
  // The parts the camera is made of, each owning its state. A part gets the parts it needs by
  // reference at construction, and those are declared, so constructed, before it: the
  // dependencies point one way, up this list.
  //   ErrorReporter
  //   CameraDevice: ErrorReporter
  //   VideoFormat: ErrorReporter
  //   CaptureWindow: CameraDevice, VideoFormat, ErrorReporter
  //   ExposureTime: CameraDevice, ErrorReporter
  //   FramePipeline: CameraDevice, VideoFormat, ErrorReporter
  //   StoredSettings: CameraDevice, CaptureWindow, VideoFormat, ErrorReporter, and the pipeline's
  //     analog and filter blocks
  //   DeviceSelection: CameraDevice, StoredSettings, ErrorReporter
  //   DeviceRequests: CameraDevice, ErrorReporter
  //   PreviewWindow: CaptureWindow, VideoFormat, ErrorReporter, and the pipeline's frame lock
  //   Recorder: ErrorReporter, the pipeline's frame lock and output image
  //   Acquisition: CameraDevice, VideoFormat, CaptureWindow, ExposureTime, FramePipeline,
  //     PreviewWindow, Recorder, ErrorReporter
  //
  // The operation lock. Re-entrant: operations call each other (Close stops preview, a failed
  // start closes).
  tv::CriticalSection m_csOperation;
  camera::ErrorReporter m_errors;
  camera::CameraDevice m_device{m_errors};
  camera::VideoFormat m_format{m_errors};
  camera::CaptureWindow m_window{m_device, m_format, m_errors};
  camera::ExposureTime m_exposure{m_device, m_errors};
  camera::FramePipeline m_pipeline{m_device, m_format, m_errors};
  camera::StoredSettings m_settings{
      m_device, m_window, m_format, m_errors, m_pipeline.Analog(), m_pipeline.Filter()};
  camera::DeviceSelection m_selection{m_device, m_settings, m_errors};
  camera::DeviceRequests m_requests{m_device, m_errors};
  camera::PreviewWindow m_preview{this, m_window, m_format, m_errors, m_pipeline.FrameLock()};
  camera::Recorder m_recorder{m_errors, m_pipeline.FrameLock(),
                              [this] { return m_pipeline.ImageForMode(); }};
  camera::Acquisition m_acquisition{m_device,   m_format,  m_window,   m_exposure,
                                    m_pipeline, m_preview, m_recorder, m_errors};
  camera::DialogSlot m_cameraDialog;

  friend struct CTavroTestPeer;

 public:
  CTavro();
  virtual ~CTavro();
  CTavro(const CTavro&) = delete;
  CTavro& operator=(const CTavro&) = delete;

  // Opens the shared device table, creates the model driver and the image buffers and brings the
  // camera to its stored settings. 0 (code 5) when a resource is missing; the camera is then
  // still usable for what needs no device.
  int Init(HWND appWindow);

  // Records code and posts it to the application window when there is one.
  void ReportError(int32_t code);
  // Posts code without recording it. A null application window queues it to the calling
  // thread, as the operations that report this way always have.
  void PostErrorOnly(int32_t code);
  // The newest recorded code, removed from the history; 0 when none is left.
  int32_t TakeLastError() { return m_errors.TakeNewest(); }
  // The model driver; null when the camera has none.
  CTavro518QXRQTSdk* Driver() const { return m_device.Driver(); }
  // true when the camera has a driver; else code 1 is reported (recorded and posted) or only
  // posted, and false returned.
  bool HasDriverElseReport() { return m_device.HasDriverElseReport(); }
  bool HasDriverElsePost() { return m_device.HasDriverElsePost(); }

  // Colour mode lookups; null or false for a mode index outside the table.
  CDibImage* ImageForMode() const { return m_pipeline.ImageForMode(); }
  CDibImage* RawImageForMode() const { return m_pipeline.RawImageForMode(); }
  bool IsEightBitTransfer() const { return m_format.IsEightBitTransfer(); }
  bool IsSixteenBitTransfer() const { return m_format.IsSixteenBitTransfer(); }

  // --- Acquisition and preview window (Acquisition says what each does) ---
  static constexpr int32_t kModeIdle = camera::Acquisition::kModeIdle;
  static constexpr int32_t kModePreview = camera::Acquisition::kModePreview;
  static constexpr int32_t kModeCapture = camera::Acquisition::kModeCapture;
  static constexpr int32_t kModeTrigger = camera::Acquisition::kModeTrigger;

  int StartPreview() {
    return Locked([&] { return m_acquisition.StartPreview(); });
  }
  int StopPreview() {
    return Locked([&] { return m_acquisition.StopPreview(); });
  }
  // Preview without a frame target.
  int Preview() { return CallBackPreview(nullptr, nullptr, 0, 0); }
  int CallBackPreview(HWND frameWindow, uint8_t* buffer, int32_t size, int32_t topDown) {
    return Locked(
        [&] { return m_acquisition.CallBackPreview(frameWindow, buffer, size, topDown); });
  }
  int Capture() {
    return Locked([&] { return m_acquisition.Capture(); });
  }
  int SnapShot(uint8_t* buffer, int32_t size, int32_t topDown) {
    return Locked([&] { return m_acquisition.SnapShot(buffer, size, topDown); });
  }
  int Trigger(HWND frameWindow, uint8_t* buffer, int32_t size, int32_t topDown) {
    return Locked([&] { return m_acquisition.Trigger(frameWindow, buffer, size, topDown); });
  }
  int Close() {
    return Locked([&] { return m_acquisition.Close(); });
  }
  int GetImage(uint8_t* buffer, int32_t size, int32_t topDown) {
    return m_acquisition.GetImage(buffer, size, topDown);
  }
  // Where the next preview window goes; an existing one is not moved.
  int SetPreviewWindow(HWND parent, int32_t left, int32_t top, int32_t width, int32_t height) {
    const tv::CsLock operation(m_csOperation);
    if (!HasDriverElseReport()) return 0;
    m_preview.Place(parent, {left, top, width, height});
    return 1;
  }
  int PrepareAcquisition() {
    return Locked([&] { return m_acquisition.PrepareAcquisition(); });
  }
  // Opens a new preview window (replacing one that exists) when a parent or a placement is set;
  // 0 with code 4 when the window or its device context cannot be made.
  int OpenPreviewWindow() {
    return Locked([&] { return m_preview.Open(); });
  }
  void DrawFrame() { m_acquisition.DrawFrame(); }
  // Turns the raw frame into the colour mode's output image. Under the frame lock.
  void ProcessFrame() { m_pipeline.ProcessFrame(); }
  // Demosaics an 8 or 16-bit raw frame into a colour image with the camera's Bayer settings,
  // measuring the white balance first when it is on. A destination of another size or depth is
  // left as it is. Always 1.
  int ConvertBayer(CDibImage* dest, const CDibImage* source) {
    return m_pipeline.ConvertBayer(dest, source);
  }
  int CopyToUser(const CDibImage* image, int32_t topDown, uint8_t* buffer, int32_t size) {
    return m_acquisition.CopyToUser(image, topDown, buffer, size);
  }
  void CountFrameForRate() { m_acquisition.CountFrameForRate(); }
  void SetFrameTarget(HWND frameWindow, uint8_t* buffer, int32_t size, int32_t topDown) {
    m_acquisition.SetFrameTarget(frameWindow, buffer, size, topDown);
  }

  // Settings.
  // Between two frames: the worker uses one colour mode for the whole of a frame.
  int SetColorMode(int32_t bitsPerPixel) {
    const tv::CsLock operation(m_csOperation);
    const tv::CsLock frame(m_pipeline.FrameLock());
    return m_format.SetColorMode(bitsPerPixel);
  }
  int GetColorMode() const { return m_format.GetColorMode(); }
  int SetSubSample(int32_t code) {
    const tv::CsLock operation(m_csOperation);
    return m_format.SetSubSample(code);
  }
  int GetSubSample() const { return m_format.SubSample(); }
  int SetAutoIris(uint32_t mode);
  int GetAutoIris() {
    const tv::CsLock frame(m_pipeline.FrameLock());
    return m_pipeline.Analog().nAutoIris;
  }
  int SetWaitTime(int32_t milliseconds) {
    const tv::CsLock operation(m_csOperation);
    return m_format.SetWaitTime(milliseconds);
  }
  int GetWaitTime() const { return m_format.WaitTime(); }
  int GetMirrorH();
  int GetMirrorV();
  int SetMirrorH(int32_t flag);
  int SetMirrorV(int32_t flag);

  // Sensor registers (low 8 bits of the address), serial ROM bytes and the I/O port.
  int ReadRegister(int32_t address, int32_t* ok) { return m_requests.ReadRegister(address, ok); }
  int WriteRegister(int32_t address, int32_t value) {
    return m_requests.WriteRegister(address, value);
  }
  int ReadSromID(int32_t address, int32_t* ok) { return m_requests.ReadSromID(address, ok); }
  int WriteSromID(int32_t address, int32_t value) { return m_requests.WriteSromID(address, value); }
  int GetIOPort(uint8_t* value) { return m_requests.GetIOPort(value); }
  int SetIOPort(int32_t value) { return m_requests.SetIOPort(value); }

  // --- Stored settings and configuration files (StoredSettings says what each does) ---
  // The video format and the presets of the selected camera number.
  int LoadCaptureWindowPreset() {
    return m_settings.LoadCaptureWindowPreset(m_selection.CameraNumber());
  }
  int LoadVideoSettings() { return m_settings.LoadVideoSettings(m_selection.CameraNumber()); }
  // The camera dialog's presets and video format, stored under a device number (the driver's
  // selected device, which differs from the camera number after EnumDevice resets the driver's
  // index).
  int LoadPresetTable(int device, settings::PRESETTABLE& table) {
    return m_settings.LoadPresetTable(device, table);
  }
  int SavePresetTable(int device, const settings::PRESETTABLE& table) {
    return m_settings.SavePresetTable(device, table);
  }
  // The analog, filter and grey groups of device.
  void LoadDeviceSettings(int device) { m_settings.LoadDeviceSettings(device); }
  void SaveDeviceSettings(int device) { m_settings.SaveDeviceSettings(device); }
  int LoadConfigFile(const char* name) { return m_settings.LoadConfigFile(name); }
  int LoadConfigFileW(const char16_t* name) { return m_settings.LoadConfigFileW(name); }

  // --- Filter values ---
  // The numbered settings 1 to 28. A read stores 1 or 0 through ok (when given); a write returns
  // 1 or 0. Failures: code 1 without a driver, 9 for an unknown number or a value out of range.
  int GetFilterValue(int32_t id, int32_t* ok) { return m_pipeline.GetFilterValue(id, ok); }
  int SetFilterValue(int32_t id, int32_t value) {
    const tv::CsLock operation(m_csOperation);
    return m_pipeline.SetFilterValue(id, value);
  }

  // --- Capture window, devices and camera information (DeviceSelection says what each does) ---
  int EnumDevice(char (*entries)[256]) { return m_selection.EnumDevice(entries); }
  int EnumDeviceW(char16_t (*entries)[256]) { return m_selection.EnumDeviceW(entries); }
  int GetDeviceName(int32_t index, char* buffer, int32_t length) {
    return m_selection.GetDeviceName(index, buffer, length);
  }
  int GetDeviceNameW(int32_t index, char16_t* buffer, int32_t length) {
    return m_selection.GetDeviceNameW(index, buffer, length);
  }
  // Refused (code 2) while acquisition runs.
  int SetDeviceNumber(int32_t index) {
    const tv::CsLock operation(m_csOperation);
    // The device's settings are saved from and loaded into the pipeline's blocks.
    const tv::CsLock frame(m_pipeline.FrameLock());
    return m_selection.SetDeviceNumber(index, AcquisitionRunning());
  }
  int GetCameraInfo(CAMERAINFO* info) { return m_selection.GetCameraInfo(info); }
  // Selects the first stored preset of that effective size.
  int SetCaptureWindow(int32_t width, int32_t height) {
    const tv::CsLock operation(m_csOperation);
    return m_window.SetCaptureWindow(width, height, m_selection.CameraNumber(),
                                     AcquisitionRunning());
  }
  int SetCaptureWindowEx(int32_t totalH, int32_t startH, int32_t width, int32_t totalV,
                         int32_t startV, int32_t height) {
    const tv::CsLock operation(m_csOperation);
    return m_window.SetCaptureWindowEx(totalH, startH, width, totalV, startV, height,
                                       AcquisitionRunning());
  }
  // Writes every non-null pointer; always 1.
  int GetCaptureWindowEx(int32_t* totalH, int32_t* startH, int32_t* width, int32_t* totalV,
                         int32_t* startV, int32_t* height) const {
    return m_window.GetCaptureWindowEx(totalH, startH, width, totalV, startV, height);
  }
  // The capture window's effective size.
  int32_t Width() const { return m_window.Width(); }
  int32_t Height() const { return m_window.Height(); }
  // Exposure between microseconds and the sensor's exposure register value, which the analog
  // block keeps; under the frame lock, since the worker's automatic exposure writes it too.
  int SetRealExposureTime(int32_t microseconds);
  int GetRealExposureTime(int32_t* ok);

  // --- Still images and recording ---
  // Saves the colour mode's output image as name in format (the codes of WriteImageFile),
  // holding the frame lock until the file is written. 0 with code 1 without a driver, before the
  // first processed frame (the narrow form only), without an output image, or for a wide name
  // that does not convert into 1024 bytes; a writer's failure is 0 without a code.
  int SaveImage(const char* name, int32_t format);
  int SaveImageW(const char16_t* name, int32_t format);
  // Starts preview and records its frames into name until the first frame more than
  // milliseconds after the first one; showWindow not 0 opens the configured preview window.
  // 1 once the recorder runs; 0 with code 9 (no name), 1 (a recording runs), 4 (window),
  // 12 (preview not started or file not begun, the camera then closed; a wide name that does
  // not convert) or 3 (no recorder thread, the camera closed).
  int Record(const char* name, int32_t milliseconds, int32_t showWindow);
  int RecordW(const char16_t* name, int32_t milliseconds, int32_t showWindow);

  // --- Property dialogs ---
  // Each runs its modal dialog on the calling thread over parent and returns 1 once it has run,
  // whichever button ended it; 0 with code 1 without a driver. owner (the camera handle) names
  // the dialog for the automation interface.
  // The camera dialog holds the operation lock while it is open: it stops (or, in trigger mode,
  // pauses) acquisition and reloads the video format when it ends, so other state-changing calls
  // wait for it. The analog and image dialogs take it only while they open and close; while they
  // are open acquisition goes on, and other calls come in between the dialog's own changes.
  // The camera dialog: one per camera may be open at a time, a second opening meanwhile is 0
  // with code 1. Preview and capture are stopped and trigger mode paused while it is open; after
  // OK the capture window and video format are reloaded from the store. Acquisition then goes on
  // in the mode it was in, a callback preview with its frame target, trigger mode prepared again
  // for the reloaded settings.
  int SetCameraDlg(HWND parent, uint32_t owner);
  int SetAnalogDlg(HWND parent, uint32_t owner);
  int SetImageDlg(HWND parent, uint32_t owner);

  // --- Image pipeline ---
  // Automatic exposure on the (mirrored) raw frame: a picture clearly too dark or too bright
  // scales the sensor's exposure value (auto-iris mode 1) or global gain (mode 2) for the
  // following frames. 0 when the mode is off or there is no frame or driver, else 1.
  int AutoExposure(const CDibImage* raw) { return m_pipeline.AutoExposure(raw); }
  // A global gain as the camera's GlobalGain and as each of its four stored colour gains.
  void StoreGlobalGain(int32_t gain) { m_pipeline.StoreGlobalGain(gain); }

 private:
  // Runs a state-changing operation under the operation lock.
  template <typename Operation>
  int Locked(Operation operation) {
    const tv::CsLock lock(m_csOperation);
    return operation();
  }

  // The step of Init that creates the driver and the eight image buffers; false when one is
  // missing.
  bool CreateDriverAndImages();
  // Normalises a mirror flag, passes it to the driver and stores it.
  int PassMirror(int32_t flag, int (CTavro518QXRQTSdk::*send)(int), int32_t& stored);

  // --- Capture window, devices and camera information ---
  bool AcquisitionRunning() const { return m_acquisition.Running(); }
};
