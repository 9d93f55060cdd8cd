/*
 * Exercises the exported C functions through real handles, comparing what each call returns with
 * the two traces a failure can leave: a message posted to the application window and a code in the
 * camera's history. The fixture opens one camera per test on its own message window, empties both
 * traces, and releases the camera afterwards. Posted and History drain what they read, so each
 * call to them shows just what has happened since the one before. Several tests rest on the two
 * traces differing: a refusal may leave both, the message alone, or neither.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "camera/message_helpers.h"
#include "platform/camsim/camsim_control.h"
#include "tavro/tavro518qx.h"

namespace {

using tavro::test::MessageWindow;
using tavro::test::TakeMessages;

// One camera opened through Tavro_Initialize, with its history and notifications of
// initialisation cleared, so that each test sees only what it caused.
class Exports : public testing::Test {
 protected:
  void SetUp() override {
    handle = Tavro_Initialize(window.get());
    ASSERT_NE(handle, 0u);
    while (Tavro_GetLastError(handle) != 0) {
    }
    TakeMessages(window.get());
  }
  void TearDown() override { EXPECT_EQ(Tavro_Release(handle), 1); }

  // Checks the message number and wParam of each message as it goes, then returns the codes from
  // lParam in the order they were taken.
  std::vector<intptr_t> Posted() {
    std::vector<intptr_t> codes;
    for (const TvMessage& message : TakeMessages(window.get())) {
      EXPECT_EQ(message.message, 0x8003u);
      EXPECT_EQ(message.wParam, 0u);
      codes.push_back(message.lParam);
    }
    return codes;
  }
  // Each query removes the code it returns, newest first, and 0 marks an empty history, so the
  // loop ends and leaves nothing behind.
  std::vector<int32_t> History() {
    std::vector<int32_t> codes;
    for (int32_t code; (code = Tavro_GetLastError(handle)) != 0;) codes.push_back(code);
    return codes;
  }

  // As a member, the window outlives TearDown, so it still exists while the camera is being
  // released.
  MessageWindow window;
  uint32_t handle = 0;
};

TEST(ExportsWithoutCamera, DllVersion) { EXPECT_EQ(Tavro_GetDllVersion(), 27657503); }

TEST(ExportsWithoutCamera, ErrorsAreRecordedWithoutAnApplicationWindow) {
  const uint32_t handle = Tavro_Initialize(nullptr);
  ASSERT_NE(handle, 0u);
  while (Tavro_GetLastError(handle) != 0) {
  }
  EXPECT_EQ(Tavro_SetColorMode(handle, 12), 0);
  EXPECT_EQ(Tavro_GetLastError(handle), ErrParameter);
  // The query before took the only code, so this one finds the history empty.
  EXPECT_EQ(Tavro_GetLastError(handle), 0);
  EXPECT_EQ(Tavro_Release(handle), 1);
  TakeMessages(nullptr);
}

// The second camera is released while the fixture's stays open; TearDown still expects 1 for the
// fixture's own handle. A getter given the released handle returns -1.
TEST_F(Exports, ReleaseTwiceGivesOneThenZero) {
  const uint32_t other = Tavro_Initialize(nullptr);
  ASSERT_NE(other, 0u);
  EXPECT_NE(other, handle);
  EXPECT_EQ(Tavro_Release(other), 1);
  EXPECT_EQ(Tavro_Release(other), 0);
  EXPECT_EQ(Tavro_GetColorMode(other), -1);
  TakeMessages(nullptr);
}

TEST_F(Exports, AFailureIsPostedToTheApplicationWindow) {
  EXPECT_EQ(Tavro_SetColorMode(handle, 12), 0);
  EXPECT_EQ(Posted(), (std::vector<intptr_t>{ErrParameter}));
  EXPECT_EQ(History(), (std::vector<int32_t>{ErrParameter}));
}

// The two codes alternate unevenly, so a history in the wrong order, or one that kept the first
// twenty, would not match.
TEST_F(Exports, TwentyFiveFailuresLeaveTheLastTwentyNewestFirst) {
  std::vector<int32_t> expected;
  for (int i = 0; i < 25; ++i) {
    if (i % 3 == 0) {
      Tavro_GetConfigFilter(handle);
      expected.insert(expected.begin(), ErrNotSupported);
    } else {
      Tavro_SetColorMode(handle, 7);
      expected.insert(expected.begin(), ErrParameter);
    }
  }
  // The newest failure is at the front, so this cuts the five oldest: i = 24 down to 5 remain.
  expected.resize(20);
  EXPECT_EQ(History(), expected);
  EXPECT_EQ(Tavro_GetLastError(handle), 0);
}

TEST_F(Exports, ConfigFilterIsNotSupported) {
  EXPECT_EQ(Tavro_GetConfigFilter(handle), -1);
  EXPECT_EQ(Tavro_SetConfigFilter(handle), -1);
  EXPECT_EQ(History(), (std::vector<int32_t>{ErrNotSupported, ErrNotSupported}));
  EXPECT_EQ(Posted(), (std::vector<intptr_t>{ErrNotSupported, ErrNotSupported}));
}

TEST_F(Exports, TheSevenNameStubPostsElevenAndLeavesTheHistory) {
  Tavro_SetColorMode(handle, 7);  // one recorded code that must stay the only one
  // Takes away the message of the failure above while its code stays in the history.
  Posted();
  EXPECT_EQ(Tavro_Fpga_ReadRegister(handle, 1, nullptr), 0);
  EXPECT_EQ(Tavro_Fpga_WriteRegister(handle, 1, 2), 0);
  EXPECT_EQ(Tavro_Fps(handle), 0);
  EXPECT_EQ(Tavro_GetHalfClock(handle, nullptr), 0);
  EXPECT_EQ(Tavro_SetHalfClock(handle, 1), 0);
  EXPECT_EQ(Tavro_SetCrossbar(handle, 1, 2), 0);
  EXPECT_EQ(Tavro_SetSamplingRate(handle, 3), 0);
  // One message for each of the seven calls above.
  EXPECT_EQ(Posted(), std::vector<intptr_t>(7, ErrNotSupported));
  EXPECT_EQ(History(), (std::vector<int32_t>{ErrParameter}));
}

TEST_F(Exports, AutoIrisModes) {
  int32_t flag = 0;
  for (uint32_t mode : {2u, 1u, 0u}) {
    EXPECT_EQ(Tavro_SetAutoIris(handle, mode), 1);
    // Cleared in each round, so a 1 afterwards must come from this round's call.
    flag = 0;
    EXPECT_EQ(Tavro_GetAutoIris(handle, &flag), static_cast<int32_t>(mode));
    EXPECT_EQ(flag, 1);
  }
  EXPECT_EQ(Tavro_GetAutoIris(handle, nullptr), 0);
  EXPECT_TRUE(Posted().empty());
}

// The refused mode leaves mode 2 in force. Unlike a refused colour mode, it adds nothing to the
// history.
TEST_F(Exports, AutoIrisThreeIsPostedButNotRecorded) {
  Tavro_SetAutoIris(handle, 2);
  EXPECT_EQ(Tavro_SetAutoIris(handle, 3), 0);
  EXPECT_EQ(Tavro_GetAutoIris(handle, nullptr), 2);
  EXPECT_EQ(Posted(), (std::vector<intptr_t>{ErrParameter}));
  EXPECT_EQ(Tavro_GetLastError(handle), 0);
}

// Zero is a valid wait; a negative one is refused without a message or a code, and 33 stays.
TEST_F(Exports, WaitTime) {
  EXPECT_EQ(Tavro_SetWaitTime(handle, 0), 1);
  EXPECT_EQ(Tavro_GetWaitTime(handle), 0);
  EXPECT_EQ(Tavro_SetWaitTime(handle, 33), 1);
  EXPECT_EQ(Tavro_SetWaitTime(handle, -1), 0);
  EXPECT_EQ(Tavro_GetWaitTime(handle), 33);
  EXPECT_TRUE(Posted().empty());
  EXPECT_TRUE(History().empty());
}

TEST_F(Exports, VideoFormatAndSamplingRateWriteZero) {
  for (auto function : {&Tavro_GetVideoFormat, &Tavro_GetSamplingRate}) {
    // Starts nonzero, so that the zero found afterwards must have been written by the call.
    int32_t value = 55;
    EXPECT_EQ(function(handle, &value), 0);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(function(handle, nullptr), 0);
  }
}

TEST_F(Exports, StatusIsAlwaysZero) {
  int32_t unused = 0;
  EXPECT_EQ(Tavro_GetStatus(handle, &unused), 0);
  EXPECT_EQ(Tavro_GetStatus(handle, nullptr), 0);
}

TEST_F(Exports, WidthAndHeightAreTheCaptureWindowsEffectiveSize) {
  int32_t width = 0, height = 0;
  ASSERT_EQ(Tavro_GetCaptureWindowEx(handle, nullptr, nullptr, &width, nullptr, nullptr, &height),
            1);
  EXPECT_EQ(Tavro_Width(handle), width);
  EXPECT_EQ(Tavro_Height(handle), height);
  // The third value of each group of three is the effective size: 640 wide and 480 high.
  ASSERT_EQ(Tavro_SetCaptureWindowEx(handle, 1600, 0, 640, 1200, 0, 480), 1);
  EXPECT_EQ(Tavro_Width(handle), 640);
  EXPECT_EQ(Tavro_Height(handle), 480);
}

TEST_F(Exports, ColorModes) {
  // Pairs of the mode set and the mode read back: 16, 48 and 64 come back six lower, the others
  // unchanged.
  const std::pair<int32_t, int32_t> modes[] = {{16, 10}, {48, 42}, {64, 58},
                                               {8, 8},   {24, 24}, {32, 32}};
  for (const auto& [bits, reported] : modes) {
    EXPECT_EQ(Tavro_SetColorMode(handle, bits), 1);
    EXPECT_EQ(Tavro_GetColorMode(handle), reported);
  }
  EXPECT_EQ(Tavro_SetColorMode(handle, 12), 0);
  // The refused 12 leaves the last accepted mode, 32, in place.
  EXPECT_EQ(Tavro_GetColorMode(handle), 32);
  EXPECT_EQ(History(), (std::vector<int32_t>{ErrParameter}));
}

TEST_F(Exports, SubSampleOneIsRefusedSilently) {
  EXPECT_EQ(Tavro_SetSubSample(handle, 1), 0);
  EXPECT_EQ(Tavro_GetSubSample(handle), 0);
  EXPECT_EQ(Tavro_SetSubSample(handle, 0), 1);
  EXPECT_TRUE(History().empty());
  EXPECT_TRUE(Posted().empty());
}

// The 16-bit export cuts the value; the Ex form passes it whole (the register shadow keeps what
// was written).
TEST_F(Exports, RegisterWritesCutTheirValuesAsTheirWidthSays) {
  tv::camsim::Config config;
  config.rate = tv::camsim::Rate::kMax;
  tv::camsim::Configure(config);

  int32_t ok = 0;
  ASSERT_EQ(Tavro_WriteRegister(handle, 0x123, 0x12345), 1);
  // Both address and value are cut: 0x123 keeps its low byte, 0x23, and 0x12345 its low 16 bits,
  // 0x2345.
  EXPECT_EQ(Tavro_ReadRegister(handle, 0x23, &ok), 0x2345);
  EXPECT_EQ(ok, 1);
  ASSERT_EQ(Tavro_WriteRegisterEx(handle, 0x123, 0x12345), 1);
  // The Ex forms still cut the address, so 0x323 reads the same register 0x23, but the value comes
  // back whole.
  EXPECT_EQ(Tavro_ReadRegisterEx(handle, 0x323, &ok), 0x12345);
  // The sum is 0x1C0, whose low byte is 0xC0. The returned 0 could also be a register's value; ok
  // tells the two apart.
  EXPECT_EQ(Tavro_ReadRegister(handle, 0x17F + 0x41, &ok), 0);  // 0xC0 is refused
  EXPECT_EQ(ok, 0);
  EXPECT_EQ(History(), (std::vector<int32_t>{ErrDeviceAccess}));
}

}  // namespace
