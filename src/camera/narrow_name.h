#pragma once
#include <cstddef>

#include "platform/text/text.h"

namespace camera {

// A wide (UTF-16) file name in the narrow form the host's file functions take: converted
// strictly (an unpaired surrogate fails) into a buffer of 1024 bytes, its terminator included.
class CNarrowName {
 public:
  static constexpr std::size_t kBytes = 1024;

  explicit CNarrowName(const char16_t* wide) : m_bValid(tv::Utf16ToUtf8(wide, m_sz, kBytes)) {}

  // false for a null name, one that does not convert, or one that does not fit.
  bool IsValid() const { return m_bValid; }
  const char* Get() const { return m_bValid ? m_sz : nullptr; }

 private:
  char m_sz[kBytes];
  bool m_bValid;
};

}  // namespace camera
