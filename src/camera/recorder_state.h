#pragma once
#include <atomic>
#include <cstdint>

#include "output/avi_frame_converter.h"
#include "output/avi_writer.h"

class CDibImage;

// One recording into an AVI file: the writer, the work buffers that turn the camera's output
// image into 24-bit bottom-up frames, and the recording clock (milliseconds of the multimedia
// timer). The recorder thread drives it; the preview loop raises bNewFrame for every frame it has
// processed into the output image.
struct RECORDERSTATE {
  // Well within the second by which a header may lag behind the frames written.
  static constexpr uint32_t kHeaderUpdateMs = 500;

  explicit RECORDERSTATE(uint64_t fileSizeLimit = AviWriter::kFileSizeLimit)
      : writer(fileSizeLimit) {}

  // Opens name for frames of width x height, to end with the first frame taken more than
  // durationMs after the first one (a negative duration counts as unsigned, as the clock does).
  // 1, or 0 when the file cannot be begun.
  int Begin(const char* name, int width, int height, int32_t durationMs);
  // The work buffers at the frame size; 1, or 0 when they cannot be made.
  int CreateWorkBuffers();
  // Appends image as the frame taken at now. An image of another size or depth than the
  // recording's is not written. The header is brought up to date with the first frame and then
  // every kHeaderUpdateMs, so a recording cut short (the process killed) leaves a readable file.
  // true when the recording is complete: this frame crossed the end time, the file has no room
  // for another frame, or a write failed (Finish then returns 0).
  bool AddFrame(const CDibImage* image, uint32_t now);
  // Writes the index of every frame written and the header with the rate measured from the first
  // frame to the last, closes the file and frees the work buffers. 1 when the whole file reached
  // the disk; 0 when a write failed or no file was open.
  int Finish();
  // Frames per second x 100 from the first frame to the last; 0 before there are two.
  uint32_t MeasuredRate() const;

  AviWriter writer;
  output::AviFrameConverter converter;
  int32_t nFrameWidth = 0;
  int32_t nFrameHeight = 0;
  uint32_t dwStartTime = 0;  // of the first frame; 0 while the recording waits for it
  uint32_t dwEndTime = 0;    // the duration until the first frame, then the time it ends
  uint32_t dwLastFrameTime = 0;
  uint32_t dwHeaderTime = 0;  // when the header was last brought up to date
  std::atomic<int32_t> bNewFrame{0};
};
