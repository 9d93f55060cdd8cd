#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/camsim/camsim_control.h"
#include "recorded_codes.h"
#include "tavro/tavro518qx.h"

namespace capture_test {

// A camera opened through the library on simulated cameras at the given slots (frames as fast
// as possible), with an application window for its notifications; released at the end.
class OpenCamera : public testing::Test {
 protected:
  explicit OpenCamera(std::vector<int> slots = {0}) {
    tv::camsim::Config config;
    config.slots = std::move(slots);
    config.rate = tv::camsim::Rate::kMax;
    tv::camsim::Configure(config);
  }

  void SetUp() override {
    window = TvCreateMessageWindow();
    ASSERT_NE(window, nullptr);
    handle = Tavro_Initialize(window);
    ASSERT_NE(handle, 0u);
    Codes();
  }

  // A test that releases the camera itself sets handle to 0.
  void TearDown() override {
    if (handle != 0) {
      EXPECT_EQ(Tavro_Release(handle), 1);
    }
    TvDestroyWindow(window);
  }

  // The codes the camera recorded since the last call, oldest first; each was also posted.
  std::vector<int32_t> Codes() { return acceptance::RecordedCodes(handle, window); }

  HWND window = nullptr;
  uint32_t handle = 0;
};

}  // namespace capture_test
