// The filter values on the camera object: the cases that need a camera without a driver, the
// stored analog block or a sensor that refuses writes.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "camera/tavro_test_peer.h"
#include "device/tavro518qx_sdk.h"
#include "message_helpers.h"
#include "platform/camsim/camsim_control.h"

namespace {

using tavro::test::MessageWindow;
using tavro::test::TakeMessages;

// Taking the messages empties the queue, so each call returns the codes posted since the one
// before. The code travels in lParam.
std::vector<intptr_t> PostedCodes(HWND window) {
  std::vector<intptr_t> codes;
  for (const TvMessage& message : TakeMessages(window)) {
    EXPECT_EQ(message.message, static_cast<uint32_t>(TAVRO_MSG_ERROR));
    codes.push_back(message.lParam);
  }
  return codes;
}

TEST(FilterValuesWithoutDriver, EveryReadAndWriteFailsWithOne) {
  MessageWindow window;
  CTavro camera;
  CTavroTestPeer::Errors(camera).SetAppWindow(window.get());
  // Copies of both blocks allow a bytewise comparison at the end, which would catch a change to a
  // field that no number in the list refers to.
  const FILTERBLOCK filterBefore = camera::FramePipelineTestPeer::Filter(camera);
  const ANALOGBLOCK analogBefore = camera::FramePipelineTestPeer::Analog(camera);

  for (int32_t id : {0, 1, 6, 10, 13, 14, 18, 28, 29}) {
    // An unlikely preset, so the 0 expected afterwards must have been written by the call.
    int32_t ok = 1234;
    EXPECT_EQ(camera.GetFilterValue(id, &ok), 0) << id;
    EXPECT_EQ(ok, 0) << id;
    EXPECT_EQ(camera.GetFilterValue(id, nullptr), 0) << id;
    EXPECT_EQ(camera.SetFilterValue(id, 0), 0) << id;
    EXPECT_EQ(PostedCodes(window.get()),
              (std::vector<intptr_t>{ErrNotAvailable, ErrNotAvailable, ErrNotAvailable}))
        << id;
    // The same three failures must also be in the history. Reading until 0 leaves it empty for the
    // next number.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(camera.TakeLastError(), ErrNotAvailable) << id;
    EXPECT_EQ(camera.TakeLastError(), 0) << id;
  }
  EXPECT_EQ(std::memcmp(&camera::FramePipelineTestPeer::Filter(camera), &filterBefore,
                        sizeof filterBefore),
            0);
  EXPECT_EQ(std::memcmp(&camera::FramePipelineTestPeer::Analog(camera), &analogBefore,
                        sizeof analogBefore),
            0);
}

// A camera with a driver on the simulated camera of slot 0.
class FilterValuesOnCamera : public testing::Test {
 protected:
  // The simulation is set up before the driver that uses it is created, and the window is attached
  // first so that no error is posted elsewhere.
  void SetUp() override {
    tv::camsim::Config config;
    config.rate = tv::camsim::Rate::kMax;
    tv::camsim::Configure(config);
    CTavroTestPeer::Errors(camera).SetAppWindow(window.get());
    CTavroTestPeer::SetDriver(camera, std::make_unique<CTavro518QXRQTSdk>());
  }
  // Destroyed after the camera, which keeps its handle, because members are destroyed in reverse
  // order.
  MessageWindow window;
  CTavro camera;
};

TEST_F(FilterValuesOnCamera, GlobalGainIsCopiedIntoTheFourStoredColourGains) {
  // Number 13 is the global gain. 700 is 10 * 64 + 60, so register 6 receives 60 and register 7
  // receives 10.
  ASSERT_EQ(camera.SetFilterValue(13, 700), 1);
  EXPECT_EQ(camera::FramePipelineTestPeer::Analog(camera).nGlobalGain, 700);
  EXPECT_EQ(camera::FramePipelineTestPeer::Analog(camera).nColorR, 700);
  EXPECT_EQ(camera::FramePipelineTestPeer::Analog(camera).nColorG1, 700);
  EXPECT_EQ(camera::FramePipelineTestPeer::Analog(camera).nColorG2, 700);
  EXPECT_EQ(camera::FramePipelineTestPeer::Analog(camera).nColorB, 700);
  EXPECT_EQ(camera.Driver()->GetGlobalGain(), 700);
  EXPECT_EQ(tv::camsim::CameraAt(0).Register(6), 700u & 0x3F);
  EXPECT_EQ(tv::camsim::CameraAt(0).Register(7), 700u >> 6);
  int32_t ok = 0;
  EXPECT_EQ(camera.GetFilterValue(13, &ok), 700);
  EXPECT_EQ(ok, 1);
}

TEST_F(FilterValuesOnCamera, ExposureIsStoredAndSent) {
  // Number 18 is the exposure. 1000 is 15 * 64 + 40, so register 158 receives 40 and register 159
  // receives 15.
  ASSERT_EQ(camera.SetFilterValue(18, 1000), 1);
  EXPECT_EQ(camera::FramePipelineTestPeer::Analog(camera).nExposure, 1000);
  EXPECT_EQ(camera.Driver()->GetExposure(), 1000);
  EXPECT_EQ(tv::camsim::CameraAt(0).Register(158), 1000u & 0x3F);
  EXPECT_EQ(tv::camsim::CameraAt(0).Register(159), 1000u >> 6);
}

// Each colour-gain number clears its own stored gain and no other, and reads 0 whatever is held.
TEST_F(FilterValuesOnCamera, ColourGainWritesClearTheGainTheyName) {
  // Pairs each number with a pointer to its field, so that one loop can write by number and check
  // by field.
  struct {
    int32_t id;
    int32_t ANALOGBLOCK::*gain;
  } const gains[] = {{14, &ANALOGBLOCK::nColorR},
                     {15, &ANALOGBLOCK::nColorG1},
                     {16, &ANALOGBLOCK::nColorG2},
                     {17, &ANALOGBLOCK::nColorB}};
  for (const auto& named : gains) {
    // Setting the global gain puts all four colour gains back to 300, which undoes the clearing
    // done by the previous pass.
    ASSERT_EQ(camera.SetFilterValue(13, 300), 1);
    int32_t ok = 0;
    // The stored gain is 300 at this moment, so the 0 is a fixed answer and not the field's
    // content; the flag still reports success.
    EXPECT_EQ(camera.GetFilterValue(named.id, &ok), 0);
    EXPECT_EQ(ok, 1);
    ASSERT_EQ(camera.SetFilterValue(named.id, 0), 1) << named.id;
    for (const auto& other : gains) {
      // After a write to 15, for example, nColorG1 must be 0 while the other three still hold 300.
      EXPECT_EQ(camera::FramePipelineTestPeer::Analog(camera).*other.gain,
                other.id == named.id ? 0 : 300)
          << "write " << named.id << ", gain " << other.id;
    }
    // Clearing a colour gain does not reach back to the global gain it was copied from.
    EXPECT_EQ(camera::FramePipelineTestPeer::Analog(camera).nGlobalGain, 300);
  }
  EXPECT_EQ(camera.TakeLastError(), 0);
}

// A sensor that takes no write: the call fails with 6 and nothing changes, so the stored setting
// and the sensor agree.
TEST_F(FilterValuesOnCamera, AFailedSensorWriteIsReportedAndChangesNothing) {
  // Both settings are made while the sensor still answers, so there are known values to fall back
  // on.
  ASSERT_EQ(camera.SetFilterValue(13, 600), 1);
  ASSERT_EQ(camera.SetFilterValue(18, 900), 1);
  const ANALOGBLOCK before = camera::FramePipelineTestPeer::Analog(camera);
  // From here on sensor writes fail. Were the block changed before the write succeeded, the 100s
  // below would remain in it.
  tv::camsim::CameraAt(0).Unplug();

  EXPECT_EQ(camera.SetFilterValue(13, 100), 0);
  EXPECT_EQ(camera.SetFilterValue(18, 100), 0);
  EXPECT_EQ(PostedCodes(window.get()), (std::vector<intptr_t>{ErrDeviceAccess, ErrDeviceAccess}));
  EXPECT_EQ(camera.TakeLastError(), ErrDeviceAccess);
  EXPECT_EQ(camera.TakeLastError(), ErrDeviceAccess);
  EXPECT_EQ(std::memcmp(&camera::FramePipelineTestPeer::Analog(camera), &before, sizeof before), 0);
  // Reading works without the sensor, because the values come from what the camera object holds.
  EXPECT_EQ(camera.GetFilterValue(13, nullptr), 600);
  EXPECT_EQ(camera.GetFilterValue(18, nullptr), 900);
}

// The image filter dialog writes the grey auto-gain counter directly; -1 asks for a measurement
// on every frame, and a read reports it as it stands.
TEST_F(FilterValuesOnCamera, ReadsReportWhatTheDialogWroteToTheBlock) {
  // Written past SetFilterValue, as the dialog does, because that call refuses -1.
  camera::FramePipelineTestPeer::Filter(camera).nGrayGainAuto = -1;
  int32_t ok = 0;
  // Here -1 is a real value and not a sign of failure; the success flag tells the two apart.
  EXPECT_EQ(camera.GetFilterValue(28, &ok), -1);
  EXPECT_EQ(ok, 1);
  // Reading and writing are not symmetrical for number 28: a value just read can be refused when
  // it is written back.
  EXPECT_EQ(camera.SetFilterValue(28, -1), 0);
  EXPECT_EQ(camera.TakeLastError(), ErrParameter);
}

}  // namespace
