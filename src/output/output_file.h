#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/file/file_handle.h"

// The owner of an open output file written in several parts (headers, then pixels or frames).
// Open truncates an existing file or creates a new one. A failed write is remembered, so that a
// writer can send all its parts and learn at Close whether the file reached the disk whole.
class OutputFile {
 public:
  // 1, or 0 when the file can neither be opened with truncation nor created.
  int Open(const char* name);
  bool IsOpen() const { return m_file.IsOpen(); }
  // Appends bytes at the current end of what was written; false when they did not all reach the
  // file (remembered for Close as well).
  bool Write(const void* data, std::size_t bytes);
  // Appends `count` runs of runBytes each, run i from first + i * step (tv::FileHandle::WriteRuns);
  // remembered for Close like Write.
  bool WriteRuns(const uint8_t* first, std::ptrdiff_t step, std::size_t runBytes, int count);
  // Overwrites bytes at offset, leaving the append position where it is; false as Write.
  bool WriteAt(uint64_t offset, const void* data, std::size_t bytes);
  // Cuts the file back to size bytes and appends from there on. A failed write stays remembered.
  bool TruncateTo(uint64_t size);
  // Closes the file; true when it was open, every write since Open succeeded and the system
  // closed the file cleanly. The destructor closes a file still open.
  bool Close();

 private:
  tv::FileHandle m_file;
  bool m_bWriteFailed = false;
};
