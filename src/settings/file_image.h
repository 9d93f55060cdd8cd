#pragma once
#include <cstdint>
#include <memory>

#include "platform/file/file_handle.h"

// The whole content of a file in memory. The file is open only while it is read; Close (or
// destruction) frees the buffer and closes the file if it is still open.
class FileImage {
 public:
  // Reads the whole file into a buffer of its size. false, with the image empty, when the file
  // cannot be opened (missing, or held by another handle), is 4 GiB or larger, memory for it is
  // missing, or the read fails or comes back short.
  bool Read(const char* name);
  const uint8_t* Buffer() const { return m_pBuffer.get(); }
  uint32_t Size() const { return m_dwSize; }
  void Close();

 private:
  std::unique_ptr<uint8_t[]> m_pBuffer;
  uint32_t m_dwSize = 0;
  tv::FileHandle m_file;
};
