#pragma once
#include <unistd.h>

#include <functional>
#include <vector>

#include "platform/child_process.h"

namespace tavro::test {

// Runs body(0) to body(count - 1) in as many forked children that all start at the same moment,
// and returns their results in order (-1 for a child that could not be made or did not exit
// normally). body must not use test assertions: it reports through its result, 0 meaning
// success.
inline std::vector<int> RunTogether(int count, const std::function<int(int)>& body) {
  int start[2];
  if (pipe(start) != 0) return std::vector<int>(count, -1);
  std::vector<pid_t> children;
  for (int index = 0; index < count; ++index) {
    children.push_back(StartChild([index, &start, &body] {
      close(start[1]);
      char ignored;
      // Every child waits here until the parent closes its end of the pipe.
      if (read(start[0], &ignored, 1) != 0) return 100;
      return body(index);
    }));
  }
  close(start[0]);
  close(start[1]);
  std::vector<int> results;
  for (pid_t pid : children) results.push_back(WaitChild(pid));
  return results;
}

}  // namespace tavro::test
