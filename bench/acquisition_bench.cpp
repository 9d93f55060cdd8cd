// Frames per second that Tavro_CallBackPreview delivers at full frame (1600 x 1200) from the
// simulated camera making frames as fast as it can, in the 8, 24 and 48-bit colour modes: the
// whole road of a frame from the transfer to the caller's buffer and the frame message, with
// and without the default top-level preview window to draw into, at the stored default wait
// time between polls (a fresh registry's) and at wait time 0. Before it times, each case checks
// that the first frame the preview delivers is the picture a snapshot of the same still scene
// gives. A second benchmark previews at the sensor's own frame rate for a minute and
// reports the share of one core the whole process used meanwhile, with the frames the camera
// sent next to those the preview delivered.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <vector>

#include "isolated_settings.h"
#include "platform/camsim/camsim_control.h"
#include "tavro/tavro518qx.h"

namespace {

constexpr int kWidth = 1600;
constexpr int kHeight = 1200;

void BM_CallBackPreviewFullFrame(benchmark::State& state) {
  const int32_t bits = static_cast<int32_t>(state.range(0));
  const bool drawn = state.range(1) != 0;
  const bool storedWait = state.range(2) != 0;
  tv::camsim::Config config;
  config.rate = tv::camsim::Rate::kMax;
  config.scene = tv::camsim::Scene::StillBars();
  tv::camsim::Configure(config);

  const HWND appWindow = TvCreateMessageWindow();
  const HWND frameWindow = TvCreateMessageWindow();
  const uint32_t handle = Tavro_Initialize(appWindow);
  const int bytesPerPixel = bits / 8;
  const auto size = std::size_t{kHeight} * ((kWidth * bytesPerPixel + 3) & ~3);
  std::vector<uint8_t> buffer(size), snapshot(size);
  const bool ready =
      Tavro_SetCaptureWindowEx(handle, kWidth, 0, kWidth, kHeight, 0, kHeight) == 1 &&
      Tavro_SetColorMode(handle, bits) == 1 && (storedWait || Tavro_SetWaitTime(handle, 0) == 1) &&
      (drawn || Tavro_SetPreviewWindow(handle, nullptr, 0, 0, 0, 0) == 1) &&
      Tavro_SnapShot(handle, snapshot.data(), static_cast<int32_t>(size), 1) == 1;
  const int32_t waitMs = Tavro_GetWaitTime(handle);
  const bool started = ready && Tavro_CallBackPreview(handle, frameWindow, buffer.data(),
                                                      static_cast<int32_t>(size), 1) == 1;
  TvMessage message{};
  const auto nextFrame = [&] {
    return TvGetMessage(&message, frameWindow, 20000) == 1 && message.wParam != 0;
  };
  if (!started) {
    state.SkipWithError("preview did not start");
  } else if (!nextFrame()) {
    state.SkipWithError("no frame delivered");
  } else if (std::memcmp(buffer.data(), snapshot.data(), size) != 0) {
    state.SkipWithError("the preview's frame is not the snapshot's picture");
  }

  for (auto _ : state) {
    if (!nextFrame()) {
      state.SkipWithError("no frame delivered");
      break;
    }
    benchmark::DoNotOptimize(buffer.data());
  }
  Tavro_StopPreview(handle);
  Tavro_Release(handle);
  TvDestroyWindow(frameWindow);
  TvDestroyWindow(appWindow);

  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
  state.counters["wait_ms"] = waitMs;
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

double ProcessCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

constexpr auto kSensorRateRun = std::chrono::seconds(60);

void BM_CallBackPreviewAtSensorRate(benchmark::State& state) {
  const int32_t bits = static_cast<int32_t>(state.range(0));
  tv::camsim::Config config;
  config.rate = tv::camsim::Rate::kSensor;
  tv::camsim::Configure(config);
  tv::camsim::CameraControl sensor = tv::camsim::CameraAt(0);

  const HWND appWindow = TvCreateMessageWindow();
  const HWND frameWindow = TvCreateMessageWindow();
  const uint32_t handle = Tavro_Initialize(appWindow);
  const auto size = std::size_t{kHeight} * ((kWidth * bits / 8 + 3) & ~3);
  std::vector<uint8_t> buffer(size);
  const bool started =
      Tavro_SetCaptureWindowEx(handle, kWidth, 0, kWidth, kHeight, 0, kHeight) == 1 &&
      Tavro_SetColorMode(handle, bits) == 1 &&
      Tavro_SetPreviewWindow(handle, nullptr, 0, 0, 0, 0) == 1 &&
      Tavro_CallBackPreview(handle, frameWindow, buffer.data(), static_cast<int32_t>(size), 1) == 1;
  if (!started) state.SkipWithError("preview did not start");

  TvMessage message{};
  uint64_t delivered = 0, sent = 0;
  double cpu = 0, wall = 0;
  for (auto _ : state) {
    if (!started) break;
    // The first frame ends the start-up; the measurement runs from there.
    if (TvGetMessage(&message, frameWindow, 20000) != 1) break;
    const uint64_t sentBefore = sensor.FramesDelivered();
    const double cpuBefore = ProcessCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < kSensorRateRun) {
      if (TvGetMessage(&message, frameWindow, 1000) == 1 && message.wParam != 0) ++delivered;
    }
    cpu += ProcessCpuSeconds() - cpuBefore;
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    sent += sensor.FramesDelivered() - sentBefore;
  }
  Tavro_StopPreview(handle);
  Tavro_Release(handle);
  TvDestroyWindow(frameWindow);
  TvDestroyWindow(appWindow);

  state.counters["cpu_percent"] = wall > 0 ? 100 * cpu / wall : 0;
  state.counters["frames_sent"] = static_cast<double>(sent);
  state.counters["frames_delivered"] = static_cast<double>(delivered);
}

}  // namespace

BENCHMARK(BM_CallBackPreviewAtSensorRate)
    ->ArgName("bits")
    ->Arg(24)
    ->Arg(48)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

BENCHMARK(BM_CallBackPreviewFullFrame)
    ->ArgNames({"bits", "window", "stored_wait"})
    ->ArgsProduct({{8, 24, 48}, {0, 1}, {1, 0}})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  const IsolatedSettings settings("tavro-acquisition-bench");
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
