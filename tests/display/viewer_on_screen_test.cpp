// tavro-viewer, a GTK program of its own, on the virtual display: the library's picture appears
// inside the viewer's window through the native-window call, and the viewer's close box ends it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "support/isolation.h"
#include "virtual_display.h"

namespace {

using display_test::Picture;

// The picture area's place in the viewer's window: its border, then the area itself.
constexpr int kAreaX = 6;
constexpr int kAreaY = 6;
constexpr int kAreaWidth = 800;
constexpr int kAreaHeight = 600;

bool HasDetail(const Picture& picture) {
  return !picture.bgr.empty() && std::any_of(picture.bgr.begin(), picture.bgr.end(),
                                             [&](uint8_t b) { return b != picture.bgr[0]; });
}

TEST(ViewerOnScreen, ShowsTheLivePictureInsideItsWindowAndEndsWithItsCloseBox) {
  ASSERT_NE(display_test::TestDisplay(), nullptr);
  // Under the sanitizers the viewer, a process of its own, takes the same suppressions.
  const auto options = [](const char* variable, const char* name, const char* suppressions) {
    const std::string path = tavro::test::ProcessTempDir() + "/" + name;
    std::ofstream(path) << suppressions;
    const char* given = std::getenv(variable);
    return std::string(given ? given : "") + (given ? ":" : "") + "suppressions=" + path;
  };
  const std::string tsanOptions =
      options("TSAN_OPTIONS", "toolkit-races.supp", display_test::ToolkitRaceSuppressions());
  const std::string lsanOptions =
      options("LSAN_OPTIONS", "toolkit-leaks.supp", display_test::ToolkitLeakSuppressions());
  const pid_t viewer = fork();
  ASSERT_GE(viewer, 0);
  if (viewer == 0) {
    setenv("TAVRO_DRIVER", "sim", 1);
    setenv("TAVRO_SIM_RATE", "max", 1);
    setenv("TSAN_OPTIONS", tsanOptions.c_str(), 1);
    setenv("LSAN_OPTIONS", lsanOptions.c_str(), 1);
    execl(TAVRO_VIEWER_FILE, TAVRO_VIEWER_FILE, static_cast<char*>(nullptr));
    _exit(127);
  }
  const Window window = display_test::WaitForWindowTitled("tavro viewer");
  EXPECT_NE(window, 0u) << "the viewer's window is not on screen";
  Picture area;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (window && !HasDetail(area) && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    area = display_test::Screenshot(window, kAreaX, kAreaY, kAreaWidth, kAreaHeight);
  }
  EXPECT_TRUE(HasDetail(area)) << "no picture in the viewer's area";
  if (window) {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the status line settles
    const Picture whole = display_test::Screenshot(window, 0, 0, kAreaX * 2 + kAreaWidth,
                                                   kAreaY * 2 + kAreaHeight + 60);
    EXPECT_TRUE(display_test::WritePng(whole, std::string(TAVRO_SCREENSHOT_DIR) + "/viewer.png"));
    display_test::AskWindowToClose(window);
  }
  int status = 0;
  for (int i = 0; i < 100 && waitpid(viewer, &status, WNOHANG) == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  if (waitpid(viewer, &status, WNOHANG) == 0) {
    kill(viewer, SIGKILL);
    waitpid(viewer, &status, 0);
    FAIL() << "the viewer did not end with its close box";
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace
