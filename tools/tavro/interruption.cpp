/*
 * Turns SIGINT and SIGTERM into a flag that the command's loop polls. The flag and the saved
 * handlers are globals, so two instances must not overlap.
 */
#include "interruption.h"

#include <unistd.h>
#include <csignal>

namespace {

// Written by the handler only, read by the command's thread.
volatile std::sig_atomic_t g_signal = 0;

void Catch(int signal) { g_signal = signal; }

struct sigaction g_previousInt, g_previousTerm;

}  // namespace

Interruption::Interruption() {
  // Cleared before the handlers go in, so a signal arriving during setup is kept.
  g_signal = 0;
  struct sigaction action {};
  action.sa_handler = Catch;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, &g_previousInt);
  sigaction(SIGTERM, &action, &g_previousTerm);
}

Interruption::~Interruption() {
  sigaction(SIGINT, &g_previousInt, nullptr);
  sigaction(SIGTERM, &g_previousTerm, nullptr);
}

bool Interruption::Arrived() const { return g_signal != 0; }

ExitStatus Interruption::Status() const { return static_cast<ExitStatus>(128 + g_signal); }

bool ProgressShown() { return isatty(STDERR_FILENO) == 1; }
