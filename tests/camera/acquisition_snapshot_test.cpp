// Snapshots, the copy of the current image and the preparation that every acquisition runs first.
#include <gtest/gtest.h>

#include <vector>

#include "acquisition_camera.h"
#include "camera/color_mode.h"
#include "platform/clock/clock.h"

namespace {

using tavro::test::AcquisitionCamera;
using tavro::test::ChartCamera;
using tavro::test::HasDetail;
using tavro::test::PixelMemory;
using tavro::test::TakeMessages;
using tv::camsim::CameraAt;

// 64 columns from column 168 put the bar border, at column 200, in the middle of the window:
// columns 0 to 31 are white and 32 to 63 yellow.
constexpr int kWidth = 64;
constexpr int kHeight = 48;

// Each test gets a fresh camera, initialised and idle, because the camera is a base of the fixture
// and is built and closed with it.
class Snapshot : public testing::Test, public AcquisitionCamera {
 protected:
  Snapshot() : AcquisitionCamera(kWidth, kHeight) {}

  // Height x stride of the output image of the current colour mode once prepared.
  std::vector<uint8_t> FrameBuffer() const {
    // The colour mode index is used as a subscript without a check, so it must lie inside the
    // table when this is called.
    const int bytesPerPixel =
        camera::kColorModes[CTavroTestPeer::Format(camera).ColorModeIndex()].nBitsPerPixel / 8;
    // Rows are rounded up to a multiple of 4 bytes. At 24 bits, 64 pixels take 192 bytes and need
    // no padding, so the buffer is 48 x 192 = 9216 bytes. The zero fill lets tests tell whether
    // anything was copied.
    return std::vector<uint8_t>(static_cast<std::size_t>(kHeight) *
                                ((kWidth * bytesPerPixel + 3) & ~3));
  }
  int32_t Size(const std::vector<uint8_t>& buffer) const {
    return static_cast<int32_t>(buffer.size());
  }
};

TEST_F(Snapshot, InIdleModeDeliversTheProcessedFrameAndClosesTheDevice) {
  std::vector<uint8_t> buffer = FrameBuffer();
  ASSERT_EQ(camera.SnapShot(buffer.data(), Size(buffer), 1), 1);
  // Codes hands over what was reported since the last call and starts afresh, so each check covers
  // only the steps after the previous one.
  EXPECT_TRUE(Codes().empty());
  EXPECT_EQ(camera::AcquisitionTestPeer::Mode(camera).load(), CTavro::kModeIdle);
  EXPECT_EQ(camera::AcquisitionTestPeer::FrameReady(camera), 1);
  // Checked before the comparison, since a blank frame would equal a blank buffer and prove
  // nothing.
  ASSERT_TRUE(HasDetail(*camera::FramePipelineTestPeer::Image24(camera)));
  EXPECT_EQ(buffer, PixelMemory(*camera::FramePipelineTestPeer::Image24(camera)));
  EXPECT_EQ(CameraAt(0).OpenHandles(), 0);
}

TEST_F(Snapshot, InIdleModePreparesForEveryShot) {
  ASSERT_EQ(camera.SnapShot(nullptr, 0, 0), 1);
  // Width and total width change together to keep the window consistent. The second shot has to
  // pick up the 96 columns without any other call in between, which it can only do by preparing
  // again.
  CTavroTestPeer::SetWindowField(camera, &settings::CAPTUREWINDOW::nWidth, kWidth + 32);
  CTavroTestPeer::SetWindowField(camera, &settings::CAPTUREWINDOW::nTotalH, kWidth + 32);
  ASSERT_EQ(camera.SnapShot(nullptr, 0, 0), 1);
  EXPECT_EQ(camera::FramePipelineTestPeer::Image24(camera)->Width(), kWidth + 32);
  EXPECT_TRUE(Codes().empty());
}

TEST_F(Snapshot, InCaptureModeKeepsTheDeviceOpenAndThePreparation) {
  ASSERT_EQ(camera.Capture(), 1);
  EXPECT_EQ(camera::AcquisitionTestPeer::Mode(camera).load(), CTavro::kModeCapture);
  std::vector<uint8_t> buffer = FrameBuffer();
  // A capture window changed now is only applied by the next preparation.
  CTavroTestPeer::SetWindowField(camera, &settings::CAPTUREWINDOW::nWidth, kWidth + 32);
  CTavroTestPeer::SetWindowField(camera, &settings::CAPTUREWINDOW::nTotalH, kWidth + 32);
  // Several shots in a row show that none of them closes the device or leaves capture mode: the
  // handle count stays at 1 after each.
  for (int shot = 0; shot < 3; ++shot) {
    ASSERT_EQ(camera.SnapShot(buffer.data(), Size(buffer), 1), 1);
    EXPECT_EQ(CameraAt(0).OpenHandles(), 1);
  }
  // Still 64 and not 96: the shots reused the preparation made by Capture. The buffer sized before
  // the change therefore still fits.
  EXPECT_EQ(camera::FramePipelineTestPeer::Image24(camera)->Width(), kWidth);
  ASSERT_TRUE(HasDetail(*camera::FramePipelineTestPeer::Image24(camera)));
  EXPECT_EQ(buffer, PixelMemory(*camera::FramePipelineTestPeer::Image24(camera)));
  EXPECT_EQ(camera::AcquisitionTestPeer::Mode(camera).load(), CTavro::kModeCapture);
  EXPECT_TRUE(Codes().empty());

  // In capture mode the device stays open until it is closed explicitly, unlike the idle shot,
  // which closes it by itself.
  ASSERT_EQ(camera.Close(), 1);
  EXPECT_EQ(CameraAt(0).OpenHandles(), 0);
}

TEST_F(Snapshot, WithoutBufferStillProcessesTheFrame) {
  std::vector<uint8_t> buffer = FrameBuffer();
  // A null buffer with a valid size, and below a valid buffer with size 0, both mean that no copy
  // is wanted. Neither is an error.
  ASSERT_EQ(camera.SnapShot(nullptr, Size(buffer), 1), 1);
  EXPECT_EQ(camera::AcquisitionTestPeer::FrameReady(camera), 1);
  EXPECT_TRUE(HasDetail(*camera::FramePipelineTestPeer::Image24(camera)));
  // Cleared by hand so that the second shot has to set the flag itself; otherwise the value left
  // by the first would pass the check.
  camera::AcquisitionTestPeer::FrameReady(camera) = 0;
  ASSERT_EQ(camera.SnapShot(buffer.data(), 0, 1), 1);
  EXPECT_EQ(camera::AcquisitionTestPeer::FrameReady(camera), 1);
  EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](uint8_t b) { return b == 0; }));
  EXPECT_TRUE(Codes().empty());
}

TEST_F(Snapshot, BufferOneByteShortIsReportedTwiceAndToTheFrameWindow) {
  camera::AcquisitionTestPeer::FrameWindow(camera) = frameWindow.get();
  std::vector<uint8_t> buffer = FrameBuffer();
  // 9215 bytes offered where 9216 are needed: the copy is refused as a whole, not cut short, and
  // the shot returns 0.
  EXPECT_EQ(camera.SnapShot(buffer.data(), Size(buffer) - 1, 1), 0);
  EXPECT_EQ(Codes(), (std::vector<int32_t>{ErrResource, ErrResource}));
  const std::vector<TvMessage> frames = TakeMessages(frameWindow.get());
  // Two codes but a single message. A failed frame carries no record, so wParam is 0 and lParam
  // holds the error code.
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].message, static_cast<uint32_t>(TAVRO_MSG_FRAME));
  EXPECT_EQ(frames[0].wParam, 0u);
  EXPECT_EQ(frames[0].lParam, ErrResource);
  EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](uint8_t b) { return b == 0; }));
  // A failure in idle mode must release the device just as a successful shot does.
  EXPECT_EQ(CameraAt(0).OpenHandles(), 0);
}

TEST_F(Snapshot, ARefusedShotIsCodeEight) {
  // The fault makes the frame read fail after the preparation has succeeded, so only the
  // acquisition code is reported, without the ErrNotAvailable that a failed preparation adds.
  CameraAt(0).InjectFault(tv::camsim::Fault::kFailFrameRead);
  EXPECT_EQ(camera.SnapShot(nullptr, 0, 0), 0);
  EXPECT_EQ(Codes(), std::vector<int32_t>{ErrAcquisition});
  EXPECT_EQ(camera::AcquisitionTestPeer::FrameReady(camera), 0);
  EXPECT_EQ(CameraAt(0).OpenHandles(), 0);
}

// The sample width of the transfer follows the colour mode of the last preparation; a frame of
// 16-bit samples does not fit the 8-bit raw image of a mode chosen since.
TEST_F(Snapshot, AFrameThatDoesNotFitTheRawImageIsDroppedWithCodeEight) {
  camera::AcquisitionTestPeer::FrameWindow(camera) = frameWindow.get();
  ASSERT_EQ(camera.SetColorMode(16), 1);
  ASSERT_EQ(camera.Capture(), 1);
  // Capture has already prepared the transfer for 16-bit samples. In capture mode a shot does not
  // prepare again, so this change leaves the transfer and the raw image in disagreement.
  ASSERT_EQ(camera.SetColorMode(8), 1);
  // Kept to show that the oversized frame is dropped before a single byte of it reaches the raw
  // image.
  const std::vector<uint8_t> before = PixelMemory(*camera::FramePipelineTestPeer::Image8(camera));
  EXPECT_EQ(camera.SnapShot(nullptr, 0, 0), 0);
  EXPECT_EQ(Codes(), std::vector<int32_t>{ErrAcquisition});
  const std::vector<TvMessage> frames = TakeMessages(frameWindow.get());
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].lParam, ErrAcquisition);
  EXPECT_EQ(PixelMemory(*camera::FramePipelineTestPeer::Image8(camera)), before);
  EXPECT_EQ(camera::AcquisitionTestPeer::FrameReady(camera), 0);
}

TEST_F(Snapshot, GetImageCopiesTheCurrentImage) {
  ASSERT_EQ(camera.SnapShot(nullptr, 0, 0), 1);
  ASSERT_TRUE(HasDetail(*camera::FramePipelineTestPeer::Image24(camera)));
  std::vector<uint8_t> buffer = FrameBuffer();
  ASSERT_EQ(camera.GetImage(buffer.data(), Size(buffer), 1), 1);
  EXPECT_EQ(buffer, PixelMemory(*camera::FramePipelineTestPeer::Image24(camera)));
  EXPECT_TRUE(Codes().empty());
}

TEST_F(Snapshot, GetImageRefusals) {
  // 65536 bytes are far more than the 9216 a frame needs, so the refusals below that pass the full
  // size cannot be due to lack of room.
  std::vector<uint8_t> buffer(1 << 16);
  // Nothing prepared yet: the image has no pixels.
  EXPECT_EQ(camera.GetImage(buffer.data(), Size(buffer), 1), 0);
  EXPECT_EQ(Codes(), std::vector<int32_t>{ErrResource});

  ASSERT_EQ(camera.SnapShot(nullptr, 0, 0), 1);
  EXPECT_EQ(camera.GetImage(nullptr, Size(buffer), 1), 0);
  EXPECT_EQ(Codes(), std::vector<int32_t>{ErrResource});

  // From here on there is a frame window to tell, so the short buffer must also produce exactly
  // one message.
  camera::AcquisitionTestPeer::FrameWindow(camera) = frameWindow.get();
  const int32_t required = kHeight * camera::FramePipelineTestPeer::Image24(camera)->Stride();
  EXPECT_EQ(camera.GetImage(buffer.data(), required - 1, 1), 0);
  EXPECT_EQ(Codes(), (std::vector<int32_t>{ErrResource, ErrResource}));
  EXPECT_EQ(TakeMessages(frameWindow.get()).size(), 1u);

  // An index outside the colour mode table names no current image, so the refusal has a different
  // code from that of a missing or short buffer.
  CTavroTestPeer::SetColorModeIndex(camera, 7);
  EXPECT_EQ(camera.GetImage(buffer.data(), Size(buffer), 1), 0);
  EXPECT_EQ(Codes(), std::vector<int32_t>{ErrNotAvailable});
}

// Rows of a width whose samples do not fill the 4-byte stride arrive packed and are spread.
TEST(SnapshotRowExpansion, PackedRowsAreSpreadToTheStride) {
  // At 8 bits, 66 samples round up to a stride of (66 + 3) & ~3 = 68, which leaves two padding
  // bytes at the end of each row.
  constexpr int kOddWidth = 66;
  AcquisitionCamera grey(kOddWidth, kHeight);
  CTavroTestPeer::SetColorModeIndex(grey.camera, 0);
  ASSERT_EQ(grey.camera.SnapShot(nullptr, 0, 0), 1);
  const CDibImage& image = *camera::FramePipelineTestPeer::Image8(grey.camera);
  ASSERT_EQ(image.Stride(), 68);
  ASSERT_TRUE(HasDetail(image));
  // Down the still chart's bars the mosaic repeats every two rows; rows left packed would be
  // shifted by two more bytes each.
  for (int row = 2; row < kHeight; ++row) {
    // Picks row 0 or 1, whichever has the same parity, as the reference: row 7 is compared with
    // row 1. Only the 66 samples are compared, not the padding.
    const uint8_t* pair = image.Bits() + (row & 1) * image.Stride();
    EXPECT_TRUE(std::equal(pair, pair + kOddWidth, image.Bits() + row * image.Stride()))
        << "row " << row;
  }
}

// Mirroring works on the raw frame before anything else sees it.
TEST_F(Snapshot, MirroringTurnsTheRawFrame) {
  // Index 0 gives an 8-bit image, so the raw samples can be compared directly with no colour
  // conversion in between.
  CTavroTestPeer::SetColorModeIndex(camera, 0);
  ASSERT_EQ(camera.SnapShot(nullptr, 0, 0), 1);
  ASSERT_TRUE(HasDetail(*camera::FramePipelineTestPeer::Image8(camera)));
  // A copy, because the later shots write into the same image. It can serve as the reference for
  // them since the still chart does not change between shots.
  const std::vector<uint8_t> plain = PixelMemory(*camera::FramePipelineTestPeer::Image8(camera));
  const int stride = camera::FramePipelineTestPeer::Image8(camera)->Stride();
  struct {
    int32_t horizontal, vertical;
  } const cases[] = {{1, 0}, {0, 1}, {1, 1}};
  // Both flags are set in each case, so nothing carries over from the one before.
  for (const auto& mirror : cases) {
    camera::FramePipelineTestPeer::Analog(camera).nMirrorH = mirror.horizontal;
    camera::FramePipelineTestPeer::Analog(camera).nMirrorV = mirror.vertical;
    ASSERT_EQ(camera.SnapShot(nullptr, 0, 0), 1);
    const CDibImage& raw = *camera::FramePipelineTestPeer::Image8(camera);
    for (int y = 0; y < kHeight; ++y) {
      // Maps each mirrored position back to its source: with both flags set, the sample at column
      // 0 of row 0 comes from column 63 of row 47.
      const int fromRow = mirror.vertical ? kHeight - 1 - y : y;
      for (int x = 0; x < kWidth; ++x) {
        const int fromColumn = mirror.horizontal ? kWidth - 1 - x : x;
        ASSERT_EQ(raw.Bits()[y * stride + x], plain[fromRow * stride + fromColumn])
            << mirror.horizontal << mirror.vertical << " at " << x << ", " << y;
      }
    }
  }
}

// The Bayer mode is remapped for the mirrored frame, so colours stay right: the white bar on the
// left and the yellow one on the right change places and keep their colours.
TEST_F(Snapshot, MirroredColourFramesKeepTheirColours) {
  camera::FramePipelineTestPeer::Analog(camera).nMirrorH =
      camera::FramePipelineTestPeer::Analog(camera).nMirrorV = 1;
  ASSERT_EQ(camera.SnapShot(nullptr, 0, 0), 1);
  const CDibImage& image = *camera::FramePipelineTestPeer::Image24(camera);
  ASSERT_TRUE(HasDetail(image));
  auto pixel = [&image](int x, int y) { return image.Bits() + y * image.Stride() + 3 * x; };
  // Four rows at the top and bottom are left out, and columns 10 and 53 lie well inside their
  // bars, so neither the image edge nor the bar border affects the colours.
  for (int y = 4; y < kHeight - 4; ++y) {
    const uint8_t* yellow = pixel(10, y);  // blue, green, red
    const uint8_t* white = pixel(kWidth - 11, y);
    // Yellow is told from white by its blue byte alone: near zero here, above 128 in the white
    // bar, while green and red are high in both.
    EXPECT_LT(yellow[0], 16) << y;
    EXPECT_GT(yellow[1], 128) << y;
    EXPECT_GT(yellow[2], 128) << y;
    EXPECT_GT(white[0], 128) << y;
    EXPECT_GT(white[1], 128) << y;
    EXPECT_GT(white[2], 128) << y;
  }
}

TEST_F(Snapshot, CloseClearsTheFrameReadyFlag) {
  ASSERT_EQ(camera.SnapShot(nullptr, 0, 0), 1);
  ASSERT_EQ(camera::AcquisitionTestPeer::FrameReady(camera), 1);
  EXPECT_EQ(camera.Close(), 1);
  EXPECT_EQ(camera::AcquisitionTestPeer::FrameReady(camera), 0);
}

// A stored colour mode outside the table sizes no image, so the work image cannot take its
// format: the preparation fails with 5 and the start with 1, until a valid mode is set.
TEST_F(Snapshot, AnUnknownColourModeFailsThePreparationUntilAValidOneIsSet) {
  CTavroTestPeer::SetColorModeIndex(camera, 7);
  EXPECT_EQ(camera.SnapShot(nullptr, 0, 0), 0);
  EXPECT_EQ(Codes(), (std::vector<int32_t>{ErrResource, ErrNotAvailable}));
  // Starting the preview runs the same preparation, so it fails with the same two codes in the
  // same order and leaves the camera idle with no worker to stop.
  EXPECT_EQ(camera.StartPreview(), 0);
  EXPECT_EQ(Codes(), (std::vector<int32_t>{ErrResource, ErrNotAvailable}));
  EXPECT_EQ(camera::AcquisitionTestPeer::Mode(camera).load(), CTavro::kModeIdle);

  // No Init or Close is needed to recover: the next shot prepares from the new mode and succeeds.
  ASSERT_EQ(camera.SetColorMode(24), 1);
  EXPECT_EQ(camera.SnapShot(nullptr, 0, 0), 1);
  EXPECT_TRUE(HasDetail(*camera::FramePipelineTestPeer::Image24(camera)));
  EXPECT_TRUE(Codes().empty());
}

// Windows that pass the capture-window check but not the driver would leave the frame buffers on
// the old geometry beside images of the new one.
TEST_F(Snapshot, AGeometryTheDriverRefusesFailsThePreparationWithSeven) {
  // The call is refused, yet the window it set stays stored, so the shot below runs into the same
  // refusal. That shot adds ErrNotAvailable for the failed preparation.
  EXPECT_EQ(camera.SetCaptureWindowEx(1600, 0, 2, 1200, 0, 2), 0);
  EXPECT_EQ(Codes(), std::vector<int32_t>{ErrCaptureWindow});
  std::vector<uint8_t> buffer(1 << 16);
  EXPECT_EQ(camera.SnapShot(buffer.data(), Size(buffer), 1), 0);
  EXPECT_EQ(Codes(), (std::vector<int32_t>{ErrCaptureWindow, ErrNotAvailable}));
  EXPECT_EQ(camera::AcquisitionTestPeer::FrameReady(camera), 0);

  // Back to a window that is known to work, so that the subsampling value set below is the only
  // thing left for the driver to refuse.
  CTavroTestPeer::SetWindowField(camera, &settings::CAPTUREWINDOW::nWidth, kWidth);

  CTavroTestPeer::SetWindowField(camera, &settings::CAPTUREWINDOW::nTotalH, kWidth);
  CTavroTestPeer::SetWindowField(camera, &settings::CAPTUREWINDOW::nHeight, kHeight);
  CTavroTestPeer::SetWindowField(camera, &settings::CAPTUREWINDOW::nTotalV, kHeight);
  CTavroTestPeer::SetSubSample(camera, 4);
  EXPECT_EQ(camera.Capture(), 0);
  EXPECT_EQ(Codes(), (std::vector<int32_t>{ErrCaptureWindow, ErrNotAvailable}));
  // The mode must not move to capture when its preparation fails, or later shots would rely on a
  // preparation that never took place.
  EXPECT_EQ(camera::AcquisitionTestPeer::Mode(camera).load(), CTavro::kModeIdle);
}

TEST_F(Snapshot, AnInvalidCaptureWindowFailsThePreparationWithSeven) {
  CTavroTestPeer::SetWindowField(camera, &settings::CAPTUREWINDOW::nStartH, 1600);
  EXPECT_EQ(camera.SnapShot(nullptr, 0, 0), 0);
  EXPECT_EQ(Codes(), (std::vector<int32_t>{ErrCaptureWindow, ErrNotAvailable}));
}

TEST_F(Snapshot, AnAbsentDeviceFailsThePreparationWithTwo) {
  tv::camsim::Config none = ChartCamera();
  none.slots = {};
  // The configuration alone is not enough: the driver probed the slots during Init and has to
  // enumerate again to find them empty.
  tv::camsim::Configure(none);
  camera.Driver()->EnumerateDevices();
  EXPECT_EQ(camera.SnapShot(nullptr, 0, 0), 0);
  EXPECT_EQ(Codes(), (std::vector<int32_t>{ErrDeviceUnavailable, ErrNotAvailable}));
}

TEST(FrameRate, MeasuredOverMoreThanASecond) {
  CTavro camera;
  // Five seconds in the past forces a measurement on the next frame. The 77 is a marker that must
  // be replaced.
  camera::AcquisitionTestPeer::RateTime(camera) = tv::TimeGetTime() - 5000;
  camera::AcquisitionTestPeer::FrameRate(camera) = 77;
  // One frame over the whole gap since the last measurement.
  camera.CountFrameForRate();
  // One frame in five seconds is 0.2 per second, yet the reported rate must not drop to 0.
  EXPECT_GE(camera::AcquisitionTestPeer::FrameRate(camera), 1);
  EXPECT_LE(camera::AcquisitionTestPeer::FrameRate(camera), 2);
  EXPECT_EQ(camera::AcquisitionTestPeer::FrameCount(camera), 0);
  EXPECT_LE(tv::TimeGetTime() - camera::AcquisitionTestPeer::RateTime(camera), 1000u);

  // Now less than a second has passed, so frames are only counted: the count goes from 0 to 2 and
  // the marker 77 stays.
  camera::AcquisitionTestPeer::RateTime(camera) = tv::TimeGetTime();
  camera::AcquisitionTestPeer::FrameRate(camera) = 77;
  camera.CountFrameForRate();
  camera.CountFrameForRate();
  EXPECT_EQ(camera::AcquisitionTestPeer::FrameCount(camera), 2);
  EXPECT_EQ(camera::AcquisitionTestPeer::FrameRate(camera), 77);
}

}  // namespace
