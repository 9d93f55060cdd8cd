#pragma once
#include <cstdio>

namespace output {

// A file opened with the C library's buffered output ("wb"), for the encoders that write
// through a FILE. Closed by Close or destruction.
class StdioOutput {
 public:
  explicit StdioOutput(const char* name);
  ~StdioOutput();
  StdioOutput(const StdioOutput&) = delete;
  StdioOutput& operator=(const StdioOutput&) = delete;

  FILE* Get() const { return file_; }
  // true when the file was open and its buffered data reached the system without error.
  bool Close();

 private:
  FILE* file_;
};

}  // namespace output
