// Automatic exposure on the camera: the step measured on the raw frame reaches the sensor, the
// camera's analog settings and the open analog dialog.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "device/tavro518qx_sdk.h"
#include "dialogs/analog_dialog_session.h"
#include "pipeline_camera.h"
#include "platform/camsim/camsim_control.h"

namespace {

using tavro::test::AnalogDialogSession;
using tavro::test::FillRaw;
using tavro::test::PipelineCamera;

constexpr int kWidth = 40;
constexpr int kHeight = 30;

// The pipeline camera with a driver on the simulated camera of slot 0. Tests that look at the
// analog dialog open it once the driver and the analog block are set up; from then on the frame is
// processed under the frame lock, as the worker does, since the dialog reads the block.
class AutoExposureCamera : public testing::Test {
 protected:
  void SetUp() override {
    tv::camsim::Config config;
    config.rate = tv::camsim::Rate::kMax;
    tv::camsim::Configure(config);
    CTavroTestPeer::SetDriver(pipeline.camera, std::make_unique<CTavro518QXRQTSdk>());
  }

  CTavro& Camera() { return pipeline.camera; }
  CTavro518QXRQTSdk& Driver() { return *pipeline.camera.Driver(); }

  // A raw frame of one level, 8-bit (colour mode 24) or 16-bit (48) samples.
  CDibImage& UniformFrame(int bitsPerPixel, int32_t level) {
    pipeline.SizeFor(bitsPerPixel, kWidth, kHeight);
    FillRaw(pipeline.Raw(), [level](int, int) { return level; });
    return pipeline.Raw();
  }

  int LockedAutoExposure(const CDibImage* raw) {
    const tv::CsLock frame(camera::FramePipelineTestPeer::FrameLock(Camera()));
    return Camera().AutoExposure(raw);
  }
  ANALOGBLOCK LockedAnalog() {
    const tv::CsLock frame(camera::FramePipelineTestPeer::FrameLock(Camera()));
    return camera::FramePipelineTestPeer::Analog(Camera());
  }

  // The camera's analog dialog, open until the session ends.
  AnalogDialogSession OpenDialog() {
    return AnalogDialogSession(kOwner, [this] { return Camera().SetAnalogDlg(nullptr, kOwner); });
  }
  static constexpr uint32_t kOwner = 7;

  PipelineCamera pipeline;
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
  AnalogDialogSession dialog = OpenDialog();
  const int32_t edit = gainMode ? dialogs::kAnalogGlobalGainEdit : dialogs::kAnalogExposureEdit;
  ASSERT_EQ(dialog.SettledText(edit), std::to_string(c.before));

  EXPECT_EQ(LockedAutoExposure(&raw), 1);

  EXPECT_EQ(dialog.SettledText(edit), std::to_string(c.after));
  const ANALOGBLOCK analog = LockedAnalog();
  if (gainMode) {
    EXPECT_EQ(Driver().GetGlobalGain(), c.after);
    EXPECT_EQ(analog.nGlobalGain, c.after);
    for (int32_t colour : {analog.nColorR, analog.nColorG1, analog.nColorG2, analog.nColorB}) {
      EXPECT_EQ(colour, c.after);
    }
  } else {
    EXPECT_EQ(Driver().GetExposure(), c.after);
    EXPECT_EQ(analog.nExposure, c.after);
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
  CDibImage& raw = UniformFrame(24, 128);
  AnalogDialogSession dialog = OpenDialog();
  EXPECT_EQ(LockedAutoExposure(&raw), 1);
  EXPECT_EQ(Driver().GetGlobalGain(), 300);
  EXPECT_EQ(LockedAnalog().nGlobalGain, 300);
  EXPECT_EQ(dialog.SettledText(dialogs::kAnalogGlobalGainEdit), "300");
}

TEST_F(AutoExposureCamera, OffOrWithoutFrameItReturnsZero) {
  ASSERT_EQ(Driver().SetGlobalGain(400), 1);
  CDibImage& raw = UniformFrame(24, 230);
  AnalogDialogSession dialog = OpenDialog();
  for (int32_t mode : {0, 3}) {
    {
      const tv::CsLock frame(camera::FramePipelineTestPeer::FrameLock(Camera()));
      camera::FramePipelineTestPeer::Analog(Camera()).nAutoIris = mode;
    }
    EXPECT_EQ(LockedAutoExposure(&raw), 0) << mode;
  }
  {
    const tv::CsLock frame(camera::FramePipelineTestPeer::FrameLock(Camera()));
    camera::FramePipelineTestPeer::Analog(Camera()).nAutoIris = 2;
  }
  EXPECT_EQ(LockedAutoExposure(nullptr), 0);
  CDibImage empty;
  EXPECT_EQ(LockedAutoExposure(&empty), 0);
  EXPECT_EQ(Driver().GetGlobalGain(), 400);
  EXPECT_EQ(dialog.SettledText(dialogs::kAnalogGlobalGainEdit), "400");
}

// A sensor that refuses the write keeps its value, which the next frame starts from again; the
// camera's stored copy holds the value that was sent.
TEST_F(AutoExposureCamera, ARefusedWriteLeavesTheDriverValue) {
  ASSERT_EQ(Driver().SetGlobalGain(400), 1);
  camera::FramePipelineTestPeer::Analog(Camera()).nAutoIris = 2;
  CDibImage& raw = UniformFrame(24, 230);
  AnalogDialogSession dialog = OpenDialog();
  tv::camsim::CameraAt(0).InjectFault(tv::camsim::Fault::kRefuseCommand, tv::camsim::kAlways);

  // Each step shows its value in the dialog, also the second one, after the user typed another.
  EXPECT_EQ(LockedAutoExposure(&raw), 1);
  EXPECT_EQ(dialog.SettledText(dialogs::kAnalogGlobalGainEdit), "99");
  ASSERT_TRUE(dialog.Automation().Type(dialog.Page(), dialogs::kAnalogGlobalGainEdit, "500"));
  EXPECT_EQ(LockedAutoExposure(&raw), 1);
  EXPECT_EQ(dialog.SettledText(dialogs::kAnalogGlobalGainEdit), "99");

  EXPECT_EQ(Driver().GetGlobalGain(), 400);
  EXPECT_EQ(LockedAnalog().nGlobalGain, 99);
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
