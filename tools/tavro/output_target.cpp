/*
 * Gives the library a real file to write even when the output is "-". The caller lets the library
 * fill File(), then calls Deliver while the object still lives. The temporary name comes from the
 * process number, so one process must not hold two such targets at once.
 */
#include "output_target.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "tool_failure.h"

OutputTarget::OutputTarget(std::string path) : m_file(std::move(path)) {
  if (m_file != "-") return;
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
  m_file = (error ? std::filesystem::path("/tmp") : folder) /
           ("tavro-" + std::to_string(getpid()) + ".out");
  m_temporary = true;
}

OutputTarget::~OutputTarget() {
  if (m_temporary) std::remove(m_file.c_str());
}

void OutputTarget::Deliver() const {
  if (!m_temporary) return;
  std::ifstream in(m_file, std::ios::binary);
  std::cout << in.rdbuf();
  std::cout.flush();
  if (!in || !std::cout) {
    throw ToolFailure(ExitStatus::kCameraFailed, "writing to standard output failed");
  }
}

std::string WhyUnwritable(const std::string& path) {
  std::error_code error;
  const bool existed = std::filesystem::exists(path, error);
  // Opened for appending and without truncation, so trying an existing file leaves its contents as
  // they were.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (fd < 0) return std::strerror(errno);
  close(fd);
  if (!existed) unlink(path.c_str());
  return {};
}
