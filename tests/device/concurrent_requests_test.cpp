#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "driver_probe.h"

namespace devtest {
namespace {

using tv::camsim::CameraAt;

constexpr int kRounds = 2000;

// Runs the bodies on threads of their own, all at once, each for kRounds rounds.
void RunTogether(std::vector<std::function<void(int round)>> bodies) {
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  for (auto& body : bodies) {
    threads.emplace_back([&go, &body] {
      while (!go) std::this_thread::yield();
      for (int round = 0; round < kRounds; ++round) body(round);
    });
  }
  go = true;
  for (std::thread& thread : threads) thread.join();
}

class ConcurrentRequests : public ::testing::Test {
 protected:
  SimulatedCameras cameras;
  ModelProbe driver;
};

// Two threads write the same registers (the application and the worker's automatic exposure);
// whatever the interleaving, the shadow ends with the value the camera received last, and a
// read of the shadow only ever sees a value one of them wrote.
TEST_F(ConcurrentRequests, WritesFromTwoThreadsLeaveTheShadowAsTheCameraHasIt) {
  constexpr int kShared = 300;  // a 16-bit register
  std::atomic<int> strayReads{0};
  RunTogether({
      [&](int round) {
        driver.WriteSensorRegister(kShared, 1000 + round % 7);
        driver.SetExposure(static_cast<uint16_t>(100 + round % 50));
      },
      [&](int round) {
        driver.WriteSensorRegister(kShared, 2000 + round % 5);
        driver.SetGlobalGain(static_cast<uint16_t>(round % 1024));
        int value = 0;
        ASSERT_EQ(driver.ReadSensorRegister(kShared, &value), 1);
        if (value / 1000 != 1 && value / 1000 != 2) ++strayReads;
      },
  });
  EXPECT_EQ(strayReads, 0);
  for (int address : {kShared, 6, 7, 158, 159, 161, 162}) {
    int shadow = -1;
    ASSERT_EQ(driver.ReadSensorRegister(address, &shadow), 1);
    EXPECT_EQ(static_cast<uint32_t>(shadow), CameraAt(0).Register(address))
        << "register " << address;
  }
  const int exposure = driver.GetExposure();
  EXPECT_EQ(CameraAt(0).Register(158), static_cast<uint32_t>(exposure & 0x3F));
  EXPECT_EQ(CameraAt(0).Register(159), static_cast<uint32_t>(exposure >> 6));
  const int gain = driver.GetGlobalGain();
  EXPECT_EQ(CameraAt(0).Register(6), static_cast<uint32_t>(gain & 0x3F));
  EXPECT_EQ(CameraAt(0).Register(7), static_cast<uint32_t>(gain >> 6));
}

// The camera keeps one reply at a time: a question of one thread and its reply must not be split
// by another thread's question.
TEST_F(ConcurrentRequests, EveryReplyReachesTheThreadThatAsked) {
  ASSERT_EQ(driver.WritePort(7, 0x5A), 1);
  ASSERT_EQ(driver.WritePort(9, 0xC3), 1);
  std::atomic<int> wrongReplies{0};
  const auto asker = [&](int port, uint8_t expected) {
    return [&, port, expected](int) {
      uint8_t value = 0;
      if (!driver.ReadPort(port, &value) || value != expected) ++wrongReplies;
    };
  };
  RunTogether(
      {asker(7, 0x5A), asker(9, 0xC3), [&](int round) { driver.WriteSensorRegister(400, round); }});
  EXPECT_EQ(wrongReplies, 0);
}

}  // namespace
}  // namespace devtest
