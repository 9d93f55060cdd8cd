#pragma once
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "camera/camera_device.h"
#include "camera/capture_window.h"
#include "camera/error_reporter.h"
#include "camera/exposure_time.h"
#include "camera/frame_pipeline.h"
#include "camera/preview_window.h"
#include "camera/recorder.h"
#include "camera/video_format.h"
#include "platform/sync/event.h"
#include "platform/thread/thread.h"
#include "tavro/tavro518qx.h"

class CDibImage;
class CKLVSdkLib;

namespace camera {

// The acquisition modes (idle, preview, capture, trigger) with their starts and stops, the
// preparation of the sensor and buffers before each, the worker with its preview and trigger
// loops, snapshots, and the road of a finished frame to the application: the copy into its
// buffer and the frame announcements.
//
// Threads: the operations run on application threads under the camera's operation lock, which
// the worker never takes; StopPreview joins the worker (and the recorder) while holding it. The
// mode and run state are atomics the worker polls. Everything a frame touches (the frame target,
// the frame records, the rate measurement, m_bFrameReady) is under the frame lock, which the
// worker holds for the whole of a frame. Every wait of the worker ends at once on a stop.
class Acquisition {
 public:
  static constexpr int32_t kModeIdle = 0;
  static constexpr int32_t kModePreview = 1;  // continuous transfer, worker in its preview loop
  static constexpr int32_t kModeCapture = 2;  // prepared and kept open for snapshots, no worker
  static constexpr int32_t kModeTrigger = 3;  // sensor in trigger mode, worker in its trigger loop

  Acquisition(CameraDevice& device, VideoFormat& format, CaptureWindow& window,
              ExposureTime& exposure, FramePipeline& pipeline, PreviewWindow& preview,
              Recorder& recorder, ErrorReporter& errors);
  Acquisition(const Acquisition&) = delete;
  Acquisition& operator=(const Acquisition&) = delete;

  bool Running() const { return m_nMode.load() != kModeIdle; }
  int32_t Mode() const { return m_nMode.load(); }
  bool Recording() const { return m_recorder.IsRecording(); }

  // Continuous acquisition (mode 1); 1 at once when it already runs.
  int StartPreview();
  // Stops any acquisition and any recording and waits for their threads, whose every wait ends
  // at once; 0 only without driver. Never called from the worker or with the frame lock held.
  int StopPreview();
  // Opens the configured preview window and starts preview, every frame copied to buffer and
  // announced to frameWindow (all null and 0: no frame target).
  int CallBackPreview(HWND frameWindow, uint8_t* buffer, int32_t size, int32_t topDown);
  // Prepares once and keeps the device open for snapshots (mode 2).
  int Capture();
  // Reads and processes one frame on the calling thread, copied out when buffer and size are set.
  int SnapShot(uint8_t* buffer, int32_t size, int32_t topDown);
  // A frame on every external trigger (mode 3), delivered as by CallBackPreview.
  int Trigger(HWND frameWindow, uint8_t* buffer, int32_t size, int32_t topDown);
  // Back to idle: preview window, workers, recording, shot handle and window class. Always 1.
  int Close();
  // Trigger mode only. The worker stops taking shots: a shot waiting for its trigger is
  // cancelled, and the call returns once the worker is between shots. No frame is delivered from
  // then on until ResumeTrigger (a trigger meanwhile is held by the camera, as when no shot
  // waits). A stop ends the pause as any other.
  void PauseTrigger();
  // The paused worker takes shots again. With prepareAgain, for a video format or capture window
  // changed meanwhile, the sensor and image buffers are first prepared again as Trigger does;
  // when that fails the camera is closed, code 1 reported and 0 returned.
  int ResumeTrigger(bool prepareAgain);
  // Where frames go: the application's frame window and buffer, all null and 0 for none.
  struct FrameTarget {
    HWND window;
    uint8_t* buffer;
    int32_t size;
    int32_t topDown;
  };
  FrameTarget CurrentFrameTarget();
  // Copies the current output image, whatever it holds.
  int GetImage(uint8_t* buffer, int32_t size, int32_t topDown);
  // Whether a frame has been processed since the last Close; under the frame lock.
  bool FrameReady() const { return m_bFrameReady != 0; }

  // Device, capture window, image buffers of the colour mode and sensor set-up before every
  // acquisition: 1, or 0 with code 2, 5 or 7 reported.
  int PrepareAcquisition();
  // Shows the colour mode's picture in the preview window. Under the frame lock.
  void DrawFrame();
  // Copies image to buffer, rows in memory order (topDown not 0) or last row first. 0 with code 5
  // (after the frame problem message) when size is below height x stride.
  int CopyToUser(const CDibImage* image, int32_t topDown, uint8_t* buffer, int32_t size);
  // Counts a frame; more than a second after the last measurement, measures the frame rate.
  void CountFrameForRate();
  // Replaces the frame target (all null and 0: frames go nowhere) under the frame lock, so that a
  // running worker never pairs one target's buffer with another's size; a window given up has its
  // unread announcements withdrawn.
  void SetFrameTarget(HWND frameWindow, uint8_t* buffer, int32_t size, int32_t topDown);

 private:
  friend struct AcquisitionTestPeer;

  // Starts the worker with a fresh done event; false, with nothing left behind, when the event
  // or the thread cannot be made.
  bool StartWorker();
  // Claims the driver's device in the shared table; false with code 2 reported when another
  // camera holds it.
  bool ClaimDevice();
  // PrepareAcquisition, then the sensor in trigger mode with the default trigger wait.
  bool PrepareTrigger();
  // StopPreview up to the frame target: transfer, worker and recorder stopped and the worker
  // joined, the device given up; the recorder thread is left to be joined.
  void StopStream();
  void JoinWorker();
  void AcquisitionThread();
  void PreviewLoop();
  void TriggerLoop();
  // Whether a shot that came back with shot after elapsedMs failed for the device's sake, not
  // for want of a trigger or by a cancel.
  bool IsFailedShot(int shot, uint32_t elapsedMs) const;
  void DeliverPreviewFrame();
  void DeliverTriggeredFrame();
  // SnapShot's frame under the frame lock: shot, copy-out, processing and copy to buffer; false
  // with the failure reported.
  bool ShootAndDeliver(uint8_t* buffer, int32_t size, int32_t topDown);
  // Copies the frame with TakeFrame or CopyShot into the raw image and spreads its rows; false
  // when the copy is refused (no raw image, or one the frame does not fit).
  bool CopyOutFrame(int (CKLVSdkLib::*copy)(uint8_t*, std::size_t));
  // Copies the output image to the frame target's buffer when there is one; false when it did
  // not fit.
  bool DeliverToUser();
  // The frame problem message (when there is a frame window), then code reported.
  void ReportFrameProblem(int32_t code);
  // The next frame record, filled for the frame just processed; under the frame lock.
  const FRAMEINFO& FillFrameRecord(int32_t frameRate);
  // The frame-ready message with the address of record, when frameWindow is set.
  void PostFrameReady(HWND frameWindow, const FRAMEINFO& record);
  // After the worker is joined: no frame target, no unread announcement of this camera.
  void EndFrameDelivery();
  CTavro518QXRQTSdk* Driver() const { return m_device.Driver(); }

  CameraDevice& m_device;
  VideoFormat& m_format;
  CaptureWindow& m_window;
  ExposureTime& m_exposure;
  FramePipeline& m_pipeline;
  PreviewWindow& m_preview;
  Recorder& m_recorder;
  ErrorReporter& m_errors;

  std::atomic<int32_t> m_nMode{kModeIdle};
  // The worker's run state: 0 stop, 1 run, 2 pause (trigger loop only). Only StopPreview
  // (0), a start (1) and PauseTrigger and ResumeTrigger (2, 1) set it, under the operation
  // lock; the worker reads it between frames and sets 0 itself only when the stream fails.
  // Setting 2 alone is no pause, since a shot may be in flight: PauseTrigger cancels it and waits
  // for m_hTriggerPaused, which the worker sets whenever it passes a check of the state that is
  // not 1 (so no shot of it is under way and none starts) and as it ends; PauseTrigger resets it
  // before it sets 2, so a set seen afterwards always comes from such a pass.
  std::atomic<int32_t> m_nRun{0};
  tv::Event m_hTriggerPaused{true, false};
  std::unique_ptr<tv::Thread> m_hAcqThread;
  uint32_t m_dwAcqThreadId = 0;
  // Set by the worker as its last act.
  std::unique_ptr<tv::Event> m_hAcqDone;
  // Set by StopPreview before it joins the worker, cleared before the worker starts: every wait
  // of the worker between frames is a wait on this event, so a stop ends it at once whatever the
  // wait time.
  tv::Event m_hStopWorkers{true, false};
  // The frame target, under the frame lock. Set only by a start that goes on to run
  // (CallBackPreview, Trigger) and cleared by every stop once the worker is joined, so that after
  // StopPreview or Close returns nothing of the camera writes into the application's buffer any
  // more.
  HWND m_hCallbackWnd = nullptr;
  uint8_t* m_pUserBuffer = nullptr;
  int32_t m_nUserBufferSize = 0;
  int32_t m_bTopDown = 0;
  // The records frame messages point at, filled in turn by the thread that announces a frame,
  // under the frame lock. An announcement is posted with the ring as its tag, so at most one per
  // frame window is unread and it names the newest record; a record is filled again only
  // kFrameRecords - 1 announcements later. Every stop withdraws the unread announcements once the
  // worker is joined, so none outlives the camera.
  static constexpr int kFrameRecords = 8;
  std::array<FRAMEINFO, kFrameRecords> m_frameRecords;
  int32_t m_nNewestRecord = 0;
  // Under the frame lock, as are the rate measurement's values.
  int32_t m_bFrameReady = 0;
  int32_t m_nFrameRate = 0;  // tenths of frames per second
  int32_t m_nFrameCount = 0;
  uint32_t m_dwRateTime = 0;
  int32_t m_nTriggerTimeout = 3000;
};

}  // namespace camera
