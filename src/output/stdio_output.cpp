#include "output/stdio_output.h"

StdioOutput::StdioOutput(const char* name) : m_pFile(name ? std::fopen(name, "wb") : nullptr) {}

StdioOutput::~StdioOutput() { Close(); }

bool StdioOutput::Close() {
  if (!m_pFile) return false;
  FILE* file = m_pFile;
  m_pFile = nullptr;
  const bool clean = !std::ferror(file);
  return std::fclose(file) == 0 && clean;
}
