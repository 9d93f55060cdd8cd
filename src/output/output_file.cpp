/*
 * Keeps a sticky failure flag over a file handle: once one write fails, later writes return false
 * too, even if their own bytes went out, and Close reports it. Open and Close reset the flag.
 */
#include "output/output_file.h"

int OutputFile::Open(const char* name) {
  // The result for a file still open is dropped here.
  Close();
  m_file = tv::FileHandle::OpenForWriting(name);
  m_bWriteFailed = false;
  return m_file.IsOpen() ? 1 : 0;
}

bool OutputFile::Write(const void* data, std::size_t bytes) {
  if (!m_file.Write(data, bytes)) m_bWriteFailed = true;
  return !m_bWriteFailed;
}

bool OutputFile::WriteRuns(const uint8_t* first, std::ptrdiff_t step, std::size_t runBytes,
                           int count) {
  if (!m_file.WriteRuns(first, step, runBytes, count)) m_bWriteFailed = true;
  return !m_bWriteFailed;
}

bool OutputFile::WriteAt(uint64_t offset, const void* data, std::size_t bytes) {
  if (!m_file.WriteAt(offset, data, bytes)) m_bWriteFailed = true;
  return !m_bWriteFailed;
}

bool OutputFile::TruncateTo(uint64_t size) { return m_file.TruncateTo(size); }

bool OutputFile::Close() {
  if (!m_file.IsOpen()) return false;
  // The handle is closed even after a failed write.
  const bool closed = m_file.Close();
  const bool whole = closed && !m_bWriteFailed;
  m_bWriteFailed = false;
  return whole;
}
