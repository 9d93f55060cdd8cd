// Two processes sharing simulated cameras and their stored settings for a long time. Each process
// cycles without pause over cameras at the sensor's rate: initialise a camera on a device number
// picked at random, check its grey settings group, write a new one, start the callback preview,
// take frames for the hold time, stop, release (which writes the group back). Both use one shared
// device table and one settings store.
//
//   bench_shared_cameras [--seconds 600] [--cameras 4] [--processes 2] [--hold-ms 300]
//
// Checks, counted per process:
// - a device claimed twice: while a process holds a device (its preview started), a counter of
//   the device's holders in memory shared by the processes must stay 1; a start that succeeds
//   while the other process holds the device is a double claim. A refused start must carry
//   ErrDeviceUnavailable in the camera's error history.
// - a torn group: every write gives the four grey gains one value g and the four grey offsets
//   g - 128 (the stored defaults 128 and 0 fit the pattern), so any mix of two writes shows, both
//   in what the camera loaded (read through the exports) and in the store read directly.
// Exit 1 when a device was claimed twice, a group was torn or a cycle failed otherwise.
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "isolated_settings.h"
#include "platform/camsim/camsim_control.h"
#include "platform/settings/settings_store.h"
#include "run_options.h"
#include "settings/settings_keys.h"
#include "tavro/tavro518qx.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kBits = 8;
constexpr std::size_t kFrameBytes = std::size_t{1200} * 1600;
constexpr int kFrameTimeoutMs = 10000;
constexpr int kMaxProcesses = 8;
constexpr int32_t kOffsetFromGain = -128;

struct ProcessFigures {
  uint64_t cycles = 0;
  uint64_t starts = 0;
  uint64_t refused = 0;       // the other process held the device (ErrDeviceUnavailable)
  uint64_t doubleClaims = 0;  // a start succeeded on a device held elsewhere
  uint64_t tornLoaded = 0;    // the group the camera loaded was a mix
  uint64_t tornStored = 0;    // the group in the store was a mix
  uint64_t failed = 0;        // any other failure of a cycle
};

// In memory shared by all processes. holders counts the processes that hold each device; each
// process writes only its own figures, which the parent reads after waiting for it.
struct SharedState {
  std::array<std::atomic<int>, tv::camsim::kMaxSlots> holders{};
  std::array<ProcessFigures, kMaxProcesses> figures{};
};
static_assert(std::atomic<int>::is_always_lock_free, "the holder counts are shared by processes");

// The grey group as gains and offsets, R, G1, G2, B.
struct GreyGroup {
  std::array<int32_t, 4> gains{};
  std::array<int32_t, 4> offsets{};

  bool Whole() const {
    for (int i = 0; i < 4; ++i) {
      if (gains[i] != gains[0] || offsets[i] != gains[0] + kOffsetFromGain) return false;
    }
    return true;
  }
};

GreyGroup LoadedGroup(uint32_t handle) {
  int32_t ok = 0;
  return {{Tavro_GetGrayGainR(handle, &ok), Tavro_GetGrayGainG1(handle, &ok),
           Tavro_GetGrayGainG2(handle, &ok), Tavro_GetGrayGainB(handle, &ok)},
          {Tavro_GetGrayOffsetR(handle, &ok), Tavro_GetGrayOffsetG1(handle, &ok),
           Tavro_GetGrayOffsetG2(handle, &ok), Tavro_GetGrayOffsetB(handle, &ok)}};
}

// The group as the store holds it, read through one key; the defaults where nothing is stored.
GreyGroup StoredGroup(int device) {
  GreyGroup group{{128, 128, 128, 128}, {0, 0, 0, 0}};
  const auto key = tv::RegKey::Open(settings::CameraSubkey(device, settings::kGrayKey));
  if (!key) return group;
  const char* gains[] = {"GainR1", "GainG1", "GainG2", "GainB1"};
  const char* offsets[] = {"OffsetR1", "OffsetG1", "OffsetG2", "OffsetB1"};
  for (int i = 0; i < 4; ++i) {
    uint32_t value = 0;
    if (key->QueryDword(gains[i], &value)) group.gains[i] = static_cast<int32_t>(value);
    if (key->QueryDword(offsets[i], &value)) group.offsets[i] = static_cast<int32_t>(value);
  }
  return group;
}

bool WriteGroup(uint32_t handle, int32_t gain) {
  const int32_t offset = gain + kOffsetFromGain;
  return Tavro_SetGrayGainR(handle, gain) == 1 && Tavro_SetGrayGainG1(handle, gain) == 1 &&
         Tavro_SetGrayGainG2(handle, gain) == 1 && Tavro_SetGrayGainB(handle, gain) == 1 &&
         Tavro_SetGrayOffsetR(handle, offset) == 1 && Tavro_SetGrayOffsetG1(handle, offset) == 1 &&
         Tavro_SetGrayOffsetG2(handle, offset) == 1 && Tavro_SetGrayOffsetB(handle, offset) == 1;
}

bool HistoryHolds(uint32_t handle, int32_t code) {
  bool found = false;
  for (int32_t last = Tavro_GetLastError(handle); last != 0; last = Tavro_GetLastError(handle)) {
    found = found || last == code;
  }
  return found;
}

bool NextFrame(HWND frameWindow) {
  TvMessage message{};
  while (TvGetMessage(&message, frameWindow, kFrameTimeoutMs) == 1) {
    if (message.message == TAVRO_MSG_FRAME) return message.wParam != 0;
  }
  return false;
}

// One cycle on a device; the figures it adds to.
void Cycle(int device, int32_t stamp, std::chrono::milliseconds hold, HWND appWindow,
           HWND frameWindow, std::vector<uint8_t>& buffer, SharedState& shared,
           ProcessFigures& figures) {
  ++figures.cycles;
  const uint32_t handle = Tavro_Initialize(appWindow);
  if (Tavro_SetDeviceNumber(handle, device) != 1 || Tavro_SetColorMode(handle, kBits) != 1 ||
      Tavro_SetPreviewWindow(handle, nullptr, 0, 0, 0, 0) != 1) {
    ++figures.failed;
    Tavro_Release(handle);
    return;
  }
  if (!LoadedGroup(handle).Whole()) ++figures.tornLoaded;
  if (!StoredGroup(device).Whole()) ++figures.tornStored;
  if (!WriteGroup(handle, stamp)) ++figures.failed;

  std::atomic<int>& holders = shared.holders[device];
  if (Tavro_CallBackPreview(handle, frameWindow, buffer.data(), static_cast<int32_t>(buffer.size()),
                            1) == 1) {
    ++figures.starts;
    bool twice = holders.fetch_add(1) != 0;
    const auto released = Clock::now() + hold;
    do {
      if (!NextFrame(frameWindow)) ++figures.failed;
      twice = twice || holders.load() != 1;
    } while (Clock::now() < released);
    if (twice) ++figures.doubleClaims;
    // Counted out before the slot is freed, so that the next holder never finds this one.
    holders.fetch_sub(1);
    if (Tavro_StopPreview(handle) != 1) ++figures.failed;
  } else if (HistoryHolds(handle, ErrDeviceUnavailable)) {
    ++figures.refused;
  } else {
    ++figures.failed;
  }
  if (Tavro_Release(handle) != 1) ++figures.failed;
}

void RunProcess(int process, int cameras, std::chrono::seconds duration,
                std::chrono::milliseconds hold, SharedState& shared) {
  tv::camsim::Config config;
  config.slots.clear();
  for (int slot = 0; slot < cameras; ++slot) config.slots.push_back(slot);
  config.rate = tv::camsim::Rate::kSensor;
  tv::camsim::Configure(config);
  const HWND appWindow = TvCreateMessageWindow();
  const HWND frameWindow = TvCreateMessageWindow();
  std::vector<uint8_t> buffer(kFrameBytes);
  std::mt19937 random(static_cast<uint32_t>(getpid()));
  std::uniform_int_distribution<int> devices(0, cameras - 1);
  std::uniform_int_distribution<int32_t> gains(0, 255);
  ProcessFigures& figures = shared.figures[process];
  const auto end = Clock::now() + duration;
  while (Clock::now() < end) {
    Cycle(devices(random), gains(random), hold, appWindow, frameWindow, buffer, shared, figures);
    // Error messages to the application window are not read here; they go with each cycle.
    TvMessage message{};
    while (TvPeekMessage(&message, appWindow) == 1) {
    }
  }
  TvDestroyWindow(frameWindow);
  TvDestroyWindow(appWindow);
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);  // figures show as they come, also in a log file
  bench::RunOptions options({
      {"seconds", {600, "how long the processes run"}},
      {"cameras", {4, "simulated cameras the processes share, device numbers from 0"}},
      {"processes", {2, "processes sharing them"}},
      {"hold-ms", {300, "how long a started preview takes frames before it stops"}},
  });
  if (!options.Parse(argc, argv)) return 2;
  const int cameras = static_cast<int>(options["cameras"]);
  const int processes = static_cast<int>(options["processes"]);
  if (cameras < 1 || cameras > tv::camsim::kMaxSlots || processes < 2 ||
      processes > kMaxProcesses) {
    std::fprintf(stderr, "1 to 32 cameras and 2 to %d processes\n", kMaxProcesses);
    return 2;
  }
  const std::chrono::seconds duration(options["seconds"]);
  std::printf("%d processes sharing %d cameras for %lld s\n", processes, cameras,
              static_cast<long long>(duration.count()));

  const IsolatedSettings settings("tavro-shared-cameras");
  void* memory =
      mmap(nullptr, sizeof(SharedState), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) return 2;
  auto* shared = new (memory) SharedState;

  // The children are forked before the library has started any thread or opened anything.
  std::vector<pid_t> children;
  for (int process = 0; process < processes; ++process) {
    const pid_t child = fork();
    if (child == 0) {
      RunProcess(process, cameras, duration, std::chrono::milliseconds(options["hold-ms"]),
                 *shared);
      _exit(0);
    }
    children.push_back(child);
  }
  bool ended = true;
  for (const pid_t child : children) {
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      std::fprintf(stderr, "process %d ended abnormally (status %d)\n", child, status);
      ended = false;
    }
  }

  std::printf("%7s %8s %8s %8s %13s %11s %11s %7s\n", "process", "cycles", "starts", "refused",
              "double claims", "torn loaded", "torn stored", "failed");
  ProcessFigures total;
  for (int process = 0; process < processes; ++process) {
    const ProcessFigures& f = shared->figures[process];
    std::printf(
        "%7d %8llu %8llu %8llu %13llu %11llu %11llu %7llu\n", process,
        static_cast<unsigned long long>(f.cycles), static_cast<unsigned long long>(f.starts),
        static_cast<unsigned long long>(f.refused), static_cast<unsigned long long>(f.doubleClaims),
        static_cast<unsigned long long>(f.tornLoaded),
        static_cast<unsigned long long>(f.tornStored), static_cast<unsigned long long>(f.failed));
    total.cycles += f.cycles;
    total.starts += f.starts;
    total.refused += f.refused;
    total.doubleClaims += f.doubleClaims;
    total.tornLoaded += f.tornLoaded;
    total.tornStored += f.tornStored;
    total.failed += f.failed;
  }
  const bool held = ended && total.doubleClaims == 0 && total.tornLoaded == 0 &&
                    total.tornStored == 0 && total.failed == 0;
  std::printf(
      "summary: %llu cycles, %llu starts, %llu refused as held elsewhere, %llu double "
      "claims, %llu torn groups: %s\n",
      static_cast<unsigned long long>(total.cycles), static_cast<unsigned long long>(total.starts),
      static_cast<unsigned long long>(total.refused),
      static_cast<unsigned long long>(total.doubleClaims),
      static_cast<unsigned long long>(total.tornLoaded + total.tornStored),
      held ? "held" : "FAILED");
  munmap(memory, sizeof(SharedState));
  return held ? 0 : 1;
}
