#pragma once
#include <chrono>
#include <thread>

namespace tavro::test {

// Polls condition every millisecond until it holds or timeout of real time has passed; whether it
// held. For what another thread brings about at its own pace (a posted message handled, a worker's
// frame); the bound only keeps a fault from hanging the test.
template <class Condition>
bool WaitUntil(Condition condition, std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace tavro::test
