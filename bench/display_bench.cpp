// Frames per second that Tavro_CallBackPreview delivers at full frame (1600 x 1200, 24-bit) from
// the simulated camera at its max rate, with no preview window and with the default top-level
// window on a desktop, and their ratio: drawing on screen must not slow acquisition (the display
// backend takes the newest picture when it can and drops the rest). Run it where a display is
// there, e.g. `xvfb-run -s "-screen 0 1920x1280x24" build/bench/bench_display_bench`; without
// one the window stays in memory and it says so.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "isolated_settings.h"
#include "platform/camsim/camsim_control.h"
#include "tavro/tavro518qx.h"

namespace {

constexpr int kWidth = 1600;
constexpr int kHeight = 1200;
constexpr auto kRun = std::chrono::seconds(5);

// Frames delivered per second over kRun, after the first; negative when preview fails.
double DeliveredRate(bool window) {
  const HWND appWindow = TvCreateMessageWindow();
  const HWND frameWindow = TvCreateMessageWindow();
  const uint32_t handle = Tavro_Initialize(appWindow);
  const auto size = std::size_t{kHeight} * ((kWidth * 3 + 3) & ~3);
  std::vector<uint8_t> buffer(size);
  TvMessage message{};
  const bool started =
      Tavro_SetCaptureWindowEx(handle, kWidth, 0, kWidth, kHeight, 0, kHeight) == 1 &&
      Tavro_SetColorMode(handle, 24) == 1 && Tavro_SetWaitTime(handle, 0) == 1 &&
      (window || Tavro_SetPreviewWindow(handle, nullptr, 0, 0, 0, 0) == 1) &&
      Tavro_CallBackPreview(handle, frameWindow, buffer.data(), static_cast<int32_t>(size), 1) ==
          1 &&
      TvGetMessage(&message, frameWindow, 20000) == 1;
  uint64_t frames = 0;
  const auto start = std::chrono::steady_clock::now();
  while (started && std::chrono::steady_clock::now() - start < kRun) {
    if (TvGetMessage(&message, frameWindow, 1000) == 1 && message.wParam != 0) ++frames;
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  Tavro_StopPreview(handle);
  Tavro_Release(handle);
  TvDestroyWindow(frameWindow);
  TvDestroyWindow(appWindow);
  return started ? static_cast<double>(frames) / seconds : -1;
}

}  // namespace

int main() {
  const IsolatedSettings settings("bench_display");
  tv::camsim::Config config;
  config.rate = tv::camsim::Rate::kMax;
  config.scene = tv::camsim::Scene::StillBars();
  tv::camsim::Configure(config);
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) std::puts("no display: the window is drawn in memory only");
  const double without = DeliveredRate(false);
  const double with = DeliveredRate(true);
  if (without <= 0 || with < 0) {
    std::puts("preview failed");
    return 1;
  }
  std::printf("without a window: %.1f frames per second\n", without);
  std::printf("with a window on screen: %.1f frames per second\n", with);
  std::printf("with / without = %.2f (at least 0.90 expected)\n", with / without);
  return with / without >= 0.9 ? 0 : 1;
}
