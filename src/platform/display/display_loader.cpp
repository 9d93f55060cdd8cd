// Finds out whether a display is there and loads the display backend plugin when it is.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/dialog/dialog_view.h"
#include "platform/display/display_backend.h"
#include "platform/window/window.h"

namespace tv {
namespace {

// The platform's side of the seam: what the backend's display thread reports goes through the
// ordinary window calls, so a window closed on screen behaves as one destroyed by its program.
class WindowHost final : public DisplayHost {
 public:
  bool CopySurface(HWND window, SurfaceCopy* copy) override {
    return ReadWindowSurface(window, copy);
  }
  void UserResized(HWND window, int width, int height) override {
    ResizeClientArea(window, width, height);
  }
  void UserMinimised(HWND window, bool minimised) override {
    SetWindowMinimised(window, minimised);
  }
  void UserClosed(HWND window) override { DestroyWindow(window); }
  bool DescribeDialog(HWND dialog, DialogView* view) override {
    return tv::DescribeDialog(dialog, view);
  }
  void UserActed(HWND dialog, DialogAct act, HWND holder, int id, const std::string& text,
                 int32_t value) override {
    PostUserAct(dialog, act, holder, id, text, value);
  }
};

bool DisplayWanted() {
  const char* choice = std::getenv("TAVRO_DISPLAY");
  if (choice && std::strcmp(choice, "none") == 0) return false;
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 && *x11) || (wayland && *wayland);
}

// The plugin lies beside this library (build tree and installed prefix alike).
std::string PluginPath() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&DisplayWanted), &info) == 0 || !info.dli_fname) {
    return kDisplayBackendFile;
  }
  std::string path = info.dli_fname;
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? kDisplayBackendFile
                                    : path.substr(0, slash + 1) + kDisplayBackendFile;
}

DisplayBackend* LoadBackend() {
  if (!DisplayWanted()) return nullptr;
  // Kept loaded for the process's life: windows and threads of the backend may outlive any user.
  void* plugin = dlopen(PluginPath().c_str(), RTLD_NOW | RTLD_LOCAL);
  std::string reason;
  if (!plugin) {
    reason = dlerror();
  } else if (auto factory =
                 reinterpret_cast<DisplayBackendFactory>(dlsym(plugin, kDisplayBackendEntry))) {
    static WindowHost host;
    if (DisplayBackend* backend = factory(&host, &reason)) return backend;
  } else {
    reason = "no entry point in the display backend";
  }
  std::fprintf(stderr, "tavro: no display backend, windows stay off screen: %s\n", reason.c_str());
  return nullptr;
}

}  // namespace

DisplayBackend* Display() {
  static DisplayBackend* const backend = LoadBackend();
  return backend;
}

}  // namespace tv
