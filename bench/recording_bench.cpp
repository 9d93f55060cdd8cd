// Recording at the sensor's own frame rate, full frame (1600 x 1200) in the 24-bit colour mode,
// for 10 s: does the recorder keep up with the preview loop? Reports the frames the recorder
// wrote next to the frames the preview loop delivered meanwhile (counted from its frame
// messages) and those the camera sent.
#include <benchmark/benchmark.h>

#include <chrono>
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

// The benchmark's own temporary folder.
std::filesystem::path g_folder;

uint32_t HeaderField(const std::string& path, std::streamoff offset) {
  std::ifstream in(path, std::ios::binary);
  uint32_t value = 0;
  in.seekg(offset);
  in.read(reinterpret_cast<char*>(&value), sizeof value);
  return in ? value : 0;
}

// The recorder patches the RIFF size last, when it finishes the file.
bool IsFinished(const std::string& path) { return HeaderField(path, 4) != 0; }

void WaitForFinish(const std::string& path, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!IsFinished(path) && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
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
  for (auto _ : state) {
    if (!ready) break;
    // Preview runs before the recording starts, so the recording has nothing to prepare. The
    // recording clears the frame target; the frames announced before it are dropped from the
    // count, and the target is set again to count the frames from then on.
    bool started = Tavro_CallBackPreview(handle, frameWindow, nullptr, 0, 0) == 1;
    const uint64_t sentBefore = sensor.FramesDelivered();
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
    while (!IsFinished(path) && std::chrono::steady_clock::now() < deadline) {
      if (TvGetMessage(&message, frameWindow, 1000) == 1 && message.wParam != 0) {
        ++delivered;
        // The recorder takes a frame within its poll interval and the write: a file finished
        // by then ended with this frame, and the frames after it are not the recording's.
        WaitForFinish(path, std::chrono::milliseconds(kGraceMs));
      }
    }
    if (!IsFinished(path)) {
      state.SkipWithError("the recording did not finish");
      break;
    }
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
