// Soak of the camera's life cycles on the simulated camera: start/stop cycles of a callback
// preview on one open camera, each waiting for its first frame, then initialise/release cycles of
// a camera that takes one snapshot each time. Resident memory, open descriptors and threads are
// printed at the start of each phase, after its warm-up and at its end; the run fails (exit 1)
// when the heap in use or the trimmed resident memory grew by more than 1 MiB, or descriptors or
// threads changed, between the warm-up and the end, or a cycle failed. The resident memory as it
// stands also holds freed blocks the allocator keeps for later (in our runs it grew in steps of
// about one image buffer while the heap in use stayed flat), so each reading is taken twice:
// as it stands and after malloc_trim has given back what the allocator could. What the first cycles
// set up once (the frame threads, the allocator's arenas) shows as the change from the start to the
// warm-up.
//
//   bench_soak_cycles [--start-stop 10000] [--init-release 1000] [--warm-up 500] [--clock-step 20]
//
// The camera's settling pauses (sensor reset, frame size, clock) take most of a cycle's time; with
// --clock-step N a thread of the program's own moves the process clock, which those pauses and
// the simulator read, N ms forward after every millisecond, so that they pass N times sooner
// (0: real time). The thread runs from before the first figures to the end.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <thread>
#include <vector>

#include "isolated_settings.h"
#include "platform/camsim/camsim_control.h"
#include "process_resources.h"
#include "run_options.h"
#include "tavro/tavro518qx.h"

namespace {

constexpr int kWidth = 1600;
constexpr int kHeight = 1200;
constexpr int kBits = 24;
constexpr std::size_t kFrameBytes = std::size_t{kHeight} * ((kWidth * kBits / 8 + 3) & ~3);
constexpr int64_t kAllowedGrowthKiB = 1024;
constexpr int kFrameTimeoutMs = 10000;

bool NextFrame(HWND frameWindow) {
  TvMessage message{};
  while (TvGetMessage(&message, frameWindow, kFrameTimeoutMs) == 1) {
    if (message.message == TAVRO_MSG_FRAME) return message.wParam != 0;
  }
  return false;
}

// The figures of one phase and whether they hold.
class PhaseRecord {
 public:
  explicit PhaseRecord(const char* name) {
    std::printf("%s\n", name);
    Sample("start", m_start);
    m_warm = m_start;  // when the run is shorter than its warm-up
  }
  // After every cycle: the warm-up's figures at its end, and a line every reportEvery cycles.
  void CycleDone(long cycle, long warmUp, long reportEvery) {
    const bool warm = cycle == warmUp;
    if (!warm && (reportEvery == 0 || cycle % reportEvery != 0)) return;
    ProcessResources now;
    Sample(("after " + std::to_string(cycle) + " cycles").c_str(), warm ? m_warm : now);
  }
  void CycleFailed() { ++m_failures; }

  // Prints the end and the verdict; true when the phase held.
  bool Finish(long cycles) {
    ProcessResources end;
    Sample(("end, " + std::to_string(cycles) + " cycles").c_str(), end);
    const int64_t heapGrowth = end.heapKiB - m_warm.heapKiB;
    const int64_t trimmedGrowth = end.trimmedRssKiB - m_warm.trimmedRssKiB;
    const bool held = m_failures == 0 && heapGrowth <= kAllowedGrowthKiB &&
                      trimmedGrowth <= kAllowedGrowthKiB && end.descriptors == m_warm.descriptors &&
                      end.threads == m_warm.threads;
    PrintChange("since the start", m_start, end);
    PrintChange("since the warm-up", m_warm, end);
    std::printf("  failed cycles %ld: %s\n", m_failures, held ? "held" : "FAILED");
    return held;
  }

 private:
  using ProcessResources = bench::ProcessResources;
  static void PrintChange(const char* since, const ProcessResources& from,
                          const ProcessResources& to) {
    std::printf(
        "  %s: RSS %+lld KiB (trimmed %+lld KiB), heap in use %+lld KiB, descriptors %+d, "
        "threads %+d\n",
        since, static_cast<long long>(to.rssKiB - from.rssKiB),
        static_cast<long long>(to.trimmedRssKiB - from.trimmedRssKiB),
        static_cast<long long>(to.heapKiB - from.heapKiB), to.descriptors - from.descriptors,
        to.threads - from.threads);
  }
  static void Sample(const char* when, ProcessResources& into) {
    into = bench::MeasureProcess();
    bench::PrintResources(when, into);
  }

  ProcessResources m_start, m_warm;
  long m_failures = 0;
};

// The camera stays open; each cycle starts the callback preview, waits for its first frame and
// stops it. The worker polls without pause (wait time 0), so that the poll interval does not pace
// the cycles. The figures are taken with the camera idle.
bool StartStopCycles(long cycles, long warmUp, long reportEvery) {
  const HWND appWindow = TvCreateMessageWindow();
  const HWND frameWindow = TvCreateMessageWindow();
  const uint32_t handle = Tavro_Initialize(appWindow);
  std::vector<uint8_t> buffer(kFrameBytes);
  const bool ready = Tavro_SetColorMode(handle, kBits) == 1 && Tavro_SetWaitTime(handle, 0) == 1 &&
                     Tavro_SetPreviewWindow(handle, nullptr, 0, 0, 0, 0) == 1;
  PhaseRecord phase("start/stop cycles (callback preview, first frame each time)");
  if (!ready) phase.CycleFailed();
  for (long cycle = 1; ready && cycle <= cycles; ++cycle) {
    const bool started = Tavro_CallBackPreview(handle, frameWindow, buffer.data(),
                                               static_cast<int32_t>(buffer.size()), 1) == 1;
    if (!started || !NextFrame(frameWindow)) phase.CycleFailed();
    if (Tavro_StopPreview(handle) != 1) phase.CycleFailed();
    phase.CycleDone(cycle, warmUp, reportEvery);
  }
  const bool held = phase.Finish(cycles);
  Tavro_Release(handle);
  TvDestroyWindow(frameWindow);
  TvDestroyWindow(appWindow);
  return held;
}

// Each cycle initialises a camera, takes one snapshot (so that its buffers and the sensor are set
// up) and releases it. The figures are taken with no camera open.
bool InitialiseReleaseCycles(long cycles, long warmUp, long reportEvery) {
  const HWND appWindow = TvCreateMessageWindow();
  std::vector<uint8_t> buffer(kFrameBytes);
  PhaseRecord phase("initialise/release cycles (one snapshot each time)");
  for (long cycle = 1; cycle <= cycles; ++cycle) {
    const uint32_t handle = Tavro_Initialize(appWindow);
    const bool shot =
        Tavro_SetColorMode(handle, kBits) == 1 &&
        Tavro_SnapShot(handle, buffer.data(), static_cast<int32_t>(buffer.size()), 1) == 1;
    if (!shot) phase.CycleFailed();
    if (Tavro_Release(handle) != 1) phase.CycleFailed();
    phase.CycleDone(cycle, warmUp, reportEvery);
  }
  // Error messages of failed cycles would pile up in the window's queue; it goes with the window.
  TvDestroyWindow(appWindow);
  return phase.Finish(cycles);
}

// Moves the process clock forward by step after every millisecond while the object lives.
class FastClock {
 public:
  explicit FastClock(std::chrono::milliseconds step) {
    if (step.count() == 0) return;
    m_stepper = std::thread([this, step] {
      while (!m_done) {
        tv::camsim::AdvanceClock(step);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
  }
  ~FastClock() {
    m_done = true;
    if (m_stepper.joinable()) m_stepper.join();
  }
  FastClock(const FastClock&) = delete;
  FastClock& operator=(const FastClock&) = delete;

 private:
  std::atomic<bool> m_done{false};  // set by the destructor, read by the stepper
  std::thread m_stepper;
};

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);  // figures show as they come, also in a log file
  bench::RunOptions options({
      {"start-stop", {10000, "start/stop cycles of the callback preview"}},
      {"init-release", {1000, "initialise/release cycles"}},
      {"warm-up", {500, "cycles before the memory reference is taken"}},
      {"report-every", {0, "cycles between lines of figures (0: none between)"}},
      {"clock-step", {20, "ms the process clock moves forward after every millisecond"}},
  });
  if (!options.Parse(argc, argv)) return 2;
  const IsolatedSettings settings("tavro-soak-cycles");
  tv::camsim::Config config;
  config.rate = tv::camsim::Rate::kMax;
  tv::camsim::Configure(config);
  const FastClock clock{std::chrono::milliseconds(options["clock-step"])};

  const long warmUp = options["warm-up"];
  const long reportEvery = options["report-every"];
  const bool startStop = StartStopCycles(options["start-stop"], warmUp, reportEvery);
  const bool initRelease = InitialiseReleaseCycles(options["init-release"], warmUp, reportEvery);
  std::printf("summary: start/stop %s, initialise/release %s\n", startStop ? "held" : "FAILED",
              initRelease ? "held" : "FAILED");
  return startStop && initRelease ? 0 : 1;
}
