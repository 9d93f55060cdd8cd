/*
 * Exercises the camera's direct access to sensor registers, serial ROM, the I/O port and the
 * mirror flags. The fixture joins a camera to simulated device 0 and to a message window; the
 * tests call the camera, then look at the device, the success flag and both error channels. The
 * channels differ by operation: register failures are recorded and posted, serial ROM failures and
 * a null port pointer are just posted, and failed port transfers show in the return value alone.
 */
#include <gtest/gtest.h>

#include <memory>

#include "camera/tavro_test_peer.h"
#include "device/tavro518qx_sdk.h"
#include "message_helpers.h"
#include "platform/camsim/camsim_control.h"

namespace {

using tavro::test::MessageWindow;
using tavro::test::TakeMessages;
using tv::camsim::CameraAt;
using tv::camsim::Fault;

// A camera with a driver on simulated device 0.
class WithDriver : public testing::Test {
 protected:
  // The simulation is configured before the driver is created, and the window is attached last so
  // that later errors arrive in its queue.
  void SetUp() override {
    tv::camsim::Config config;
    config.rate = tv::camsim::Rate::kMax;
    tv::camsim::Configure(config);
    CTavroTestPeer::SetDriver(camera, std::make_unique<CTavro518QXRQTSdk>());
    CTavroTestPeer::Errors(camera).SetAppWindow(window.get());
  }

  // The codes posted to the application window since the last call.
  std::vector<intptr_t> Posted() {
    std::vector<intptr_t> codes;
    for (const TvMessage& message : TakeMessages(window.get())) {
      EXPECT_EQ(message.message, 0x8003u);
      codes.push_back(message.lParam);
    }
    return codes;
  }

  // Declared before the camera, so it is destroyed after it and the handle given to the camera
  // outlives its user.
  MessageWindow window;
  CTavro camera;
};

TEST_F(WithDriver, RegisterAddressesUseTheirLowEightBits) {
  // 0x17F and 0x27F both reduce to 0x7F, while the value 0x2A5 keeps more than eight bits.
  ASSERT_EQ(camera.WriteRegister(0x17F, 0x2A5), 1);
  int32_t ok = 0;
  EXPECT_EQ(camera.ReadRegister(0x7F, &ok), 0x2A5);
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(camera.ReadRegister(0x27F, nullptr), 0x2A5);
  EXPECT_EQ(camera.TakeLastError(), 0);
  EXPECT_TRUE(Posted().empty());
}

TEST_F(WithDriver, RefusedRegistersReportSix) {
  int32_t ok = 1;
  EXPECT_EQ(camera.ReadRegister(200, &ok), 0);
  EXPECT_EQ(ok, 0);
  // 350 reduces to address 250, which is refused just as 200 is.
  EXPECT_EQ(camera.WriteRegister(0x100 + 250, 1), 0);
  EXPECT_EQ(camera.TakeLastError(), ErrDeviceAccess);
  EXPECT_EQ(camera.TakeLastError(), ErrDeviceAccess);
  EXPECT_EQ(Posted(), (std::vector<intptr_t>{ErrDeviceAccess, ErrDeviceAccess}));
}

TEST_F(WithDriver, SerialRomBytesFollowTheBaseAddress) {
  // Offset 0x112 is cut to 0x12 and added to 0x1800, which gives 0x1812. On the write below the
  // data is cut as well, from 0x1CD to 0xCD.
  CameraAt(0).SetSromByte(0x1812, 0xAB);
  int32_t ok = 0;
  EXPECT_EQ(camera.ReadSromID(0x112, &ok), 0xAB);
  EXPECT_EQ(ok, 1);

  ASSERT_EQ(camera.WriteSromID(0x134, 0x1CD), 1);
  EXPECT_EQ(CameraAt(0).SromByte(0x1834), 0xCD);
  EXPECT_TRUE(Posted().empty());
}

TEST_F(WithDriver, FailedSerialRomAccessIsPostedNotRecorded) {
  // The fault has to last for both the read and the write.
  CameraAt(0).InjectFault(Fault::kRefuseOpen, tv::camsim::kAlways);
  int32_t ok = 1;
  EXPECT_EQ(camera.ReadSromID(3, &ok), 0);
  EXPECT_EQ(ok, 0);
  EXPECT_EQ(camera.WriteSromID(3, 4), 0);
  EXPECT_EQ(Posted(), (std::vector<intptr_t>{ErrNotAvailable, ErrNotAvailable}));
  EXPECT_EQ(camera.TakeLastError(), 0);
}

TEST_F(WithDriver, IoPortIsPortSeven) {
  EXPECT_EQ(camera.SetIOPort(0x1A5), 1);
  EXPECT_EQ(CameraAt(0).Port(7), 0xA5);
  uint8_t value = 0;
  EXPECT_EQ(camera.GetIOPort(&value), 1);
  EXPECT_EQ(value, 0xA5);
  EXPECT_TRUE(Posted().empty());
}

TEST_F(WithDriver, NullPortPointerPostsNine) {
  EXPECT_EQ(camera.GetIOPort(nullptr), 0);
  EXPECT_EQ(Posted(), (std::vector<intptr_t>{ErrParameter}));
  EXPECT_EQ(camera.TakeLastError(), 0);
}

// A port read that fails must not pass for a port reading 0.
TEST_F(WithDriver, FailedPortTransfersReturnZeroWithoutNotification) {
  CameraAt(0).InjectFault(Fault::kFailPortRead);
  // The preset 0x77 shows that a failed read overwrites the caller's byte with 0, so the return
  // value is what tells failure from a port reading 0.
  uint8_t value = 0x77;
  EXPECT_EQ(camera.GetIOPort(&value), 0);
  EXPECT_EQ(value, 0);

  CameraAt(0).InjectFault(Fault::kRefuseCommand);
  EXPECT_EQ(camera.SetIOPort(1), 0);
  EXPECT_TRUE(Posted().empty());
  EXPECT_EQ(camera.TakeLastError(), 0);
}

TEST_F(WithDriver, MirrorFlagsAreNormalisedStoredAndPassedOn) {
  EXPECT_EQ(camera.SetMirrorH(5), 1);
  EXPECT_EQ(camera.SetMirrorV(-3), 1);
  EXPECT_EQ(camera::FramePipelineTestPeer::Analog(camera).nMirrorH, 1);
  EXPECT_EQ(camera::FramePipelineTestPeer::Analog(camera).nMirrorV, 1);
  EXPECT_EQ(camera.Driver()->GetMirrorH(), 1);
  EXPECT_EQ(camera.Driver()->GetMirrorV(), 1);
  EXPECT_EQ(camera.GetMirrorH(), 1);
  EXPECT_EQ(camera.GetMirrorV(), 1);

  // Clearing one axis proves that 0 is passed through too, after 5 and -3 both became 1.
  EXPECT_EQ(camera.SetMirrorV(0), 1);
  EXPECT_EQ(camera.GetMirrorV(), 0);
  EXPECT_EQ(camera.Driver()->GetMirrorV(), 0);
  EXPECT_TRUE(Posted().empty());
}

}  // namespace
