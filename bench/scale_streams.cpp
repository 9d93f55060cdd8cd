// Many simulated cameras streaming at the sensor's rate at once: each camera runs a callback
// preview on a thread of its own for the given time, and the frames the camera sent are set
// against the frames its frame window received. With --processes above 1 the cameras are shared
// out over that many processes (each with its simulator of 32 cameras, streaming its share of the
// device numbers), which claim their devices in one shared device table.
//
//   bench_scale_streams [--cameras 32] [--processes 1] [--seconds 60] [--bits 24]
//
// Lost frames are those the camera sent during the measurement that no frame message announced:
// dropped in the library, or announcements replaced in the queue by a newer one because the
// receiver fell behind (counted apart as "replaced"). The measurement starts once every camera of
// the process has delivered its first frame, at each camera's next frame message after its queue
// was emptied, and ends at the first frame message after the given time. Exit 1 when a camera did
// not stream or a frame was lost.
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <latch>
#include <thread>
#include <vector>

#include "isolated_settings.h"
#include "platform/camsim/camsim_control.h"
#include "run_options.h"
#include "tavro/tavro518qx.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWidth = 1600;
constexpr int kHeight = 1200;
constexpr int kFirstFrameTimeoutMs = 20000;

// One camera's figures. The records live in memory shared with the child processes, which each
// fill their own cameras' records before they exit; the parent reads them after waiting for all.
struct CameraFigures {
  int device = 0;
  int process = 0;
  bool streamed = false;
  uint64_t sent = 0;
  uint64_t delivered = 0;
  uint64_t replaced = 0;  // announcements the queue replaced by newer ones
  uint64_t problems = 0;  // frame messages carrying a failure code
  double seconds = 0;
};

bool IsFrame(const TvMessage& message) {
  return message.message == TAVRO_MSG_FRAME && message.wParam != 0;
}

// Streams one camera: set up and first frame, then (after the whole process's cameras got that
// far) the measurement.
void StreamCamera(int bits, std::chrono::seconds duration, std::latch& allStreaming,
                  CameraFigures& figures) {
  const HWND appWindow = TvCreateMessageWindow();
  const HWND frameWindow = TvCreateMessageWindow();
  const uint32_t handle = Tavro_Initialize(appWindow);
  const auto size = std::size_t{kHeight} * ((kWidth * bits / 8 + 3) & ~3);
  std::vector<uint8_t> buffer(size);
  TvMessage message{};
  const auto nextFrame = [&](int timeoutMs) {
    while (TvGetMessage(&message, frameWindow, timeoutMs) == 1) {
      if (IsFrame(message)) return true;
      if (message.message == TAVRO_MSG_FRAME) ++figures.problems;
    }
    return false;
  };
  figures.streamed =
      Tavro_SetDeviceNumber(handle, figures.device) == 1 && Tavro_SetColorMode(handle, bits) == 1 &&
      Tavro_SetPreviewWindow(handle, nullptr, 0, 0, 0, 0) == 1 &&
      Tavro_CallBackPreview(handle, frameWindow, buffer.data(), static_cast<int32_t>(size), 1) ==
          1 &&
      nextFrame(kFirstFrameTimeoutMs);
  allStreaming.arrive_and_wait();

  if (figures.streamed) {
    const tv::camsim::CameraControl sensor = tv::camsim::CameraAt(figures.device);
    // Both ends of the measurement are frame announcements, each read just after the camera's
    // count, so that no frame is on its way at either end (a frame takes less than a frame period
    // from the camera to its message).
    while (TvPeekMessage(&message, frameWindow) == 1) {
    }
    const bool first = nextFrame(kFirstFrameTimeoutMs);
    const uint64_t sentBefore = sensor.FramesDelivered();
    const uint64_t replacedBefore = TvGetDroppedMessageCount(frameWindow);
    const auto start = Clock::now();
    const auto end = start + duration;
    while (first && Clock::now() < end) {
      if (nextFrame(100)) ++figures.delivered;
    }
    if (first && nextFrame(kFirstFrameTimeoutMs)) ++figures.delivered;
    figures.sent = sensor.FramesDelivered() - sentBefore;
    figures.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    figures.replaced = TvGetDroppedMessageCount(frameWindow) - replacedBefore;
  }
  Tavro_StopPreview(handle);
  Tavro_Release(handle);
  TvDestroyWindow(frameWindow);
  TvDestroyWindow(appWindow);
}

// This process's cameras, all at once.
void StreamCameras(int bits, std::chrono::seconds duration, CameraFigures* cameras, int count) {
  tv::camsim::Config config;
  config.slots.clear();
  for (int slot = 0; slot < tv::camsim::kMaxSlots; ++slot) config.slots.push_back(slot);
  config.rate = tv::camsim::Rate::kSensor;
  tv::camsim::Configure(config);
  std::latch allStreaming(count);
  std::vector<std::thread> threads;
  for (int i = 0; i < count; ++i) {
    threads.emplace_back(StreamCamera, bits, duration, std::ref(allStreaming),
                         std::ref(cameras[i]));
  }
  for (std::thread& thread : threads) thread.join();
}

bool PrintSummary(const CameraFigures* cameras, int count) {
  std::printf("%6s %7s %8s %8s %9s %6s %8s %8s %7s\n", "device", "process", "streamed", "sent",
              "delivered", "lost", "replaced", "problems", "fps");
  uint64_t sent = 0, delivered = 0, lost = 0;
  int streamed = 0;
  for (int i = 0; i < count; ++i) {
    const CameraFigures& camera = cameras[i];
    const uint64_t cameraLost = camera.sent > camera.delivered ? camera.sent - camera.delivered : 0;
    std::printf("%6d %7d %8s %8llu %9llu %6llu %8llu %8llu %7.2f\n", camera.device, camera.process,
                camera.streamed ? "yes" : "NO", static_cast<unsigned long long>(camera.sent),
                static_cast<unsigned long long>(camera.delivered),
                static_cast<unsigned long long>(cameraLost),
                static_cast<unsigned long long>(camera.replaced),
                static_cast<unsigned long long>(camera.problems),
                camera.seconds > 0 ? static_cast<double>(camera.delivered) / camera.seconds : 0.0);
    sent += camera.sent;
    delivered += camera.delivered;
    lost += cameraLost;
    streamed += camera.streamed ? 1 : 0;
  }
  std::printf("summary: %d of %d cameras streamed; frames sent %llu, delivered %llu, lost %llu\n",
              streamed, count, static_cast<unsigned long long>(sent),
              static_cast<unsigned long long>(delivered), static_cast<unsigned long long>(lost));
  return streamed == count && lost == 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);  // figures show as they come, also in a log file
  bench::RunOptions options({
      {"cameras", {32, "simulated cameras streaming, device numbers from 0"}},
      {"processes", {1, "processes the cameras are shared out over"}},
      {"seconds", {60, "length of the measurement"}},
      {"bits", {24, "colour mode: 8, 16, 24, 32, 48 or 64"}},
  });
  if (!options.Parse(argc, argv)) return 2;
  const int cameras = static_cast<int>(options["cameras"]);
  const int processes = static_cast<int>(options["processes"]);
  if (cameras < 1 || cameras > tv::camsim::kMaxSlots || processes < 1 || processes > cameras) {
    std::fprintf(stderr, "1 to 32 cameras, and at least one camera for each process\n");
    return 2;
  }
  const int bits = static_cast<int>(options["bits"]);
  const std::chrono::seconds duration(options["seconds"]);
  std::printf("%d cameras at the sensor's rate in %d process(es), %d bits, %lld s\n", cameras,
              processes, bits, static_cast<long long>(duration.count()));

  const IsolatedSettings settings("tavro-scale-streams");
  const std::size_t sharedBytes = sizeof(CameraFigures) * tv::camsim::kMaxSlots;
  void* shared =
      mmap(nullptr, sharedBytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (shared == MAP_FAILED) return 2;
  auto* figures = new (shared) CameraFigures[tv::camsim::kMaxSlots];

  // Process p streams the devices p, p + processes, ...: its records are at those places.
  for (int device = 0; device < cameras; ++device) {
    figures[device].device = device;
    figures[device].process = device % processes;
  }
  if (processes == 1) {
    StreamCameras(bits, duration, figures, cameras);
  } else {
    // The children are forked before the library has started any thread or opened anything.
    std::vector<pid_t> children;
    for (int process = 0; process < processes; ++process) {
      const pid_t child = fork();
      if (child == 0) {
        std::vector<CameraFigures> mine;
        for (int device = process; device < cameras; device += processes) {
          mine.push_back(figures[device]);
        }
        StreamCameras(bits, duration, mine.data(), static_cast<int>(mine.size()));
        for (const CameraFigures& camera : mine) figures[camera.device] = camera;
        _exit(0);
      }
      children.push_back(child);
    }
    for (const pid_t child : children) {
      int status = 0;
      waitpid(child, &status, 0);
      if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "process %d ended abnormally (status %d)\n", child, status);
      }
    }
  }
  const bool held = PrintSummary(figures, cameras);
  munmap(shared, sharedBytes);
  return held ? 0 : 1;
}
