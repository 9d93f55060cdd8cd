// Automatic exposure on the camera: the step measured on the raw frame reaches the sensor, the
// camera's analog settings and the open analog dialog.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "device/tavro518qx_sdk.h"
#include "pipeline_camera.h"
#include "platform/camsim/camsim_control.h"

namespace {

using tavro::test::FillRaw;
using tavro::test::PipelineCamera;
using tavro::test::RecordingAnalogDialog;

constexpr int kWidth = 40;
constexpr int kHeight = 30;

// The pipeline camera with a driver on the simulated camera of slot 0 and the analog dialog open.
class AutoExposureCamera : public testing::Test {
 protected:
  void SetUp() override {
    tv::camsim::Config config;
    config.rate = tv::camsim::Rate::kMax;
    tv::camsim::Configure(config);
    CTavroTestPeer::SetDriver(pipeline.camera, std::make_unique<CTavro518QXRQTSdk>());
    camera::FramePipelineTestPeer::AnalogDialogOf(pipeline.camera) = &dialog;
  }

  CTavro& Camera() { return pipeline.camera; }
  CTavro518QXRQTSdk& Driver() { return *pipeline.camera.Driver(); }

  // A raw frame of one level, 8-bit (colour mode 24) or 16-bit (48) samples.
  CDibImage& UniformFrame(int bitsPerPixel, int32_t level) {
    pipeline.SizeFor(bitsPerPixel, kWidth, kHeight);
    FillRaw(pipeline.Raw(), [level](int, int) { return level; });
    return pipeline.Raw();
  }

  PipelineCamera pipeline;
  RecordingAnalogDialog dialog;
};

struct ExposureCase {
  const char* name;
  int32_t autoIris;
  int bitsPerPixel;
  int32_t level;  // raw sample
  int32_t before;
  int32_t after;
};

class AutoExposureStep : public AutoExposureCamera,
                         public testing::WithParamInterface<ExposureCase> {};

TEST_P(AutoExposureStep, SetsSensorSettingsAndDialog) {
  const ExposureCase c = GetParam();
  const bool gainMode = c.autoIris == 2;
  ASSERT_EQ(gainMode ? Driver().SetGlobalGain(c.before) : Driver().SetExposure(c.before), 1);
  camera::FramePipelineTestPeer::Analog(Camera()).nAutoIris = c.autoIris;
  CDibImage& raw = UniformFrame(c.bitsPerPixel, c.level);
  const std::vector<uint8_t> pixels = tavro::test::PixelsOf(raw);

  EXPECT_EQ(Camera().AutoExposure(&raw), 1);

  const ANALOGBLOCK& analog = camera::FramePipelineTestPeer::Analog(Camera());
  if (gainMode) {
    EXPECT_EQ(Driver().GetGlobalGain(), c.after);
    EXPECT_EQ(analog.nGlobalGain, c.after);
    for (int32_t colour : {analog.nColorR, analog.nColorG1, analog.nColorG2, analog.nColorB}) {
      EXPECT_EQ(colour, c.after);
    }
    EXPECT_EQ(dialog.shown, (decltype(dialog.shown){{dialogs::kAnalogGlobalGainEdit, c.after}}));
  } else {
    EXPECT_EQ(Driver().GetExposure(), c.after);
    EXPECT_EQ(analog.nExposure, c.after);
    EXPECT_EQ(dialog.shown, (decltype(dialog.shown){{dialogs::kAnalogExposureEdit, c.after}}));
  }
  EXPECT_EQ(tavro::test::PixelsOf(raw), pixels) << "the frame itself is not changed";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AutoExposureStep,
    testing::Values(ExposureCase{"BrightGain", 2, 24, 230, 400, 99},
                    ExposureCase{"BrightExposure", 1, 24, 230, 1000, 1190},
                    ExposureCase{"DarkSmallGainRaisedFirst", 2, 24, 20, 2, 6},
                    ExposureCase{"DarkGainClamped", 2, 24, 20, 1000, 1023},
                    ExposureCase{"DarkLongestExposureStays", 1, 24, 20, 2, 2},
                    ExposureCase{"Bright16BitGain", 2, 48, 4 * 230, 400, 99},
                    ExposureCase{"Dark16BitExposure", 1, 48, 4 * 20, 1000, 874}),
    [](const testing::TestParamInfo<ExposureCase>& info) { return info.param.name; });

TEST_F(AutoExposureCamera, AMidGreyFrameChangesNothing) {
  ASSERT_EQ(Driver().SetGlobalGain(300), 1);
  camera::FramePipelineTestPeer::Analog(Camera()).nGlobalGain = 300;
  camera::FramePipelineTestPeer::Analog(Camera()).nAutoIris = 2;
  EXPECT_EQ(Camera().AutoExposure(&UniformFrame(24, 128)), 1);
  EXPECT_EQ(Driver().GetGlobalGain(), 300);
  EXPECT_EQ(camera::FramePipelineTestPeer::Analog(Camera()).nGlobalGain, 300);
  EXPECT_TRUE(dialog.shown.empty());
}

TEST_F(AutoExposureCamera, OffOrWithoutFrameItReturnsZero) {
  ASSERT_EQ(Driver().SetGlobalGain(400), 1);
  CDibImage& raw = UniformFrame(24, 230);
  for (int32_t mode : {0, 3}) {
    camera::FramePipelineTestPeer::Analog(Camera()).nAutoIris = mode;
    EXPECT_EQ(Camera().AutoExposure(&raw), 0) << mode;
  }
  camera::FramePipelineTestPeer::Analog(Camera()).nAutoIris = 2;
  EXPECT_EQ(Camera().AutoExposure(nullptr), 0);
  CDibImage empty;
  EXPECT_EQ(Camera().AutoExposure(&empty), 0);
  EXPECT_EQ(Driver().GetGlobalGain(), 400);
  EXPECT_TRUE(dialog.shown.empty());
}

// A sensor that refuses the write keeps its value, which the next frame starts from again; the
// camera's stored copy holds the value that was sent.
TEST_F(AutoExposureCamera, ARefusedWriteLeavesTheDriverValue) {
  ASSERT_EQ(Driver().SetGlobalGain(400), 1);
  camera::FramePipelineTestPeer::Analog(Camera()).nAutoIris = 2;
  CDibImage& raw = UniformFrame(24, 230);
  tv::camsim::CameraAt(0).InjectFault(tv::camsim::Fault::kRefuseCommand, tv::camsim::kAlways);

  EXPECT_EQ(Camera().AutoExposure(&raw), 1);
  EXPECT_EQ(Camera().AutoExposure(&raw), 1);

  EXPECT_EQ(Driver().GetGlobalGain(), 400);
  EXPECT_EQ(camera::FramePipelineTestPeer::Analog(Camera()).nGlobalGain, 99);
  EXPECT_EQ(dialog.shown.size(), 2u);
}

// In the pipeline it looks at the mirrored raw frame before any grey or colour step.
TEST_F(AutoExposureCamera, RunsInTheFrameProcessingOnTheRawFrame) {
  ASSERT_EQ(Driver().SetExposure(1000), 1);
  camera::FramePipelineTestPeer::Analog(Camera()).nAutoIris = 1;
  UniformFrame(8, 230);
  camera::FramePipelineTestPeer::Filter(Camera()).nGrayMode = 1;
  camera::FramePipelineTestPeer::Filter(Camera()).nGrayOffsetR = -200;

  Camera().ProcessFrame();

  EXPECT_EQ(Driver().GetExposure(), 1190);
}

}  // namespace
