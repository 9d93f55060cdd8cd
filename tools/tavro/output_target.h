#pragma once
#include <string>

// Where a command's file goes: the path given, or standard output for "-". The library writes
// files only, so for "-" it writes a temporary file that Deliver copies to standard output and
// the destructor removes.
class OutputTarget {
 public:
  explicit OutputTarget(std::string path);
  ~OutputTarget();
  OutputTarget(const OutputTarget&) = delete;
  OutputTarget& operator=(const OutputTarget&) = delete;

  bool ToStandardOutput() const { return m_temporary; }
  // The file the library is to write.
  const std::string& File() const { return m_file; }
  // The file's name for messages: the path given, or "standard output".
  std::string Name() const { return m_temporary ? "standard output" : m_file; }
  // Copies a temporary file to standard output; throws when that fails. Nothing for a path.
  void Deliver() const;

 private:
  std::string m_file;
  bool m_temporary = false;
};

// The system's reason why a file cannot be written at path ("No such file or directory"), found
// by trying; empty when it can be (the failure lay elsewhere, a full disk, say). A file the try
// creates is removed again.
std::string WhyUnwritable(const std::string& path);
