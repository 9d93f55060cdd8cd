#pragma once
#include "exit_status.h"

// Ctrl-C (SIGINT) and SIGTERM, caught while an instance lives so that a command that runs until
// stopped (record, stream) can end cleanly: stop the camera, finish its file, then exit with
// 128 + the signal's number, as the shell expects. The previous handlers come back on
// destruction.
class Interruption {
 public:
  Interruption();
  ~Interruption();
  Interruption(const Interruption&) = delete;
  Interruption& operator=(const Interruption&) = delete;

  // Whether a signal has arrived since construction.
  bool Arrived() const;
  // The exit status for the signal that arrived: 130 for SIGINT, 143 for SIGTERM.
  ExitStatus Status() const;
};

// Whether the standard error stream is a terminal, where progress may be redrawn in place.
bool ProgressShown();
