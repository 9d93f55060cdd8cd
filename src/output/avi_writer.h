#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "output/avi_layout.h"
#include "output/output_file.h"

// Writes an uncompressed AVI file of 24-bit bottom-up frames chunk by chunk: BeginAviFile writes
// the header through "movi", WriteAviFrame appends one frame and keeps its index entry in memory,
// FinishAviFile writes the index, patches the header with the true counts and timing, and closes
// the file. A file is always finished: one still open when the next begins, or when the writer is
// destroyed, is finished with the nominal timing, so no path leaves a file without its index.
// Sizes in the format are 32-bit, so the writer never lets a file grow past its size limit.
// A frame's rows in the order the file holds them, the picture's bottom row first: row i starts
// at first + i * step. A step of minus the stride hands over an image stored top row first, as it
// stands.
struct AviFrameRows {
  const uint8_t* first = nullptr;
  std::ptrdiff_t step = 0;

  explicit operator bool() const { return first != nullptr; }
  const uint8_t* Row(int i) const { return first + i * step; }
};

class AviWriter {
 public:
  static constexpr uint32_t kNominalFramesPerSecond = 30;
  // The largest file whose sizes and offsets all fit the format's 32-bit fields.
  static constexpr uint64_t kFileSizeLimit = 0xFFFFFFFFu;

  explicit AviWriter(uint64_t fileSizeLimit = kFileSizeLimit);
  ~AviWriter();
  AviWriter(const AviWriter&) = delete;
  AviWriter& operator=(const AviWriter&) = delete;

  // Opens name (an existing file is truncated) for frames of width x height and writes the
  // header with the nominal 30 frames per second and counts 0. 1, or 0 when the size is not
  // positive, one frame would not fit the size limit, or the file cannot be opened and written.
  int BeginAviFile(const char* name, int width, int height);
  // Appends one frame of FrameBytes() bytes. 1; 0 with nothing written when no file is open or
  // the frame would not fit the size limit (see IsFull); 0 also when the write failed: the part
  // of the frame that reached the file is cut off again and the frame is not counted, so the
  // file can still be finished with the frames written whole (FinishAviFile then returns 0).
  int WriteAviFrame(const uint8_t* frame);
  // The same for a frame given by its rows, each 3 x width bytes rounded up to a multiple of 4.
  int WriteAviFrame(const AviFrameRows& rows);
  // Brings the header up to date with the frames written so far (sizes, counts, and the timing
  // of rate as FinishAviFile takes it), so that a file whose writer never finishes it still reads
  // up to its last frame. 1, or 0 when no file is open or the write failed.
  int UpdateAviHeader(uint32_t rate);
  // Writes the index of the frames written, patches the header and closes the file. rate is the
  // measured rate in hundredths of a frame per second (MeasuredRate); 0 writes the nominal timing.
  // 1 when the whole file reached the disk, 0 when a write failed or no file was open.
  int FinishAviFile(uint32_t rate);

  // Frames per second x 100 from frames taken over elapsedMs; 0 when nothing can be measured.
  static uint32_t MeasuredRate(uint32_t frames, uint32_t elapsedMs);

  bool IsOpen() const { return m_file.IsOpen(); }
  // Whether the next frame would take the file past the size limit: time to finish it.
  bool IsFull() const;
  uint32_t FrameCount() const { return static_cast<uint32_t>(m_index.size()); }
  // Bytes of one frame: height rows of 3 x width bytes rounded up to a multiple of 4.
  uint32_t FrameBytes() const { return m_dwFrameBytes; }

 private:
  void Reset();
  // Writes the header with the current sizes and counts and the timing of rate.
  bool PatchHeader(uint32_t rate);
  // The file's length once finished, with frames more frames than written so far.
  uint64_t FinishedLength(uint32_t frames) const;

  const uint64_t m_nFileSizeLimit;
  OutputFile m_file;
  output::AVIFILEHEADER m_header;
  uint32_t m_dwRiffSize;       // bytes written after the first 8
  uint32_t m_dwMovieListSize;  // bytes of the movie list after its size field
  std::vector<output::AVIINDEXENTRY> m_index;
  uint32_t m_dwFrameBytes;
  uint32_t m_dwRowBytes;
  int m_nHeight;
};
