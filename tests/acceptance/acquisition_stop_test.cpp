// What a stop guarantees the application: once StopPreview, Close or Release has returned,
// nothing of the library writes into a buffer it was given, and a stop ends the worker's waits at
// once, whatever the wait time.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "acquisition_fixture.h"
#include "support/timing.h"

namespace {

using acquisition_test::ChartCamera;
using acquisition_test::FrameBytes;
using acquisition_test::OpenedCamera;
using Clock = std::chrono::steady_clock;

// Big enough for a frame of the deepest colour mode.
constexpr int32_t kDeepestFrame = FrameBytes(8);
constexpr uint8_t kCanary = 0x5A;

// The simulated camera with an external trigger every 2 ms, so trigger mode delivers too.
tv::camsim::Config TriggeredChart() {
  tv::camsim::Config config = ChartCamera();
  config.triggerPeriodMs = 2;
  return config;
}

class StopGuarantees : public OpenedCamera {
 protected:
  StopGuarantees() : OpenedCamera(TriggeredChart()) {}

  // Takes messages for the frame window until a frame-ready one came; false after timeoutMs.
  bool AwaitFrame(int timeoutMs = 20000) {
    TvMessage message{};
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Clock::now() < end) {
      if (TvGetMessage(&message, frameWindow, 20) == 1 && message.message == TAVRO_MSG_FRAME &&
          message.lParam == 0) {
        return true;
      }
    }
    return false;
  }
  // Codes and messages of refused calls, dropped: the sequences below make many on purpose.
  void DropCodes() {
    while (Tavro_GetLastError(handle) != 0) {
    }
    TvMessage message{};
    while (TvPeekMessage(&message, window)) {
    }
    while (TvPeekMessage(&message, frameWindow)) {
    }
  }
};

TEST_F(StopGuarantees, ABufferFreedRightAfterTheStopIsNotWrittenAgain) {
  // Under AddressSanitizer a write after the stop into the freed buffer is reported.
  for (const char* stop : {"StopPreview", "Close"}) {
    SCOPED_TRACE(stop);
    auto frame = std::make_unique<uint8_t[]>(kDeepestFrame);
    ASSERT_EQ(Tavro_CallBackPreview(handle, frameWindow, frame.get(), kDeepestFrame, 1), 1);
    ASSERT_TRUE(AwaitFrame());
    ASSERT_TRUE(AwaitFrame()) << "frames stream";
    ASSERT_EQ(std::string(stop) == "Close" ? Tavro_Close(handle) : Tavro_StopPreview(handle), 1);
    frame.reset();
    TvMessage message{};
    while (TvPeekMessage(&message, frameWindow)) {
    }
    // Whatever comes now would write into freed memory: a start without a new target, and a
    // while of frames.
    ASSERT_EQ(Tavro_StartPreview(handle), 1);
    EXPECT_FALSE(TvGetMessage(&message, frameWindow, 100) == 1 &&
                 message.message == TAVRO_MSG_FRAME && message.lParam == 0)
        << "a frame announced after the stop";
    ASSERT_EQ(Tavro_StopPreview(handle), 1);
  }
  EXPECT_TRUE(Codes().empty());
}

TEST_F(StopGuarantees, FramesQueuedAtTheStopAreWithdrawn) {
  ASSERT_EQ(Tavro_CallBackPreview(handle, frameWindow, buffer.data(), kDeepestFrame, 1), 1);
  ASSERT_TRUE(AwaitFrame());
  // Frames are announced while nobody reads them; then the stop.
  TvMessage message{};
  const auto end = Clock::now() + std::chrono::milliseconds(200);
  while (Clock::now() < end) {
  }
  ASSERT_EQ(Tavro_StopPreview(handle), 1);
  while (TvPeekMessage(&message, frameWindow)) {
    EXPECT_FALSE(message.message == TAVRO_MSG_FRAME && message.wParam != 0)
        << "a frame announcement outlived the stop";
  }
  EXPECT_TRUE(Codes().empty());
}

// One buffer handed to the library: while it is the running acquisition's target the library
// may write it; once it is not (a stop or close returned, a call that did not take it, another
// target replaced it) it holds the canary and must keep it.
struct HandedBuffer {
  std::vector<uint8_t> bytes = std::vector<uint8_t>(kDeepestFrame);
  bool retired = false;

  void Retire() {
    std::fill(bytes.begin(), bytes.end(), kCanary);
    retired = true;
  }
  bool Intact() const {
    return !retired ||
           std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b == kCanary; });
  }
};

class CallSequence : public StopGuarantees, public testing::WithParamInterface<uint32_t> {
 protected:
  // A new buffer, handed over by start: when the start took it, it replaced the target; when
  // not, the library let it go at once (a refused start may leave the running target as it is).
  void HandOver(const std::function<int32_t(uint8_t*)>& start) {
    buffers.push_back(std::make_unique<HandedBuffer>());
    HandedBuffer& fresh = *buffers.back();
    if (start(fresh.bytes.data()) == 1) {
      RetireAllBut(&fresh);
    } else {
      fresh.Retire();
    }
  }
  void RetireAllBut(const HandedBuffer* live) {
    for (auto& handed : buffers) {
      if (handed.get() != live && !handed->retired) handed->Retire();
    }
  }
  // The index of the first buffer written after it was retired, or -1.
  int FirstOverwritten() const {
    for (std::size_t i = 0; i < buffers.size(); ++i) {
      if (!buffers[i]->Intact()) return static_cast<int>(i);
    }
    return -1;
  }

  std::vector<std::unique_ptr<HandedBuffer>> buffers;
};

TEST_P(CallSequence, NoBufferIsWrittenOnceTheLibraryHasLetItGo) {
  std::mt19937 random(GetParam());
  std::vector<uint8_t> snapshot(kDeepestFrame);
  const int32_t modes[] = {8, 16, 24, 32, 48, 64};
  const std::vector<std::pair<std::string, std::function<void()>>> calls = {
      {"CallBackPreview",
       [&] {
         HandOver([&](uint8_t* bytes) {
           return Tavro_CallBackPreview(handle, frameWindow, bytes, kDeepestFrame, random() % 2);
         });
       }},
      {"Trigger",
       [&] {
         HandOver([&](uint8_t* bytes) {
           return Tavro_Trigger(handle, frameWindow, bytes, kDeepestFrame, random() % 2);
         });
       }},
      {"Preview",
       [&] {
         if (Tavro_Preview(handle) == 1) RetireAllBut(nullptr);
       }},
      {"StartPreview", [&] { Tavro_StartPreview(handle); }},
      {"StopPreview",
       [&] {
         if (Tavro_StopPreview(handle) == 1) RetireAllBut(nullptr);
       }},
      {"Close",
       [&] {
         if (Tavro_Close(handle) == 1) RetireAllBut(nullptr);
       }},
      {"Capture", [&] { Tavro_Capture(handle); }},
      {"SnapShot", [&] { Tavro_SnapShot(handle, snapshot.data(), kDeepestFrame, 1); }},
      {"GetImage", [&] { Tavro_GetImage(handle, snapshot.data(), kDeepestFrame, 0); }},
      {"SetColorMode", [&] { Tavro_SetColorMode(handle, modes[random() % std::size(modes)]); }},
      {"frames", [&] { AwaitFrame(30); }},
  };
  std::string done;
  for (int step = 0; step < 120; ++step) {
    const auto& [name, call] = calls[random() % calls.size()];
    call();
    done += name + " ";
    DropCodes();
    ASSERT_EQ(FirstOverwritten(), -1) << "after " << done;
  }
  ASSERT_EQ(Tavro_Close(handle), 1);
  RetireAllBut(nullptr);
  AwaitFrame(50);
  EXPECT_EQ(FirstOverwritten(), -1) << "after " << done;
}

INSTANTIATE_TEST_SUITE_P(Seeds, CallSequence, testing::Values(1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u));

// How long call takes.
Clock::duration Timed(const std::function<void()>& call) {
  const Clock::time_point start = Clock::now();
  call();
  return Clock::now() - start;
}

class StopLatency : public OpenedCamera {
 protected:
  // How long Tavro_StopPreview, or Tavro_Release (which also ends the test's handle), took.
  Clock::duration TimedStopOrRelease(const std::string& stop) {
    return Timed([&] {
      if (stop == "Release") {
        EXPECT_EQ(Tavro_Release(handle), 1);
        handle = 0;
      } else {
        EXPECT_EQ(Tavro_StopPreview(handle), 1);
      }
    });
  }
  // The time until the next frame-ready message; false (with the time at the limit) when none.
  bool TimeToFrame(Clock::duration* took) {
    const Clock::time_point start = Clock::now();
    TvMessage message{};
    do {
      if (!NextFrameMessage(&message)) return false;
    } while (message.message != TAVRO_MSG_FRAME || message.lParam != 0);
    *took = Clock::now() - start;
    return true;
  }
};

// How long a stop may take beyond a frame period. The faults it catches sit out a whole wait
// (the 3 s trigger wait, a wait time of weeks); a tighter bound would only measure how busy the
// machine running the tests is.
constexpr auto kPromptStop = tavro::test::RealTimeBound(std::chrono::milliseconds(500));

TEST_F(StopLatency,
       EachOfTwoHundredStopsAtTheMaximumRateEndsWithinAFramePeriodAndAPromptStopBound) {
  ASSERT_EQ(Tavro_SetWaitTime(handle, 1), 1);
  Clock::duration longestStop{}, longestFrame{};
  for (int stop = 0; stop < 200; ++stop) {
    ASSERT_EQ(Tavro_CallBackPreview(handle, frameWindow, buffer.data(),
                                    static_cast<int32_t>(buffer.size()), 1),
              1);
    Clock::duration first{}, period{};
    ASSERT_TRUE(TimeToFrame(&first));
    ASSERT_TRUE(TimeToFrame(&period));
    longestFrame = std::max(longestFrame, period);
    longestStop = std::max(longestStop, Timed([&] { EXPECT_EQ(Tavro_StopPreview(handle), 1); }));
  }
  EXPECT_LE(longestStop, longestFrame + kPromptStop)
      << std::chrono::duration_cast<std::chrono::milliseconds>(longestStop).count() << " ms";
  EXPECT_TRUE(Codes().empty());
}

TEST_F(StopLatency, AWaitTimeOfTwoBillionMillisecondsHoldsUpNeitherStopNorRelease) {
  ASSERT_EQ(Tavro_SetWaitTime(handle, 2000000000), 1);
  for (const char* stop : {"StopPreview", "Release"}) {
    SCOPED_TRACE(stop);
    ASSERT_EQ(Tavro_CallBackPreview(handle, frameWindow, buffer.data(),
                                    static_cast<int32_t>(buffer.size()), 1),
              1);
    // The worker is in its wait by now.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_LT(TimedStopOrRelease(stop), kPromptStop);
  }
}

TEST_F(StopLatency, AShotWaitingForItsTriggerHoldsUpNeitherStopNorRelease) {
  // No trigger ever arrives: the worker waits for one the whole trigger wait time of 3 s.
  for (const char* stop : {"StopPreview", "Release"}) {
    SCOPED_TRACE(stop);
    ASSERT_EQ(
        Tavro_Trigger(handle, frameWindow, buffer.data(), static_cast<int32_t>(buffer.size()), 1),
        1);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_LT(TimedStopOrRelease(stop), kPromptStop);
    // The cancel ends with the stop: a snapshot afterwards takes its frame.
    if (handle != 0) {
      EXPECT_EQ(Tavro_SnapShot(handle, buffer.data(), static_cast<int32_t>(buffer.size()), 1), 1);
    }
  }
  Codes();
}

}  // namespace
