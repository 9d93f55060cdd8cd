#include "platform/process/process.h"

#include <sys/types.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <limits>

namespace tv {

uint64_t CurrentProcessId() { return static_cast<uint64_t>(getpid()); }

bool IsProcessAlive(uint64_t processId) {
  // 0 and values that do not fit a positive pid_t would address process groups or every process.
  if (processId == 0 || processId > static_cast<uint64_t>(std::numeric_limits<pid_t>::max()))
    return false;
  if (kill(static_cast<pid_t>(processId), 0) == 0) return true;
  // The process exists but belongs to someone we may not signal.
  return errno == EPERM;
}

}  // namespace tv
