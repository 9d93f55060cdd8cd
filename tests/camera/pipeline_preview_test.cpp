// The frame processing in a running preview whose colour mode changes: the buffers were sized for
// the old mode at the start, and every step keeps inside the buffers it touches.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "acquisition_camera.h"
#include "pipeline_camera.h"

namespace {

using tavro::test::AcquisitionCamera;
using tavro::test::HasDetail;
using tavro::test::PixelMemory;
using tavro::test::PlainConversion;

constexpr int kWidth = 64;
constexpr int kHeight = 48;

class PipelineDuringPreview : public testing::Test, public AcquisitionCamera {
 protected:
  PipelineDuringPreview() : AcquisitionCamera(kWidth, kHeight) {}
  void TearDown() override { camera.Close(); }

  void NextFrameReady() {
    TvMessage message{};
    ASSERT_TRUE(NextFrameMessage(&message)) << "no frame within the wait";
    ASSERT_EQ(message.lParam, 0) << "frame problem " << message.lParam;
  }

  // Room for a frame of 32 bits per pixel, the largest of these tests.
  std::vector<uint8_t> buffer = std::vector<uint8_t>(kWidth * 4 * kHeight);
};

// Mode 32 sizes the 24-bit image too, and the work image as a 32-bit one. Switched to 24, the
// 24-bit image takes the frames, and sharpness, whose copy would not fit the work image, is
// skipped.
TEST_F(PipelineDuringPreview, SwitchedTo24BitsTheFramesComeWithoutSharpness) {
  ASSERT_EQ(camera.SetColorMode(32), 1);
  camera::FramePipelineTestPeer::Filter(camera).nSharpness = 30;
  ASSERT_EQ(camera.CallBackPreview(frameWindow.get(), buffer.data(),
                                   static_cast<int32_t>(buffer.size()), 1),
            1);
  NextFrameReady();
  {
    // The camera's lock order: the operation lock before the frame lock, which the switch takes.
    tv::CsLock operation(CTavroTestPeer::OperationLock(camera));
    tv::CsLock lock(camera::FramePipelineTestPeer::FrameLock(camera));
    ASSERT_EQ(camera::FramePipelineTestPeer::ImageWork(camera)->BitCount(), 32);
    std::memset(camera::FramePipelineTestPeer::Image24(camera)->Bits(), 0,
                camera::FramePipelineTestPeer::Image24(camera)->PixelBytes());
    ASSERT_EQ(camera.SetColorMode(24), 1);
  }
  // A frame processed before the switch may still announce itself after the queue is emptied.
  tavro::test::TakeMessages(frameWindow.get());
  for (int frame = 0; frame < 3; ++frame) NextFrameReady();
  ASSERT_EQ(camera.StopPreview(), 1);

  ASSERT_TRUE(HasDetail(*camera::FramePipelineTestPeer::Image24(camera)))
      << "the 24-bit image took the frames";
  EXPECT_EQ(
      PixelMemory(*camera::FramePipelineTestPeer::Image24(camera)),
      PixelMemory(*PlainConversion(*camera::FramePipelineTestPeer::Image8(camera), 24,
                                   camera::FramePipelineTestPeer::Filter(camera).nBayerMode)));
  EXPECT_TRUE(Codes().empty());
}

}  // namespace
