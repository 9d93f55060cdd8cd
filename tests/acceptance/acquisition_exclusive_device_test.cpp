// A device is streamed by one camera at a time, across processes and whatever the application
// windows: two processes that start preview on one camera at the same moment get one preview
// between them, and a camera left held by a process that ended is free again.
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "acquisition_fixture.h"
#include "platform/camsim/camsim_control.h"
#include "platform/child_process.h"
#include "settings/processes_together.h"
#include "tavro/tavro518qx.h"

namespace {

using acquisition_test::ChartCamera;
using acquisition_test::SetChartWindow;

constexpr int kRounds = 100;
constexpr int kProcesses = 2;

// What the two processes share: the barrier that starts each round, and per round and process
// the start's result and the codes it left, newest first.
struct Rounds {
  pthread_barrier_t barrier;
  int32_t started[kRounds][kProcesses];
  int32_t codes[kRounds][kProcesses][3];
};

// A camera of this process on the simulated camera of slot 0: small capture window on the chart,
// no preview window. handle is 0 when it could not be opened.
struct StreamingCamera {
  explicit StreamingCamera(bool withWindow) {
    tv::camsim::Configure(ChartCamera());
    if (withWindow) window = TvCreateMessageWindow();
    handle = Tavro_Initialize(window);
    if (handle != 0 &&
        (Tavro_SetPreviewWindow(handle, nullptr, 0, 0, 0, 0) != 1 || SetChartWindow(handle) != 1)) {
      Tavro_Release(handle);
      handle = 0;
    }
    TakeCodes(nullptr);
  }
  ~StreamingCamera() {
    if (handle != 0) Tavro_Release(handle);
    if (window != nullptr) TvDestroyWindow(window);
  }
  // Takes the recorded codes out, newest first, into codes (when set, up to three) and drops the
  // messages posted to the window.
  void TakeCodes(int32_t* codes) {
    for (int n = 0; handle != 0; ++n) {
      const int32_t code = Tavro_GetLastError(handle);
      if (code == 0) break;
      if (codes != nullptr && n < 3) codes[n] = code;
    }
    TvMessage message{};
    while (window != nullptr && TvPeekMessage(&message, window)) {
    }
  }

  HWND window = nullptr;
  uint32_t handle = 0;
};

class ExclusiveDevice : public testing::TestWithParam<bool> {
 protected:
  void SetUp() override { TvRegDeleteKey("Software\\Halvern\\Tavro518QXRQTSdk"); }
};

TEST_P(ExclusiveDevice, OfTwoProcessesStartingPreviewAtOnceExactlyOneStreams) {
  const bool withWindow = GetParam();
  void* memory =
      mmap(nullptr, sizeof(Rounds), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(memory, MAP_FAILED);
  auto* rounds = new (memory) Rounds{};
  pthread_barrierattr_t shared;
  pthread_barrierattr_init(&shared);
  pthread_barrierattr_setpshared(&shared, PTHREAD_PROCESS_SHARED);
  ASSERT_EQ(pthread_barrier_init(&rounds->barrier, &shared, kProcesses), 0);
  pthread_barrierattr_destroy(&shared);

  const std::vector<int> results =
      tavro::test::RunTogether(kProcesses, [rounds, withWindow](int process) {
        StreamingCamera camera(withWindow);
        // A process whose camera did not open still keeps to the rounds, or its partner would
        // wait for ever.
        for (int round = 0; round < kRounds; ++round) {
          pthread_barrier_wait(&rounds->barrier);
          rounds->started[round][process] =
              camera.handle != 0 ? Tavro_StartPreview(camera.handle) : -1;
          camera.TakeCodes(rounds->codes[round][process]);
          pthread_barrier_wait(&rounds->barrier);
          if (camera.handle != 0) Tavro_StopPreview(camera.handle);
          camera.TakeCodes(nullptr);
          pthread_barrier_wait(&rounds->barrier);
        }
        return camera.handle != 0 ? 0 : 1;
      });
  EXPECT_EQ(results, std::vector<int>(kProcesses, 0));

  int both = 0;
  int neither = 0;
  for (int round = 0; round < kRounds; ++round) {
    const int32_t* started = rounds->started[round];
    if (started[0] == 1 && started[1] == 1) ++both;
    if (started[0] != 1 && started[1] != 1) ++neither;
    for (int process = 0; process < kProcesses; ++process) {
      const int32_t* codes = rounds->codes[round][process];
      if (started[process] == 1) {
        EXPECT_EQ(codes[0], 0) << "round " << round;
      } else {
        // The device is held elsewhere (2), so the start is refused (1).
        EXPECT_EQ(started[process], 0) << "round " << round;
        EXPECT_EQ(codes[0], ErrNotAvailable) << "round " << round;
        EXPECT_EQ(codes[1], ErrDeviceUnavailable) << "round " << round;
        EXPECT_EQ(codes[2], 0) << "round " << round;
      }
    }
  }
  EXPECT_EQ(both, 0) << "rounds in which both processes streamed the camera";
  EXPECT_EQ(neither, 0) << "rounds in which neither streamed it";
  pthread_barrier_destroy(&rounds->barrier);
  munmap(memory, sizeof(Rounds));
}

TEST_P(ExclusiveDevice, ACameraLeftHeldByAnEndedProcessIsFreeAgain) {
  const bool withWindow = GetParam();
  // Held by this process for the child's lifetime, so the table outlives the child.
  StreamingCamera observer(withWindow);
  ASSERT_NE(observer.handle, 0u);
  const int child = tavro::test::RunInChild([withWindow] {
    StreamingCamera camera(withWindow);
    if (camera.handle == 0 || Tavro_StartPreview(camera.handle) != 1) return 1;
    // Ends without stopping or releasing anything, as a process that is killed.
    _exit(0);
  });
  ASSERT_EQ(child, 0);
  EXPECT_EQ(Tavro_StartPreview(observer.handle), 1);
  int32_t codes[3] = {};
  observer.TakeCodes(codes);
  EXPECT_EQ(codes[0], 0);
  EXPECT_EQ(Tavro_StopPreview(observer.handle), 1);
}

TEST_P(ExclusiveDevice, ASecondCameraOfOneProcessIsRefusedAndLeavesTheFirstsClaim) {
  const bool withWindow = GetParam();
  // The other process is made before this one streams (a fork copies no thread, so the
  // simulator's locks must be free then) and tries its start once told to.
  int go[2];
  ASSERT_EQ(pipe(go), 0);
  const pid_t other = tavro::test::StartChild([withWindow, &go] {
    close(go[1]);
    char ignored;
    if (read(go[0], &ignored, 1) != 0) return 100;
    StreamingCamera camera(withWindow);
    if (camera.handle == 0) return 1;
    return Tavro_StartPreview(camera.handle) == 0 ? 0 : 2;
  });
  close(go[0]);
  StreamingCamera first(withWindow);
  StreamingCamera second(withWindow);
  ASSERT_NE(first.handle, 0u);
  ASSERT_NE(second.handle, 0u);
  ASSERT_EQ(Tavro_StartPreview(first.handle), 1);
  EXPECT_EQ(Tavro_StartPreview(second.handle), 0);
  int32_t codes[3] = {};
  second.TakeCodes(codes);
  EXPECT_EQ(codes[0], ErrNotAvailable);
  EXPECT_EQ(codes[1], ErrDeviceUnavailable);
  // The refused camera's stop and release give up nothing of the first camera's.
  EXPECT_EQ(Tavro_StopPreview(second.handle), 1);
  EXPECT_EQ(Tavro_Release(second.handle), 1);
  second.handle = 0;
  close(go[1]);
  EXPECT_EQ(tavro::test::WaitChild(other), 0) << "another process could start the held camera";
  EXPECT_EQ(Tavro_StopPreview(first.handle), 1);
}

INSTANTIATE_TEST_SUITE_P(Windows, ExclusiveDevice, testing::Values(true, false),
                         [](const auto& info) {
                           return std::string(info.param ? "WithApplicationWindow"
                                                         : "WithoutApplicationWindow");
                         });

}  // namespace
