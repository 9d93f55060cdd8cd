/*
 * Checks the camera's settings without hardware: colour mode, sub-sampling, auto iris and wait
 * time, then the device operations when no driver is present. The tests follow one pattern: set a
 * value, read it back, then look at the two ways a refusal can show, the code kept for
 * TakeLastError and the message posted to the application window. The two are checked separately
 * because some refusals do both, some only post and some do neither. Values that no setter accepts
 * are planted through the test peers. One test also runs a reader thread against a writer on a
 * bare VideoFormat.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "camera/tavro_test_peer.h"
#include "camera/video_format.h"
#include "imaging/dib_image.h"
#include "message_helpers.h"

namespace {

using tavro::test::MessageWindow;
using tavro::test::TakeMessages;

// One row of the mode table: the bit count given to the setter, the resulting table index, the
// value the getter reports and whether the transfer is 16-bit. The reported value is not always
// the one set: 48 is stored as index 4 and read back as 42.
struct ColorModeCase {
  int32_t bits;
  int32_t index;
  int32_t reported;
  bool sixteenBit;
};

class ColorModeTable : public testing::TestWithParam<ColorModeCase> {};

TEST_P(ColorModeTable, SetThenGet) {
  const ColorModeCase& mode = GetParam();
  CTavro camera;
  EXPECT_EQ(camera.SetColorMode(mode.bits), 1);
  EXPECT_EQ(CTavroTestPeer::Format(camera).ColorModeIndex(), mode.index);
  EXPECT_EQ(camera.GetColorMode(), mode.reported);
  EXPECT_EQ(camera.IsSixteenBitTransfer(), mode.sixteenBit);
  EXPECT_EQ(camera.IsEightBitTransfer(), !mode.sixteenBit);
  EXPECT_EQ(camera.TakeLastError(), 0);
}

// Fills every output slot with its own image, so comparing pointers tells exactly which slot was
// chosen. The raw image depends only on the transfer width: mode 48 gives slot 4 as output but the
// 16-bit image as raw.
TEST_P(ColorModeTable, SelectsTheOutputAndRawImages) {
  const ColorModeCase& mode = GetParam();
  CTavro camera;
  // The order must match the index column of the table, since the expected image is looked up as
  // outputs[mode.index].
  std::unique_ptr<CDibImage>* outputs[] = {&camera::FramePipelineTestPeer::Image8(camera),
                                           &camera::FramePipelineTestPeer::Image16(camera),
                                           &camera::FramePipelineTestPeer::Image24(camera),
                                           &camera::FramePipelineTestPeer::Image32(camera),
                                           &camera::FramePipelineTestPeer::Image48(camera),
                                           &camera::FramePipelineTestPeer::Image64(camera)};
  for (auto* image : outputs) *image = std::make_unique<CDibImage>();
  camera.SetColorMode(mode.bits);
  EXPECT_EQ(camera.ImageForMode(), outputs[mode.index]->get());
  EXPECT_EQ(camera.RawImageForMode(), mode.sixteenBit
                                          ? camera::FramePipelineTestPeer::Image16(camera).get()
                                          : camera::FramePipelineTestPeer::Image8(camera).get());
}

INSTANTIATE_TEST_SUITE_P(
    AllModes, ColorModeTable,
    testing::Values(ColorModeCase{8, 0, 8, false}, ColorModeCase{16, 1, 10, true},
                    ColorModeCase{24, 2, 24, false}, ColorModeCase{32, 3, 32, false},
                    ColorModeCase{48, 4, 42, true}, ColorModeCase{64, 5, 58, true}),
    [](const auto& info) { return std::to_string(info.param.bits); });

TEST(ColorMode, RefusedBitCountsReportNineAndKeepTheMode) {
  MessageWindow window;
  CTavro camera;
  CTavroTestPeer::Errors(camera).SetAppWindow(window.get());
  // Starts from 48 so that a refused call that still changed the mode would no longer read 42.
  ASSERT_EQ(camera.SetColorMode(48), 1);
  // 10 is what the getter reports for mode 16, so a reported value cannot simply be passed back to
  // the setter.
  for (int32_t bits : {12, 0, -8, 10, 65}) {
    EXPECT_EQ(camera.SetColorMode(bits), 0) << bits;
    EXPECT_EQ(camera.GetColorMode(), 42) << bits;
    EXPECT_EQ(camera.TakeLastError(), ErrParameter) << bits;
    // Taking the messages on each pass empties the queue, so the count of one belongs to this bit
    // count alone.
    const auto messages = TakeMessages(window.get());
    ASSERT_EQ(messages.size(), 1u) << bits;
    EXPECT_EQ(messages[0].lParam, ErrParameter);
  }
}

TEST(ColorMode, IndexOutsideTheTableHasNoImagesAndNoWidth) {
  CTavro camera;
  // With both raw images present, a null result below comes from the index and not from an empty
  // slot.
  camera::FramePipelineTestPeer::Image8(camera) = std::make_unique<CDibImage>();
  camera::FramePipelineTestPeer::Image16(camera) = std::make_unique<CDibImage>();
  // The nearest values on either side of the valid indexes 0 to 5.
  for (int32_t index : {-1, 6}) {
    CTavroTestPeer::SetColorModeIndex(camera, index);
    EXPECT_EQ(camera.GetColorMode(), -1);
    EXPECT_EQ(camera.ImageForMode(), nullptr);
    EXPECT_EQ(camera.RawImageForMode(), nullptr);
    EXPECT_FALSE(camera.IsEightBitTransfer());
    EXPECT_FALSE(camera.IsSixteenBitTransfer());
  }
}

// The worker reads the colour mode at each frame while an application thread sets it: every read
// gives a mode that was set, never a mix.
TEST(ColorModeThreads, AReaderSeesOnlyModesThatWereSet) {
  camera::ErrorReporter errors;
  camera::VideoFormat format(errors);
  std::atomic<bool> done{false};
  std::thread reader([&] {
    while (!done) {
      const int bits = format.GetColorMode();
      // 8 is allowed for reads made before the first SetColorMode; the loop itself sets only 24
      // and 48, which read as 24 and 42.
      EXPECT_TRUE(bits == 8 || bits == 24 || bits == 42) << bits;
    }
  });
  // The last pass, i = 1999, is odd and sets 48, hence the final 42.
  for (int i = 0; i < 2000; ++i) format.SetColorMode(i % 2 == 0 ? 24 : 48);
  // Must come before the join, or the reader would never leave its loop.
  done = true;
  reader.join();
  EXPECT_EQ(format.GetColorMode(), 42);
}

TEST(SubSample, OnlyZeroIsTakenAndRefusalsReportNothing) {
  MessageWindow window;
  CTavro camera;
  CTavroTestPeer::Errors(camera).SetAppWindow(window.get());
  EXPECT_EQ(camera.SetSubSample(1), 0);
  EXPECT_EQ(camera.SetSubSample(-1), 0);
  EXPECT_EQ(camera.GetSubSample(), 0);
  // Plants a code the setter refuses, so the 0 read afterwards shows that SetSubSample(0) really
  // stores.
  CTavroTestPeer::SetSubSample(camera, 17);
  EXPECT_EQ(camera.SetSubSample(0), 1);
  EXPECT_EQ(camera.GetSubSample(), 0);
  EXPECT_EQ(camera.TakeLastError(), 0);
  EXPECT_TRUE(TakeMessages(window.get()).empty());
}

TEST(AutoIris, ModesZeroToTwoAreStored) {
  CTavro camera;
  for (uint32_t mode : {2u, 1u, 0u}) {
    EXPECT_EQ(camera.SetAutoIris(mode), 1);
    EXPECT_EQ(camera.GetAutoIris(), static_cast<int>(mode));
  }
}

TEST(AutoIris, ModeThreePostsNineWithoutRecordingIt) {
  MessageWindow window;
  CTavro camera;
  CTavroTestPeer::Errors(camera).SetAppWindow(window.get());
  camera.SetAutoIris(1);
  EXPECT_EQ(camera.SetAutoIris(3), 0);
  // As a signed number this is -1, which an upper limit alone would let through.
  EXPECT_EQ(camera.SetAutoIris(0xFFFFFFFFu), 0);
  EXPECT_EQ(camera.GetAutoIris(), 1);
  EXPECT_EQ(camera.TakeLastError(), 0);
  const auto messages = TakeMessages(window.get());
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].lParam, ErrParameter);
  EXPECT_EQ(messages[1].lParam, ErrParameter);
}

TEST(WaitTime, ZeroAndMoreAreStoredNegativeIsRefusedSilently) {
  MessageWindow window;
  CTavro camera;
  CTavroTestPeer::Errors(camera).SetAppWindow(window.get());
  EXPECT_EQ(camera.SetWaitTime(0), 1);
  EXPECT_EQ(camera.GetWaitTime(), 0);
  EXPECT_EQ(camera.SetWaitTime(250), 1);
  EXPECT_EQ(camera.SetWaitTime(-1), 0);
  EXPECT_EQ(camera.GetWaitTime(), 250);
  EXPECT_EQ(camera.TakeLastError(), 0);
  EXPECT_TRUE(TakeMessages(window.get()).empty());
}

// Every operation that needs the device, on a camera without a driver: code 1, recorded (R) or
// only posted (P).
struct NoDriverCase {
  // Becomes the test's name suffix, so it must be unique and hold only letters, digits or
  // underscores.
  const char* name;
  std::function<int(CTavro&)> call;
  bool recorded;
};

class WithoutDriver : public testing::TestWithParam<NoDriverCase> {};

TEST_P(WithoutDriver, FailsWithCodeOne) {
  MessageWindow window;
  CTavro camera;
  CTavroTestPeer::Errors(camera).SetAppWindow(window.get());
  ASSERT_EQ(camera.Driver(), nullptr);

  EXPECT_EQ(GetParam().call(camera), 0);
  const auto messages = TakeMessages(window.get());
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].message, 0x8003u);
  EXPECT_EQ(messages[0].lParam, ErrNotAvailable);
  EXPECT_EQ(camera.TakeLastError(), GetParam().recorded ? ErrNotAvailable : 0);
  // The first read cleared the code, so a second one finds nothing.
  EXPECT_EQ(camera.TakeLastError(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Operations, WithoutDriver,
    testing::Values(
        NoDriverCase{"GetMirrorH", [](CTavro& c) { return c.GetMirrorH(); }, true},
        NoDriverCase{"GetMirrorV", [](CTavro& c) { return c.GetMirrorV(); }, false},
        NoDriverCase{"SetMirrorH", [](CTavro& c) { return c.SetMirrorH(1); }, true},
        NoDriverCase{"SetMirrorV", [](CTavro& c) { return c.SetMirrorV(1); }, false},
        NoDriverCase{"ReadRegister", [](CTavro& c) { return c.ReadRegister(5, nullptr); }, true},
        NoDriverCase{"WriteRegister", [](CTavro& c) { return c.WriteRegister(5, 1); }, true},
        NoDriverCase{"ReadSromID", [](CTavro& c) { return c.ReadSromID(5, nullptr); }, false},
        NoDriverCase{"WriteSromID", [](CTavro& c) { return c.WriteSromID(5, 1); }, false},
        NoDriverCase{"GetIOPort",
                     [](CTavro& c) {
                       // A valid pointer here and a null one in the next row give the same code,
                       // so the missing driver decides the result in both.
                       uint8_t value = 0;
                       return c.GetIOPort(&value);
                     },
                     false},
        NoDriverCase{"GetIOPortWithoutPointer", [](CTavro& c) { return c.GetIOPort(nullptr); },
                     false},
        NoDriverCase{"SetIOPort", [](CTavro& c) { return c.SetIOPort(1); }, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WithoutDriver, ReadsClearTheSuccessFlag) {
  CTavro camera;
  // Starts nonzero, so reading 0 proves that the failed call wrote the flag.
  int32_t ok = 7;
  EXPECT_EQ(camera.ReadRegister(0x10, &ok), 0);
  EXPECT_EQ(ok, 0);
  ok = 7;
  EXPECT_EQ(camera.ReadSromID(0x10, &ok), 0);
  EXPECT_EQ(ok, 0);
  // Without a window the failures went to this thread's own queue; emptying it keeps them out of
  // later tests.
  TakeMessages(nullptr);
}

TEST(WithoutDriver, MirrorVFailureIsPostedToTheCallingThreadWhenThereIsNoWindow) {
  // Drops anything earlier tests left on this thread, so that exactly one message can be expected
  // below.
  TakeMessages(nullptr);
  CTavro camera;
  EXPECT_EQ(camera.GetMirrorV(), 0);
  const auto messages = TakeMessages(nullptr);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].lParam, ErrNotAvailable);
  EXPECT_EQ(camera.TakeLastError(), 0);
}

}  // namespace
