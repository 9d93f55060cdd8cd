// Frames per second the transfer engine streams from the simulated camera at full frame, with
// frames made as fast as possible, next to the plain memory copy of the same frame: the copy is
// the physical limit of a frame that has to be moved once.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "device/tavro518qx_sdk.h"
#include "platform/camsim/camsim_control.h"

namespace {

void UseMaxRateSimulator() {
  tv::camsim::Config config;
  config.slots = {0};
  config.rate = tv::camsim::Rate::kMax;
  config.scene = tv::camsim::Scene::StillBars();
  tv::camsim::Configure(config);
}

// Frames per second of one plain copy of a frame of this size.
double MemcpyFramesPerSecond(std::size_t bytes) {
  std::vector<uint8_t> from(bytes, 0x5A), to(bytes);
  constexpr int kCopies = 50;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kCopies; ++i) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  return kCopies / elapsed.count();
}

// One iteration: wait for the newest frame and copy it out, as the acquisition worker does.
void BM_StreamFullFrame(benchmark::State& state) {
  const int sixteenBit = static_cast<int>(state.range(0));
  UseMaxRateSimulator();
  CTavro518QXRQTSdk driver;
  driver.SetSampleWidth(sixteenBit);
  if (driver.SetFrameGeometry(0, 0, CTavro518QXRQTSdk::kSensorWidth,
                              CTavro518QXRQTSdk::kSensorHeight, 0) != 0) {
    state.SkipWithError("geometry refused");
    return;
  }
  std::vector<uint8_t> image(driver.FrameCopyBytes());
  if (driver.StartTransfer() != device::kOk) {
    state.SkipWithError("transfer did not start");
    return;
  }
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    int result = driver.WaitFrame();
    while (result == device::kWaitAgain) result = driver.WaitFrame();
    if (result != device::kWaitFrameReady || driver.TakeFrame(image.data(), image.size()) != 0) {
      state.SkipWithError("no frame from the camera");
      break;
    }
    benchmark::DoNotOptimize(image.data());
  }
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  driver.StopTransfer();

  const double fps = static_cast<double>(state.iterations()) / elapsed.count();
  const double memcpyFps = MemcpyFramesPerSecond(image.size());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * image.size()));
  state.counters["fps"] = fps;
  state.counters["memcpy_fps"] = memcpyFps;
  state.counters["fps_per_memcpy_fps"] = fps / memcpyFps;
}

void BM_MemcpyFullFrame(benchmark::State& state) {
  const std::size_t bytes = std::size_t{CTavro518QXRQTSdk::kSensorWidth} *
                            CTavro518QXRQTSdk::kSensorHeight * (state.range(0) ? 2 : 1);
  std::vector<uint8_t> from(bytes, 0x5A), to(bytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_StreamFullFrame)
    ->ArgName("sixteenBit")
    ->Arg(0)
    ->Arg(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemcpyFullFrame)->ArgName("sixteenBit")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
