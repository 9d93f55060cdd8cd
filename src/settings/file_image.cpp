#include "settings/file_image.h"

#include <limits>
#include <new>

bool FileImage::Read(const char* name) {
  Close();
  m_file = tv::FileHandle::OpenForReading(name);
  if (!m_file.IsOpen()) return false;
  // The size is kept in 32 bits: a larger file would be read only in part.
  const uint64_t size = m_file.Size();
  if (size > std::numeric_limits<uint32_t>::max()) {
    Close();
    return false;
  }
  m_pBuffer.reset(new (std::nothrow) uint8_t[size]);
  const bool whole = m_pBuffer && m_file.Read(m_pBuffer.get(), size) == static_cast<int64_t>(size);
  m_file.Close();
  if (!whole) {
    Close();
    return false;
  }
  m_dwSize = static_cast<uint32_t>(size);
  return true;
}

void FileImage::Close() {
  m_pBuffer.reset();
  m_dwSize = 0;
  m_file.Close();
}
