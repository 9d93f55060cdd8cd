#pragma once
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <functional>

namespace tavro::test {

// Runs body in a forked child and returns its result (the child's exit status), or -1 when the
// child could not be made or did not exit normally. body must not use test assertions: it reports
// through its result, 0 meaning success.
inline pid_t StartChild(const std::function<int()>& body) {
  const pid_t pid = fork();
  if (pid == 0) _exit(body());
  return pid;
}

inline int WaitChild(pid_t pid) {
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

inline int RunInChild(const std::function<int()>& body) { return WaitChild(StartChild(body)); }

}  // namespace tavro::test
