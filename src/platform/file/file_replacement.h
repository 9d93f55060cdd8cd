#pragma once
#include <string>

#include "platform/file/file_handle.h"

namespace tv {

// A file written under a temporary name in the folder of its final name and renamed to it only
// once complete, so that a save failing on the way (a full disk) leaves no partial file behind,
// and an existing file as it was. The final name is held against other handles meanwhile, as
// FileHandle::OpenForWriting holds it. A final name that is a symbolic link replaces the file
// it points to; one that exists as something other than a regular file (a device, a FIFO) is
// written directly, since it cannot be replaced.
class FileReplacement {
 public:
  explicit FileReplacement(const char* name);
  // Removes the temporary file unless Commit renamed it.
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // The name to write the file under; null when there is no name, the final name is held by
  // another handle or no temporary file can be made beside it.
  const char* WriteName() const { return m_writeName.empty() ? nullptr : m_writeName.c_str(); }
  // Once the writer has closed the file: written, it takes the final name; else it is removed.
  // true when the final name now holds the written file.
  bool Commit(bool written);

 private:
  std::string m_finalName;
  std::string m_writeName;
  bool m_bTemporary = false;  // m_writeName is a temporary file of ours
  FileHandle m_hold;          // holds an existing final file until the rename
};

}  // namespace tv
