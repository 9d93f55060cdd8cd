#pragma once
#include <stdexcept>
#include <string>

#include "exit_status.h"

// A failure that ends the command: its message goes to stderr, its status becomes the exit code.
class ToolFailure : public std::runtime_error {
 public:
  ToolFailure(ExitStatus status, const std::string& message)
      : std::runtime_error(message), m_status(status) {}
  ExitStatus Status() const { return m_status; }

 private:
  ExitStatus m_status;
};

// A command line the tool cannot make sense of.
class UsageError : public ToolFailure {
 public:
  explicit UsageError(const std::string& message) : ToolFailure(ExitStatus::kUsage, message) {}
};
