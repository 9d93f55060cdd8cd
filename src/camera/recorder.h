#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "camera/error_reporter.h"
#include "camera/recorder_state.h"
#include "platform/sync/critical_section.h"
#include "platform/sync/event.h"
#include "platform/thread/thread.h"

class CDibImage;

namespace camera {

// Recording of the live frames into an AVI file: the recording state and the recorder thread,
// which takes the newest processed frame every 10 ms until the recording's time is up, the file
// is full or the camera stops it.
//
// Threads: an application thread starts, stops and joins it, under the camera's operation lock.
// The recorder thread reads the picture under the frame lock, which the worker holds while it
// processes a frame and raises the new-frame flag (an atomic, as is the run flag). The state is
// complete before the thread starts and is the thread's until it is joined.
class Recorder {
 public:
  // picture: the frame to record, read under frameLock.
  Recorder(ErrorReporter& errors, tv::CriticalSection& frameLock,
           std::function<const CDibImage*()> picture);

  bool IsRecording() const { return m_bRecording.load() != 0; }
  // Opens name for frames of width x height, to end with the first frame more than durationMs
  // after the first one, and starts the recorder thread. 0, or the code of the failure: 12 when
  // the file cannot be begun, 3 when the thread cannot be made (the file is then left valid and
  // empty).
  int32_t Start(const char* name, int width, int height, int32_t durationMs);
  // A frame was processed into the picture; by the worker, under the frame lock.
  void NewFrame() { m_avi.bNewFrame = 1; }
  // Ends the recording at once, also the thread's wait between frames; the thread finishes the
  // file.
  void Stop();
  // Waits for a thread that was stopped or ended at its time, and lets it go.
  void Join();

 private:
  friend struct RecorderTestPeer;

  void RecordingThread();

  ErrorReporter& m_errors;
  tv::CriticalSection& m_csFrame;
  std::function<const CDibImage*()> m_picture;

  std::atomic<int32_t> m_bRecording{0};
  RECORDERSTATE m_avi;
  std::unique_ptr<tv::Thread> m_hRecordThread;
  uint32_t m_dwRecordThreadId = 0;
  // Set by the thread as its last act.
  std::unique_ptr<tv::Event> m_hRecordDone;
  // Set by Stop, cleared by Start: the thread's wait between frames is a wait on it.
  tv::Event m_hStop{true, false};
};

}  // namespace camera
