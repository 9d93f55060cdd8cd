// Acquisition modes: preparation, the starts and stops of preview, capture and trigger mode,
// snapshots and the copy of the current image.
#include <new>

#include "camera/acquisition.h"
#include "camera/color_mode.h"
#include "camera/sub_sampling.h"
#include "device/tavro518qx_sdk.h"
#include "imaging/dib_image.h"
#include "platform/clock/clock.h"

namespace camera {

namespace {

// A new sensor clock needs this long before the sensor is started again.
constexpr uint32_t kClockSettleMs = 100;

}  // namespace

Acquisition::Acquisition(CameraDevice& device, VideoFormat& format, CaptureWindow& window,
                         ExposureTime& exposure, FramePipeline& pipeline, PreviewWindow& preview,
                         Recorder& recorder, ErrorReporter& errors)
    : m_device(device),
      m_format(format),
      m_window(window),
      m_exposure(exposure),
      m_pipeline(pipeline),
      m_preview(preview),
      m_recorder(recorder),
      m_errors(errors),
      m_dwRateTime(tv::TimeGetTime()) {
  m_frameRecords.fill({sizeof(FRAMEINFO), 0, 0, 0, 0, 0, nullptr});
}

int Acquisition::PrepareAcquisition() {
  const int device = Driver()->GetDeviceIndex();
  // A device held in the shared table is being previewed by some other camera object, of this
  // application or another.
  if (!Driver()->IsDevicePresent(device) || m_device.IsDeviceSlotHeldElsewhere(device)) {
    m_errors.Report(ErrDeviceUnavailable);
    return 0;
  }
  if (!m_window.CheckCaptureWindow()) {
    m_errors.Report(ErrCaptureWindow);
    return 0;
  }
  const int32_t divisor = SubSampleDivisor(m_format.SubSample());
  if (!m_pipeline.SizeImagesForMode(m_window.Width() / divisor, m_window.Height() / divisor)) {
    m_errors.Report(ErrResource);
    return 0;
  }
  Driver()->SetSampleWidth(m_format.IsSixteenBitTransfer() ? 1 : 0);
  uint8_t clock = 0;
  if (!Driver()->GetClockMode(&clock)) clock = 0;
  if (clock != m_format.Clock()) {
    Driver()->SetClockMode(m_format.Clock());
    tv::Sleep(kClockSettleMs);
    Driver()->InitializeSensor();
  }
  // The images above were sized for this window: a window the driver refuses (too small, an
  // unknown sub-sampling code) would leave its frame buffers on the old geometry.
  if (m_window.ApplyGeometry() != 0) {
    m_errors.Report(ErrCaptureWindow);
    return 0;
  }
  Driver()->SetMirrorV(m_pipeline.Analog().nMirrorV);
  Driver()->SetMirrorH(m_pipeline.Analog().nMirrorH);
  Driver()->SetTriggerMode(0);
  Driver()->SetGlobalGain(static_cast<uint16_t>(m_pipeline.Analog().nGlobalGain));
  Driver()->SetExposure(static_cast<uint16_t>(m_pipeline.Analog().nExposure));
  {
    // The worker's automatic exposure writes the exposure under the frame lock.
    const tv::CsLock frame(m_pipeline.FrameLock());
    m_exposure.GetRealExposureTime(nullptr, m_pipeline.Analog().nExposure);
  }
  m_preview.SizeDisplayImageToClient(m_format.ColorModeIndex());
  return 1;
}

bool Acquisition::StartWorker() {
  m_nRun = 1;
  m_hStopWorkers.Reset();
  m_hAcqDone.reset(new (std::nothrow) tv::Event(true, false));
  m_hAcqThread.reset(new (std::nothrow) tv::Thread);
  if (m_hAcqDone && m_hAcqThread && m_hAcqThread->Start([this] { AcquisitionThread(); })) {
    m_dwAcqThreadId = m_hAcqThread->Id();
    return true;
  }
  // No worker will ever set this event; a stop must not wait for it.
  m_hAcqDone.reset();
  m_hAcqThread.reset();
  m_dwAcqThreadId = 0;
  return false;
}

void Acquisition::JoinWorker() {
  if (m_hAcqDone) m_hAcqDone->Wait(tv::kInfinite);
  // The thread is joined before its event goes: it may still be inside Set.
  m_hAcqThread.reset();
  m_dwAcqThreadId = 0;
  m_hAcqDone.reset();
}

int Acquisition::StartPreview() {
  if (!m_device.HasDriverElseReport()) return 0;
  if (m_nMode == kModePreview) {
    if (m_nRun != 0) return 1;
    // The stream stopped by itself (reported with 13): it is begun afresh, so that the start
    // brings frames again or fails with its code instead of succeeding on a stream that is gone.
    // A frame target just given by CallBackPreview is kept.
    StopStream();
    m_recorder.Join();
  }
  // The device is claimed before anything touches it, in one atomic step of the shared table: of
  // two starts at the same moment, in any processes, exactly one goes on.
  if (m_nMode != kModeIdle || !ClaimDevice() || !PrepareAcquisition()) {
    m_device.ReleaseDeviceSlot();
    m_errors.Report(ErrNotAvailable);
    return 0;
  }
  if (!StartWorker()) {
    StopPreview();
    m_errors.Report(ErrThreadCreate);
    return 0;
  }
  Driver()->SetTriggerMode(0);
  if (Driver()->StartTransfer() != device::kOk) {
    StopPreview();
    m_errors.Report(ErrDeviceAccess);
    return 0;
  }
  m_nMode = kModePreview;
  return 1;
}

bool Acquisition::ClaimDevice() {
  if (m_device.ClaimDeviceSlot(Driver()->GetDeviceIndex())) return true;
  m_errors.Report(ErrDeviceUnavailable);
  return false;
}

int Acquisition::StopPreview() {
  if (!m_device.HasDriverElseReport()) return 0;
  StopStream();
  EndFrameDelivery();
  m_recorder.Join();
  return 1;
}

void Acquisition::StopStream() {
  // Every wait of the worker and the recorder ends at once: their waits between frames on this
  // event, the preview loop's frame wait by the end of the transfer, the trigger loop's shot by
  // its cancel.
  m_nRun = 0;
  m_recorder.Stop();
  m_hStopWorkers.Set();
  const int32_t mode = m_nMode.exchange(kModeIdle);
  if (mode == kModeTrigger) Driver()->CancelShot();
  if (mode != kModeIdle) {
    Driver()->SetTriggerMode(0);
    Driver()->StopTransfer();
  }
  // Also after a start that failed once it had claimed the device.
  m_device.ReleaseDeviceSlot();
  JoinWorker();
  // The cancel holds for every shot until the handle is closed.
  if (mode == kModeTrigger) Driver()->CloseShotHandle();
}

int Acquisition::CallBackPreview(HWND frameWindow, uint8_t* buffer, int32_t size, int32_t topDown) {
  // The target is taken only once the start can go on: a call that fails leaves no buffer of
  // the caller's behind for a later start to write into.
  if (!m_preview.Open()) return 0;
  SetFrameTarget(frameWindow, buffer, size, topDown);
  if (StartPreview()) return 1;
  Close();
  m_errors.Report(ErrAcquisition);
  return 0;
}

int Acquisition::Capture() {
  if (!m_device.HasDriverElseReport()) return 0;
  if (m_nMode == kModeCapture) return 1;
  if (m_nMode != kModeIdle || !PrepareAcquisition()) {
    m_errors.Report(ErrNotAvailable);
    return 0;
  }
  m_nMode = kModeCapture;
  return 1;
}

int Acquisition::SnapShot(uint8_t* buffer, int32_t size, int32_t topDown) {
  if (!m_device.HasDriverElseReport()) return 0;
  const int32_t mode = m_nMode;
  if (mode == kModePreview || mode == kModeTrigger ||
      (mode == kModeIdle && !PrepareAcquisition())) {
    m_errors.Report(ErrNotAvailable);
    return 0;
  }
  bool delivered = false;
  {
    tv::CsLock lock(m_pipeline.FrameLock());
    delivered = ShootAndDeliver(buffer, size, topDown);
  }
  // Capture mode keeps the device open for the next snapshot.
  if (mode != kModeCapture) Driver()->CloseShotHandle();
  return delivered ? 1 : 0;
}

bool Acquisition::ShootAndDeliver(uint8_t* buffer, int32_t size, int32_t topDown) {
  if (Driver()->ShootFrame() != device::kOk) {
    m_errors.Report(ErrAcquisition);
    return false;
  }
  if (!CopyOutFrame(&CKLVSdkLib::CopyShot)) {
    ReportFrameProblem(ErrAcquisition);
    return false;
  }
  m_pipeline.ProcessFrame();
  m_bFrameReady = 1;
  if (buffer != nullptr && size != 0 &&
      !CopyToUser(m_pipeline.ImageForMode(), topDown, buffer, size)) {
    m_errors.Report(ErrResource);
    return false;
  }
  return true;
}

int Acquisition::Trigger(HWND frameWindow, uint8_t* buffer, int32_t size, int32_t topDown) {
  if (!m_device.HasDriverElseReport()) return 0;
  // Also refused in trigger mode itself, which would otherwise start a second worker beside the
  // running one.
  if (m_nMode != kModeIdle) {
    m_errors.Report(ErrNotAvailable);
    return 0;
  }
  if (!m_preview.Open()) return 0;
  SetFrameTarget(frameWindow, buffer, size, topDown);
  if (!PrepareTrigger()) {
    Close();
    m_errors.Report(ErrNotAvailable);
    return 0;
  }
  m_nMode = kModeTrigger;
  if (!StartWorker()) {
    Close();
    m_errors.Report(ErrThreadCreate);
    return 0;
  }
  return 1;
}

bool Acquisition::PrepareTrigger() {
  if (!PrepareAcquisition()) return false;
  m_nTriggerTimeout = device::kDefaultTriggerWaitMs;
  Driver()->SetTriggerWait(m_nTriggerTimeout);
  Driver()->SetTriggerMode(1);
  return true;
}

void Acquisition::PauseTrigger() {
  m_hTriggerPaused.Reset();
  m_nRun = 2;
  Driver()->CancelShot();
  m_hTriggerPaused.Wait(tv::kInfinite);
  // The cancel would hold for every later shot until the handle is closed.
  Driver()->CloseShotHandle();
}

int Acquisition::ResumeTrigger(bool prepareAgain) {
  if (prepareAgain && !PrepareTrigger()) {
    Close();
    m_errors.Report(ErrNotAvailable);
    return 0;
  }
  m_nRun = 1;
  return 1;
}

int Acquisition::Close() {
  m_preview.Release();
  StopPreview();
  // Also without a driver, where StopPreview does nothing: a failed start's target goes.
  EndFrameDelivery();
  {
    tv::CsLock lock(m_pipeline.FrameLock());
    m_bFrameReady = 0;
  }
  if (Driver()) Driver()->CloseShotHandle();
  m_preview.UnregisterClass();
  return 1;
}

int Acquisition::GetImage(uint8_t* buffer, int32_t size, int32_t topDown) {
  if (!m_device.HasDriverElseReport()) return 0;
  tv::CsLock lock(m_pipeline.FrameLock());
  const CDibImage* image = m_pipeline.ImageForMode();
  if (image == nullptr) {
    m_errors.Report(ErrNotAvailable);
    return 0;
  }
  if (image->Bits() == nullptr || buffer == nullptr) {
    m_errors.Report(ErrResource);
    return 0;
  }
  if (CopyToUser(image, topDown, buffer, size)) return 1;
  m_errors.Report(ErrResource);
  return 0;
}

}  // namespace camera
