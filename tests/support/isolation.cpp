#include "isolation.h"

#include <unistd.h>
#include <cstdlib>
#include <stdexcept>

namespace tavro::test {

const std::string& ProcessTempDir() {
  static const std::string dir = [] {
    // Named after the process, so that scripts/check-leftovers can tell a finished test's
    // directory from a running one's.
    std::string templ = "/tmp/tavro-test-" + std::to_string(getpid()) + "-XXXXXX";
    if (!mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
    return templ;
  }();
  return dir;
}

void IsolateProcess() {
  const std::string& dir = ProcessTempDir();
  setenv("TAVRO_REGISTRY", (dir + "/registry.sqlite").c_str(), 1);
  // Windows stay off screen even where a display is there; the display tests ask for one.
  setenv("TAVRO_DISPLAY", "none", 1);
  setenv("TAVRO_SHM_NAME", ("tavro-test-" + std::to_string(getpid())).c_str(), 1);
}

}  // namespace tavro::test
