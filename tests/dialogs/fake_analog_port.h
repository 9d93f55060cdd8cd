#pragma once
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "dialogs/analog_dialog.h"

namespace tavro::test {

// The analog dialog's camera as a test sees it: an analog block, the driver writes in the order
// they came, and the 518QX driver's limits. The dialog calls it on its own thread while the test
// reads it on another: everything is under one lock.
class FakeAnalogPort final : public dialogs::AnalogPort {
 public:
  // The timing of a camera that has converted an exposure: 1920 and 200 clocks of 1/36000 ms.
  static constexpr dialogs::ExposureTiming kSensorTiming{1920, 200, 2.7777778086601757e-05};

  explicit FakeAnalogPort(ANALOGBLOCK analog = {}) : analog_(analog) {}

  ANALOGBLOCK Analog() override {
    const std::lock_guard<std::mutex> hold(lock_);
    return analog_;
  }
  void SetAnalog(int32_t ANALOGBLOCK::*value, int32_t to) override {
    const std::lock_guard<std::mutex> hold(lock_);
    analog_.*value = to;
    ++blockWrites_;
    callers_.push_back(std::this_thread::get_id());
  }
  void SendGlobalGain(int32_t gain) override { Send("gain", gain); }
  void SendExposure(int32_t exposure) override { Send("exposure", exposure); }
  void SendMirrorV(int32_t on) override { Send("mirrorV", on); }
  void SendMirrorH(int32_t on) override { Send("mirrorH", on); }
  dialogs::AnalogLimits Limits() override { return {0, 1023, 512, 2, 1252}; }
  dialogs::ExposureTiming Timing() override {
    const std::lock_guard<std::mutex> hold(lock_);
    return timing_;
  }

  // The test's own changes, as another caller of the camera would make them.
  void Replace(const ANALOGBLOCK& analog) {
    const std::lock_guard<std::mutex> hold(lock_);
    analog_ = analog;
  }
  void SetTiming(const dialogs::ExposureTiming& timing) {
    const std::lock_guard<std::mutex> hold(lock_);
    timing_ = timing;
  }

  using Sent = std::vector<std::pair<std::string, int32_t>>;
  Sent Sends() {
    const std::lock_guard<std::mutex> hold(lock_);
    return sends_;
  }
  // The newest write of that kind; -1 when none came.
  int32_t LastSent(const std::string& what) {
    const std::lock_guard<std::mutex> hold(lock_);
    for (auto it = sends_.rbegin(); it != sends_.rend(); ++it) {
      if (it->first == what) return it->second;
    }
    return -1;
  }
  int BlockWrites() {
    const std::lock_guard<std::mutex> hold(lock_);
    return blockWrites_;
  }
  // The threads that wrote the block or the driver.
  std::vector<std::thread::id> Callers() {
    const std::lock_guard<std::mutex> hold(lock_);
    return callers_;
  }

 private:
  void Send(const char* what, int32_t value) {
    const std::lock_guard<std::mutex> hold(lock_);
    sends_.emplace_back(what, value);
    callers_.push_back(std::this_thread::get_id());
  }

  std::mutex lock_;
  ANALOGBLOCK analog_;
  dialogs::ExposureTiming timing_ = kSensorTiming;
  Sent sends_;
  int blockWrites_ = 0;
  std::vector<std::thread::id> callers_;
};

}  // namespace tavro::test
