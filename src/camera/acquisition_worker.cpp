// The acquisition worker: the preview loop that polls the transfer engine, the trigger loop that
// takes one shot per external trigger, and the frame-rate measurement.
#include <algorithm>

#include "camera/acquisition.h"
#include "device/tavro518qx_sdk.h"
#include "platform/clock/clock.h"

namespace camera {

namespace {

// How long the trigger loop sleeps per pass while paused.
constexpr int kPausePollMs = 10;
// The rate is measured over windows of just over this long.
constexpr uint32_t kRateWindowMs = 1000;

}  // namespace

void Acquisition::AcquisitionThread() {
  // Trigger sets its mode before it starts the worker; a preview start sets it afterwards.
  if (m_nMode == kModeTrigger) {
    TriggerLoop();
  } else {
    PreviewLoop();
  }
  // A pause waiting for this worker need not wait for a pass that never comes.
  m_hTriggerPaused.Set();
  m_hAcqDone->Set();
}

void Acquisition::PreviewLoop() {
  while (m_nRun != 0) {
    // The wait between polls ends at once when the worker is told to stop.
    if (m_hStopWorkers.Wait(std::max<int>(m_format.WaitTime(), 0))) break;
    if (m_nRun != 1) continue;
    const int waited = Driver()->WaitFrame();
    // No transfer runs before the start has begun it (the mode is preview from then on) and once
    // a stop has ended it (the mode is idle again); in between, a transfer that no longer runs
    // has ended by itself, its device could not be opened.
    if (waited == device::kWaitIdle && m_nMode != kModePreview) continue;
    if (waited == device::kWaitFailed || waited == device::kWaitIdle) {
      // The mode stays preview: the application stops and starts again to recover.
      m_nRun = 0;
      ReportFrameProblem(ErrStreamStopped);
      break;
    }
    if (waited == device::kWaitFrameReady) DeliverPreviewFrame();
  }
}

void Acquisition::DeliverPreviewFrame() {
  HWND frameWindow = nullptr;
  const FRAMEINFO* record = nullptr;
  {
    tv::CsLock lock(m_pipeline.FrameLock());
    if (!CopyOutFrame(&CKLVSdkLib::TakeFrame)) {
      ReportFrameProblem(ErrAcquisition);
      return;
    }
    CountFrameForRate();
    record = &FillFrameRecord(m_nFrameRate);
    m_pipeline.ProcessFrame();
    m_recorder.NewFrame();
    m_bFrameReady = 1;
    DrawFrame();
    if (!DeliverToUser()) return;
    frameWindow = m_hCallbackWnd;
  }
  PostFrameReady(frameWindow, *record);
}

void Acquisition::TriggerLoop() {
  // As the transfer engine drops one short frame a run, one failed shot a run is passed over.
  bool failedShotPassedOver = false;
  while (m_nRun != 0) {
    if (m_nRun != 1) {
      m_hTriggerPaused.Set();
      if (m_hStopWorkers.Wait(kPausePollMs)) break;
      continue;
    }
    // Waits up to the trigger wait time; no trigger in that time is not an error.
    const uint32_t started = tv::TimeGetTime();
    const int shot = Driver()->ShootFrame();
    if (m_nRun == 0) break;
    if (shot == device::kOk) {
      DeliverTriggeredFrame();
      continue;
    }
    if (!IsFailedShot(shot, tv::TimeGetTime() - started)) continue;
    if (shot != device::kNoDevice && !failedShotPassedOver) {
      failedShotPassedOver = true;
      continue;
    }
    // The device is gone or fails every shot: reported once, and the worker ends, as the
    // preview loop does; the mode stays trigger until the application stops.
    m_nRun = 0;
    ReportFrameProblem(ErrStreamStopped);
    break;
  }
}

bool Acquisition::IsFailedShot(int shot, uint32_t elapsedMs) const {
  if (shot == device::kShotCancelled) return false;  // a pause or a stop
  if (shot == device::kNoDevice) return true;        // the camera cannot be opened: unplugged
  // A shot without a trigger ends when the trigger wait is up; one that failed sooner did not
  // wait for a trigger at all.
  return elapsedMs < static_cast<uint32_t>(m_nTriggerTimeout);
}

void Acquisition::DeliverTriggeredFrame() {
  tv::CsLock lock(m_pipeline.FrameLock());
  // A refused copy would leave the previous frame in the raw image, to be processed and
  // announced a second time.
  if (!CopyOutFrame(&CKLVSdkLib::CopyShot)) {
    ReportFrameProblem(ErrAcquisition);
    return;
  }
  const FRAMEINFO& record = FillFrameRecord(0);
  m_pipeline.ProcessFrame();
  m_bFrameReady = 1;
  if (!DeliverToUser()) return;
  PostFrameReady(m_hCallbackWnd, record);
  DrawFrame();
}

void Acquisition::CountFrameForRate() {
  ++m_nFrameCount;
  if (tv::TimeGetTime() - m_dwRateTime <= kRateWindowMs) return;
  const uint32_t elapsed = tv::TimeGetTime() - m_dwRateTime;
  m_nFrameRate = static_cast<int32_t>(m_nFrameCount * 10000.0 / elapsed);
  m_nFrameCount = 0;
  m_dwRateTime = tv::TimeGetTime();
}

}  // namespace camera
