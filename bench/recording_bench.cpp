// Recording at the sensor's own frame rate, full frame (1600 x 1200) in the 24-bit colour mode,
// for 10 s: does the recorder keep up with the preview loop? Reports the frames the recorder
// wrote next to the frames the preview loop delivered meanwhile (counted from its frame
// messages) and those the camera sent, and the share of one core the whole process used while
// it recorded.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "isolated_settings.h"
#include "platform/camsim/camsim_control.h"
#include "tavro/tavro518qx.h"

namespace {

constexpr int kWidth = 1600;
constexpr int kHeight = 1200;
constexpr int32_t kRecordMs = 10000;
// Well within the sensor's frame time at full frame, well beyond the recorder's 10 ms poll.
constexpr int kGraceMs = 40;

double ProcessCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The benchmark's own temporary folder.
std::filesystem::path g_folder;

uint32_t HeaderField(const std::string& path, std::streamoff offset) {
  std::ifstream in(path, std::ios::binary);
  uint32_t value = 0;
  in.seekg(offset);
  in.read(reinterpret_cast<char*>(&value), sizeof value);
  return in ? value : 0;
}

// Whether the recorder announced the end of the recording to the application window within
// waitMs; other messages of that window (error codes) are passed over.
bool RecordingDone(HWND appWindow, int waitMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  TvMessage message{};
  do {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now());
    if (TvGetMessage(&message, appWindow, static_cast<int>(std::max<int64_t>(left.count(), 0))) !=
        1) {
      return false;
    }
  } while (message.message != TAVRO_MSG_RECORD_DONE);
  return true;
}

void BM_RecordAtSensorRate(benchmark::State& state) {
  tv::camsim::Config config;
  config.rate = tv::camsim::Rate::kSensor;
  tv::camsim::Configure(config);
  tv::camsim::CameraControl sensor = tv::camsim::CameraAt(0);

  const HWND appWindow = TvCreateMessageWindow();
  const HWND frameWindow = TvCreateMessageWindow();
  const uint32_t handle = Tavro_Initialize(appWindow);
  const bool ready =
      Tavro_SetCaptureWindowEx(handle, kWidth, 0, kWidth, kHeight, 0, kHeight) == 1 &&
      Tavro_SetColorMode(handle, 24) == 1 &&
      Tavro_SetPreviewWindow(handle, nullptr, 0, 0, 0, 0) == 1;
  if (!ready) state.SkipWithError("camera not set up");

  const std::string path = (g_folder / "recording.avi").string();
  uint64_t delivered = 0, sent = 0, written = 0, rate = 0;
  double cpu = 0, wall = 0;
  for (auto _ : state) {
    if (!ready) break;
    // Preview runs before the recording starts, so the recording has nothing to prepare. The
    // recording clears the frame target; the frames announced before it are dropped from the
    // count, and the target is set again to count the frames from then on.
    bool started = Tavro_CallBackPreview(handle, frameWindow, nullptr, 0, 0) == 1;
    const uint64_t sentBefore = sensor.FramesDelivered();
    const double cpuBefore = ProcessCpuSeconds();
    const auto recordStart = std::chrono::steady_clock::now();
    started = started && Tavro_Record(handle, path.c_str(), kRecordMs, 0) == 1;
    TvMessage message{};
    while (TvPeekMessage(&message, frameWindow)) {
    }
    if (!started || Tavro_CallBackPreview(handle, frameWindow, nullptr, 0, 0) != 1) {
      state.SkipWithError("recording did not start");
      break;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kRecordMs) +
                          std::chrono::seconds(30);
    bool done = false;
    while (!done && std::chrono::steady_clock::now() < deadline) {
      if (TvGetMessage(&message, frameWindow, 1000) == 1 && message.wParam != 0) {
        ++delivered;
        // The recorder takes a frame within its poll interval and the write: a recording that
        // ended by then ended with this frame, and the frames after it are not the recording's.
        done = RecordingDone(appWindow, kGraceMs);
      }
    }
    if (!done) {
      state.SkipWithError("the recording did not finish");
      break;
    }
    cpu += ProcessCpuSeconds() - cpuBefore;
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - recordStart).count();
    sent += sensor.FramesDelivered() - sentBefore;
    Tavro_StopPreview(handle);
    written += HeaderField(path, 48);  // dwTotalFrames
    const uint32_t microSecPerFrame = HeaderField(path, 32);
    rate = microSecPerFrame != 0 ? 100000000ull / microSecPerFrame : 0;
  }
  Tavro_Release(handle);
  TvDestroyWindow(frameWindow);
  TvDestroyWindow(appWindow);
  std::filesystem::remove(path);

  state.counters["frames_written"] = static_cast<double>(written);
  state.counters["frames_delivered"] = static_cast<double>(delivered);
  state.counters["frames_sent"] = static_cast<double>(sent);
  state.counters["not_written"] =
      static_cast<double>(delivered > written ? delivered - written : 0);
  state.counters["recorded_fps"] = static_cast<double>(rate) / 100.0;
  state.counters["cpu_percent"] = wall > 0 ? 100 * cpu / wall : 0;
}

}  // namespace

BENCHMARK(BM_RecordAtSensorRate)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

int main(int argc, char** argv) {
  const IsolatedSettings settings("tavro-recording-bench");
  g_folder = settings.Folder();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
