// Frames per second of Tavro_CallBackPreview at the simulated sensor's own timing for
// full-width capture windows of 1200 and 300 lines from the first line: the camera reads out only
// the lines down to the window's last, so the lower window comes about four times as fast.
#include <benchmark/benchmark.h>

#include <vector>

#include "isolated_settings.h"
#include "platform/camsim/camsim_control.h"
#include "tavro/tavro518qx.h"

namespace {

constexpr int kWidth = 1600;
constexpr int kHeight = 1200;

void BM_CallBackPreviewAtSensorRate(benchmark::State& state) {
  const int lines = static_cast<int>(state.range(0));
  tv::camsim::Config config;
  config.rate = tv::camsim::Rate::kSensor;
  config.scene = tv::camsim::Scene::StillBars();
  tv::camsim::Configure(config);

  const HWND appWindow = TvCreateMessageWindow();
  const HWND frameWindow = TvCreateMessageWindow();
  const uint32_t handle = Tavro_Initialize(appWindow);
  std::vector<uint8_t> buffer(std::size_t{kWidth} * lines);
  const bool started =
      Tavro_SetCaptureWindowEx(handle, kWidth, 0, kWidth, kHeight, 0, lines) == 1 &&
      Tavro_SetColorMode(handle, 8) == 1 &&
      Tavro_SetPreviewWindow(handle, nullptr, 0, 0, 0, 0) == 1 &&
      Tavro_CallBackPreview(handle, frameWindow, buffer.data(), static_cast<int32_t>(buffer.size()),
                            1) == 1;
  if (!started) state.SkipWithError("preview did not start");

  TvMessage message{};
  for (auto _ : state) {
    if (!started) break;
    if (TvGetMessage(&message, frameWindow, 20000) != 1 || message.wParam == 0) {
      state.SkipWithError("no frame delivered");
      break;
    }
  }
  Tavro_StopPreview(handle);
  Tavro_Release(handle);
  TvDestroyWindow(frameWindow);
  TvDestroyWindow(appWindow);

  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_CallBackPreviewAtSensorRate)
    ->ArgName("lines")
    ->Arg(1200)
    ->Arg(300)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  const IsolatedSettings settings("tavro-capture-window-bench");
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
