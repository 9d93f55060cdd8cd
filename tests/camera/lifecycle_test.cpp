/*
 * Follows a camera object through construction, Init and destruction without acquiring a frame.
 * Test peers read and preset the camera's private state, while a message window receives the
 * errors it posts. Presets and a replacement driver go in before Init, since Init checks the
 * capture window, sends the analog settings and places the preview. The last group skips Init and
 * runs the capture window check by itself on preset fields.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "camera/device_table.h"
#include "camera/tavro_test_peer.h"
#include "device/tavro518qx_sdk.h"
#include "imaging/dib_image.h"
#include "message_helpers.h"
#include "platform/camsim/camsim_control.h"
#include "platform/clock/clock.h"
#include "platform/scoped_env.h"
#include "settings/device_settings.h"

namespace {

using tavro::test::MessageWindow;
using tavro::test::TakeMessages;

// Puts the simulator into a known configuration at its highest rate. The fixture calls it before
// it constructs the driver.
void UseSimulatedCamera() {
  tv::camsim::Config config;
  config.rate = tv::camsim::Rate::kMax;
  tv::camsim::Configure(config);
}

TEST(Construction, GivesTheDefaults) {
  // Read before the camera is constructed, as the lower bound for the rate time checked further
  // down.
  const uint32_t before = tv::TimeGetTime();
  CTavro camera;
  EXPECT_EQ(camera.Driver(), nullptr);
  EXPECT_EQ(camera::FramePipelineTestPeer::Image8(camera), nullptr);
  EXPECT_EQ(camera::CameraDeviceTestPeer::TableView(CTavroTestPeer::Device(camera)), nullptr);
  EXPECT_STREQ(camera::PreviewWindowTestPeer::ClassName(camera), "");
  EXPECT_EQ(CTavroTestPeer::Window(camera).Settings().nTotalH, 1600);
  EXPECT_EQ(CTavroTestPeer::Window(camera).Settings().nTotalV, 1200);
  EXPECT_EQ(camera.Width(), 1600);
  EXPECT_EQ(camera.Height(), 1200);
  EXPECT_EQ(CTavroTestPeer::Window(camera).Settings().nStartH, 0);
  EXPECT_EQ(CTavroTestPeer::Window(camera).Settings().nStartV, 0);
  EXPECT_EQ(CTavroTestPeer::Window(camera).Settings().nBufferCount, 4);
  EXPECT_EQ(camera::ExposureTimeTestPeer::ExposureLines(CTavroTestPeer::Exposure(camera)), 1);
  EXPECT_EQ(camera::ExposureTimeTestPeer::ClockPeriodMs(CTavroTestPeer::Exposure(camera)), 1.0);
  EXPECT_EQ(camera::PreviewWindowTestPeer::Placement(camera).nLeft, 0);
  EXPECT_EQ(camera::PreviewWindowTestPeer::Placement(camera).nTop, 0);
  EXPECT_EQ(camera::PreviewWindowTestPeer::Placement(camera).nWidth, 1600);
  EXPECT_EQ(camera::PreviewWindowTestPeer::Placement(camera).nHeight, 1200);
  EXPECT_EQ(camera::AcquisitionTestPeer::NewestFrameRecord(camera).nSize, 32);
  EXPECT_EQ(camera::AcquisitionTestPeer::NewestFrameRecord(camera).pBuffer, nullptr);
  // The video format starts as the first run stores it: 24-bit colour, 1 ms polls, clock 2.
  EXPECT_EQ(camera.GetWaitTime(), 1);
  EXPECT_EQ(camera::AcquisitionTestPeer::TriggerTimeout(camera), 3000);
  EXPECT_EQ(CTavroTestPeer::Format(camera).ColorModeIndex(), 2);
  EXPECT_EQ(CTavroTestPeer::Format(camera).SubSample(), 0);
  EXPECT_EQ(CTavroTestPeer::Format(camera).Clock(), 2);
  EXPECT_EQ(camera::AcquisitionTestPeer::Mode(camera).load(), 0);
  EXPECT_EQ(camera::FramePipelineTestPeer::Analog(camera).nGlobalGain, 0);
  EXPECT_EQ(camera::FramePipelineTestPeer::Filter(camera).nGamma, 0);
  // The difference is unsigned: a rate time earlier than the reading taken before construction
  // would wrap to a huge number and fail, as would one left at a far-off value.
  EXPECT_LE(camera::AcquisitionTestPeer::RateTime(camera) - before, 60000u);
  // Zero means that no error code is waiting.
  EXPECT_EQ(camera.TakeLastError(), 0);
}

// No driver is injected here, so the one found afterwards was made by Init itself.
TEST(Init, OpensTheTableCreatesTheBuffersAndStoresTheWindowFirst) {
  MessageWindow window;
  CTavro camera;
  const int result = camera.Init(window.get());
  EXPECT_NE(camera::CameraDeviceTestPeer::TableView(CTavroTestPeer::Device(camera)), nullptr);
  EXPECT_EQ(CTavroTestPeer::Errors(camera).AppWindow(), window.get());
  for (const CDibImage* image : std::initializer_list<const CDibImage*>{
           camera::FramePipelineTestPeer::Image8(camera).get(),
           camera::FramePipelineTestPeer::Image16(camera).get(),
           camera::FramePipelineTestPeer::Image24(camera).get(),
           camera::FramePipelineTestPeer::Image32(camera).get(),
           camera::FramePipelineTestPeer::Image48(camera).get(),
           camera::FramePipelineTestPeer::Image64(camera).get(),
           camera::FramePipelineTestPeer::ImageWork(camera).get(),
           camera::PreviewWindowTestPeer::DisplayImage(camera)}) {
    // Stops the test on a null image, because the next line dereferences it.
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->Bits(), nullptr);  // empty until acquisition sizes it
  }
  ASSERT_NE(camera.Driver(), nullptr);
  EXPECT_EQ(result, 1);
  EXPECT_TRUE(TakeMessages(window.get()).empty());
}

// The table is opened ahead of everything else: when that fails, Init returns 0 and leaves the
// driver and the images as construction left them.
TEST(Init, WithoutTheSharedTableRecordsFiveWithoutPosting) {
  // No shared memory object can have a name this long.
  tavro::test::ScopedEnv longName("TAVRO_SHM_NAME", std::string(300, 'x'));
  MessageWindow window;
  CTavro camera;
  EXPECT_EQ(camera.Init(window.get()), 0);
  EXPECT_EQ(camera.TakeLastError(), ErrResource);
  // The window was not stored, so the error is recorded but has nowhere to be posted. That is why
  // the queue is still empty below.
  EXPECT_EQ(CTavroTestPeer::Errors(camera).AppWindow(), nullptr);
  EXPECT_EQ(camera.Driver(), nullptr);
  EXPECT_EQ(camera::FramePipelineTestPeer::Image8(camera), nullptr);
  EXPECT_TRUE(TakeMessages(window.get()).empty());
}

// Gives each test a camera that already owns a driver on the simulator, with Init left to the test
// so that it can change settings first.
class InitWithDriver : public testing::Test {
 protected:
  void SetUp() override {
    UseSimulatedCamera();
    camera = std::make_unique<CTavro>();
    CTavroTestPeer::SetDriver(*camera, std::make_unique<CTavro518QXRQTSdk>());
  }
  // Declared before the camera and therefore destroyed after it, so the handle passed to Init
  // stays valid for the camera's whole life.
  MessageWindow window;
  std::unique_ptr<CTavro> camera;
};

TEST_F(InitWithDriver, SendsTheAnalogSettingsAndPlacesThePreview) {
  // Both starts keep their default of 0, so 800 x 600 lies inside the 1600 x 1200 sensor and is
  // accepted.
  CTavroTestPeer::SetWindowField(*camera, &settings::CAPTUREWINDOW::nWidth, 800);
  CTavroTestPeer::SetWindowField(*camera, &settings::CAPTUREWINDOW::nHeight, 600);
  // Init loads the analog settings stored for the driver's device before it sends them.
  ASSERT_EQ(settings::SaveAnalogSettings(0, ANALOGBLOCK{700, 0, 0, 0, 0, 500, 1, 1, 0}), 1);
  EXPECT_EQ(camera->Init(window.get()), 1);
  // Reading the values back from the driver shows that they were sent, not just loaded into the
  // camera's own block.
  EXPECT_EQ(camera->Driver()->GetGlobalGain(), 700);
  EXPECT_EQ(camera->Driver()->GetExposure(), 500);
  EXPECT_EQ(camera->Driver()->GetMirrorV(), 1);
  EXPECT_EQ(camera->Driver()->GetMirrorH(), 1);
  EXPECT_EQ(camera::PreviewWindowTestPeer::Placement(*camera).nWidth, 800);
  EXPECT_EQ(camera::PreviewWindowTestPeer::Placement(*camera).nHeight, 600);
  EXPECT_EQ(camera->TakeLastError(), 0);
  EXPECT_TRUE(TakeMessages(window.get()).empty());
}

// A bad window is not fatal: Init still returns 1, but it records and posts the error and restores
// the full sensor. Here 1 + 1600 = 1601 exceeds 1600.
TEST_F(InitWithDriver, AnInvalidCaptureWindowReportsSevenAndFallsBackToTheSensor) {
  CTavroTestPeer::SetWindowField(*camera, &settings::CAPTUREWINDOW::nStartH,
                                 1);  // start + width passes the sensor's edge
  CTavroTestPeer::SetWindowField(*camera, &settings::CAPTUREWINDOW::nTotalV, 5);
  EXPECT_EQ(camera->Init(window.get()), 1);
  EXPECT_EQ(camera->TakeLastError(), ErrCaptureWindow);
  EXPECT_EQ(CTavroTestPeer::Window(*camera).Settings().nStartH, 0);
  EXPECT_EQ(CTavroTestPeer::Window(*camera).Settings().nTotalH, 1600);
  EXPECT_EQ(CTavroTestPeer::Window(*camera).Settings().nTotalV, 1200);
  EXPECT_EQ(camera->Width(), 1600);
  EXPECT_EQ(camera->Height(), 1200);
  const auto messages = TakeMessages(window.get());
  // Two fields are wrong, yet one message is posted. The assertion also guards the index below.
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].lParam, ErrCaptureWindow);
}

TEST_F(InitWithDriver, DestructionReleasesTheDeviceSlot) {
  ASSERT_EQ(camera->Init(window.get()), 1);
  // Kept in a local because the driver is gone once the camera is reset.
  const int device = camera->Driver()->GetDeviceIndex();
  ASSERT_TRUE(CTavroTestPeer::Device(*camera).ClaimDeviceSlot(device));
  // A second view of the shared table, independent of the camera, so the slot can still be read
  // after the camera is destroyed.
  CSharedMemory observer;
  ASSERT_EQ(camera::CDeviceTable::Open(observer), 1);
  // Without this check, the final expectation would also pass if the slot had never been taken.
  ASSERT_TRUE(camera::CDeviceTable(observer).Held(device));

  camera.reset();
  EXPECT_FALSE(camera::CDeviceTable(observer).Held(device));
}

// One window per case, given as start and size for each axis. The totals stay at their defaults of
// 1600 and 1200.
struct CaptureWindowCase {
  const char* name;
  int32_t startH, width, startV, height, subSample;
  bool valid;
};

class CaptureWindowCheck : public testing::TestWithParam<CaptureWindowCase> {};

TEST_P(CaptureWindowCheck, Classifies) {
  const CaptureWindowCase& c = GetParam();
  CTavro camera;
  CTavroTestPeer::SetWindowField(camera, &settings::CAPTUREWINDOW::nStartH, c.startH);
  CTavroTestPeer::SetWindowField(camera, &settings::CAPTUREWINDOW::nWidth, c.width);
  CTavroTestPeer::SetWindowField(camera, &settings::CAPTUREWINDOW::nStartV, c.startV);
  CTavroTestPeer::SetWindowField(camera, &settings::CAPTUREWINDOW::nHeight, c.height);
  CTavroTestPeer::SetSubSample(camera, c.subSample);
  EXPECT_EQ(CTavroTestPeer::Window(camera).CheckCaptureWindow(), c.valid);
}

// Start and size must not be negative, and their sum may reach the total but not pass it: 1600 + 0
// is accepted, 1 + 1600 is not. The negative cases have sums within the limit (-2 + 100 = 98), so
// the sum alone would not reject them. Twice 0x7FFFFFFF wraps to -2 in 32 bits and would look
// small, so the sum needs a wider type or a subtraction. Sub-sampling is checked too: 0 and 4
// pass, 1 and 19 fail even with a full-sensor window.
INSTANTIATE_TEST_SUITE_P(
    Windows, CaptureWindowCheck,
    testing::Values(CaptureWindowCase{"FullSensor", 0, 1600, 0, 1200, 0, true},
                    CaptureWindowCase{"Centre", 800, 800, 600, 600, 0, true},
                    CaptureWindowCase{"Empty", 1600, 0, 1200, 0, 0, true},
                    CaptureWindowCase{"PastTheRightEdge", 1, 1600, 0, 1200, 0, false},
                    CaptureWindowCase{"PastTheBottomEdge", 0, 1600, 1, 1200, 0, false},
                    CaptureWindowCase{"NegativeStart", -2, 100, 0, 100, 0, false},
                    CaptureWindowCase{"NegativeHeight", 0, 100, 0, -1, 0, false},
                    CaptureWindowCase{"HugeValuesDoNotWrap", 0x7FFFFFFF, 0x7FFFFFFF, 0, 1, 0,
                                      false},
                    CaptureWindowCase{"SubSampleOne", 0, 1600, 0, 1200, 1, false},
                    CaptureWindowCase{"SubSampleNineteen", 0, 1600, 0, 1200, 19, false},
                    CaptureWindowCase{"SubSampleFour", 0, 1600, 0, 1200, 4, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
