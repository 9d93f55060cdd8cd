/*
 * Closes one stdio stream at most once, by Close or the destructor.
 */
#include "output/stdio_output.h"

namespace output {

StdioOutput::StdioOutput(const char* name) : file_(name ? std::fopen(name, "wb") : nullptr) {}

StdioOutput::~StdioOutput() { Close(); }

bool StdioOutput::Close() {
  if (!file_) return false;
  FILE* file = file_;
  file_ = nullptr;
  // Read before fclose, which ends the stream's life.
  const bool clean = !std::ferror(file);
  return std::fclose(file) == 0 && clean;
}

}  // namespace output
