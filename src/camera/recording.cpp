// Recording live video into an uncompressed AVI file: the start, the recorder thread that takes
// every newly processed frame, and the recording itself.
#include "camera/recorder.h"

#include <new>

#include "camera/narrow_name.h"
#include "camera/tavro.h"
#include "imaging/dib_image.h"
#include "platform/clock/clock.h"
#include "platform/window/window.h"
#include "tavro/tavro518qx.h"

namespace {

// How often the recorder thread looks for a new frame.
constexpr int kRecorderPollMs = 10;

// A start that failed after preview was asked for leaves the camera closed.
int FailRecording(CTavro& camera, int32_t code) {
  camera.Close();
  camera.ReportError(code);
  return 0;
}

}  // namespace

int RECORDERSTATE::Begin(const char* name, int width, int height, int32_t durationMs) {
  if (!writer.BeginAviFile(name, width, height)) return 0;
  nFrameWidth = width;
  nFrameHeight = height;
  dwStartTime = 0;
  dwEndTime = static_cast<uint32_t>(durationMs);
  dwLastFrameTime = 0;
  dwHeaderTime = 0;
  bNewFrame = 0;
  return 1;
}

int RECORDERSTATE::CreateWorkBuffers() { return converter.Create(nFrameWidth, nFrameHeight); }

bool RECORDERSTATE::AddFrame(const CDibImage* image, uint32_t now) {
  if (dwStartTime == 0) {
    dwStartTime = now;
    dwEndTime += now;
  }
  dwLastFrameTime = now;
  // The converter's buffers have the writer's frame size, so a frame it returns is whole.
  const AviFrameRows frame = image != nullptr ? converter.Convert(*image) : AviFrameRows{};
  bool written = !frame || writer.WriteAviFrame(frame) == 1;
  if (written && (writer.FrameCount() == 1 || now - dwHeaderTime >= kHeaderUpdateMs)) {
    written = writer.UpdateAviHeader(MeasuredRate()) == 1;
    dwHeaderTime = now;
  }
  // "The end time is earlier than now", in a form that holds across the clock's wrap.
  const bool pastEnd = now - dwStartTime > dwEndTime - dwStartTime;
  return pastEnd || writer.IsFull() || !written;
}

uint32_t RECORDERSTATE::MeasuredRate() const {
  // A recording with one frame, or none, has no measured rate: the writer puts in the nominal
  // one for 0, as it does for a rate that rounds down to 0.
  return dwStartTime != 0
             ? AviWriter::MeasuredRate(writer.FrameCount(), dwLastFrameTime - dwStartTime)
             : 0;
}

int RECORDERSTATE::Finish() {
  const uint32_t rate = MeasuredRate();
  converter.Free();
  dwStartTime = dwEndTime = dwLastFrameTime = dwHeaderTime = 0;
  return writer.FinishAviFile(rate);
}

int CTavro::Record(const char* name, int32_t milliseconds, int32_t showWindow) {
  const tv::CsLock operation(m_csOperation);
  if (name == nullptr || *name == '\0') {
    ReportError(ErrParameter);
    return 0;
  }
  // A second recorder would write into the same writer as the first.
  if (m_recorder.IsRecording()) {
    ReportError(ErrNotAvailable);
    return 0;
  }
  // A recorder that ended at its time has left its thread to be joined.
  m_recorder.Join();
  SetFrameTarget(nullptr, nullptr, 0, 0);
  if (showWindow != 0 && !OpenPreviewWindow()) return 0;
  if (!StartPreview()) return FailRecording(*this, ErrFile);
  int width = 0, height = 0;
  {
    tv::CsLock lock(m_pipeline.FrameLock());
    if (const CDibImage* image = ImageForMode()) {
      width = image->Width();
      height = image->Height();
    }
  }
  const int32_t failure = m_recorder.Start(name, width, height, milliseconds);
  return failure == 0 ? 1 : FailRecording(*this, failure);
}

int CTavro::RecordW(const char16_t* name, int32_t milliseconds, int32_t showWindow) {
  // A null name does not convert either; an empty one converts and is refused as Record does.
  const camera::CNarrowName narrow(name);
  if (!narrow.IsValid()) {
    ReportError(ErrFile);
    return 0;
  }
  return Record(narrow.Get(), milliseconds, showWindow);
}

namespace camera {

Recorder::Recorder(ErrorReporter& errors, tv::CriticalSection& frameLock,
                   std::function<const CDibImage*()> picture)
    : m_errors(errors), m_csFrame(frameLock), m_picture(std::move(picture)) {}

void Recorder::Stop() {
  m_bRecording = 0;
  m_hStop.Set();
}

int32_t Recorder::Start(const char* name, int width, int height, int32_t durationMs) {
  if (!m_avi.Begin(name, width, height, durationMs)) return ErrFile;
  m_bRecording = 1;
  m_hStop.Reset();
  m_hRecordDone.reset(new (std::nothrow) tv::Event(true, false));
  m_hRecordThread.reset(new (std::nothrow) tv::Thread);
  if (m_hRecordDone && m_hRecordThread && m_hRecordThread->Start([this] { RecordingThread(); })) {
    m_dwRecordThreadId = m_hRecordThread->Id();
    return 0;
  }
  // No recorder will ever set this event; a stop must not wait for it.
  m_hRecordDone.reset();
  m_hRecordThread.reset();
  m_dwRecordThreadId = 0;
  m_bRecording = 0;
  // No frame was written: the file is left valid and empty.
  m_avi.Finish();
  return ErrThreadCreate;
}

void Recorder::Join() {
  if (m_hRecordDone) m_hRecordDone->Wait(tv::kInfinite);
  m_hRecordThread.reset();
  m_dwRecordThreadId = 0;
  m_hRecordDone.reset();
}

void Recorder::RecordingThread() {
  int32_t failure = 0;
  if (!m_avi.CreateWorkBuffers()) {
    failure = ErrResource;
    m_errors.Report(failure);
    m_bRecording = 0;
  }
  while (m_bRecording != 0) {
    if (m_hStop.Wait(kRecorderPollMs)) break;
    // One frame per wake-up: a frame processed while the previous one waited replaces it.
    if (m_avi.bNewFrame.exchange(0) == 0) continue;
    const uint32_t now = tv::TimeGetTime();
    bool complete = false;
    {
      tv::CsLock lock(m_csFrame);
      complete = m_avi.AddFrame(m_picture(), now);
    }
    if (complete) m_bRecording = 0;
  }
  // Also when a stop or a failed write ended the recording before its time: every frame written
  // gets its index entry and the header its true counts.
  const uint32_t frames = m_avi.writer.FrameCount();
  if (!m_avi.Finish() && failure == 0) {
    failure = ErrFile;
    m_errors.Report(failure);
  }
  // The file is closed: the application may take it now.
  if (m_errors.AppWindow() != nullptr) {
    (void)tv::PostMessage(m_errors.AppWindow(), TAVRO_MSG_RECORD_DONE, frames, failure);
  }
  m_hRecordDone->Set();
}

}  // namespace camera
