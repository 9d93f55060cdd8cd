/*
 * Checks how a finished frame is copied to the caller: TakeFrame reads the ring buffer that nRead
 * names, CopyShot reads the staging buffer. The tests allocate buffers, fill them with known
 * patterns, set nRead by hand in place of a running transfer and compare the copied bytes. A
 * successful TakeFrame moves nRead to the next buffer, and a refused one leaves it where it was.
 * The refusals cover a missing or short destination, buffers smaller than the window and an index
 * outside the ring.
 */
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "driver_probe.h"

namespace devtest {
namespace {

// No camera is needed: the tests fill the ring and staging buffers themselves.
class FrameCopy : public ::testing::Test {
 protected:
  // The patterns go in after the allocation because it supplies new buffers. A failed assertion
  // here leaves this helper but not the calling test.
  void Allocate(int rawWidth, int cropX, int width, int rawLines, int cropY, int height,
                int sixteenBit) {
    ASSERT_EQ(driver.AllocateFrameBuffers(rawWidth, cropX, width, rawLines, cropY, height, 4),
              device::kOk);
    // Set directly because SetSampleWidth also sends a packet, and no device is selected here.
    driver.m_bSixteenBit = sixteenBit;
    for (int i = 0; i < 4; ++i) Fill(driver.m_pRing[i].pData, i);
    Fill(driver.m_pStaging, 7);
  }
  // A pattern that differs from byte to byte and from buffer to buffer, filler included.
  void Fill(uint8_t* block, int seed) {
    for (int i = 0; i < driver.m_nBufferBytes; ++i) {
      // i * 7 alone would repeat after 256 bytes; i / 251 shifts it, so byte 0 of buffer 0 is 0
      // and byte 256 is 1. The seed sets buffers apart: byte 0 of buffer 2 is 62.
      block[i] = static_cast<uint8_t>(i * 7 + i / 251 + seed * 31);
    }
  }
  LibProbe driver;
};

class WholeFrame : public FrameCopy, public ::testing::WithParamInterface<int> {};

// Buffers hold two bytes per sample, 3,840,000 here, so with 8-bit samples the second half is
// filler that must stay out of the image.
TEST_P(WholeFrame, CopiesExactlyTheFrameAndNotTheFiller) {
  const int sixteenBit = GetParam();
  Allocate(1600, 0, 1600, 1200, 0, 1200, sixteenBit);
  const std::size_t bytes = sixteenBit ? 3840000 : 1920000;
  ASSERT_EQ(driver.FrameCopyBytes(), bytes);
  // The 64 extra bytes keep the value 0xEE unless the copy runs past the frame.
  std::vector<uint8_t> image(bytes + 64, 0xEE);
  driver.m_xfer.nRead = 2;
  ASSERT_EQ(driver.TakeFrame(image.data(), image.size()), device::kOk);
  const uint8_t* frame = driver.m_pRing[2].pData;
  EXPECT_TRUE(std::equal(image.begin(), image.begin() + bytes, frame));
  EXPECT_TRUE(std::all_of(image.begin() + bytes, image.end(), [](uint8_t b) { return b == 0xEE; }));
  EXPECT_EQ(driver.m_xfer.nRead.load(), 3);
}

INSTANTIATE_TEST_SUITE_P(SampleWidths, WholeFrame, ::testing::Values(0, 1));

class CroppedWindow : public FrameCopy, public ::testing::WithParamInterface<int> {};

// The parameter is the number of bytes per sample, which scales both the row length and the
// offsets.
TEST_P(CroppedWindow, PacksTheWindowRowsOneAfterAnother) {
  const int b = GetParam();
  Allocate(1339, 50, 1280, 1040, 10, 1028, b == 2 ? 1 : 0);
  std::vector<uint8_t> image(driver.FrameCopyBytes());
  ASSERT_EQ(image.size(), std::size_t{1280} * 1028 * b);
  ASSERT_EQ(driver.CopyShot(image.data(), image.size()), device::kOk);
  const uint8_t* frame = driver.m_pStaging;
  if (b == 1) {
    // Row 0 is frame bytes 13,440 .. 14,719.
    EXPECT_TRUE(std::equal(image.begin(), image.begin() + 1280, frame + 13440));
  }
  for (int row : {0, 1, 500, 1027}) {
    const std::size_t from = (std::size_t{10} + row) * 1339 * b + 50 * b;
    EXPECT_TRUE(std::equal(image.begin() + std::size_t(row) * 1280 * b,
                           image.begin() + std::size_t(row + 1) * 1280 * b, frame + from))
        << "row " << row;
  }
}

INSTANTIATE_TEST_SUITE_P(BytesPerSample, CroppedWindow, ::testing::Values(1, 2));

// Had the offsets counted, the copy would start at byte 2 * 64 + 3 = 131 and run past the 1024
// samples of the frame.
TEST_F(FrameCopy, FullSizedWindowIsCopiedFromTheStartWhateverTheOffsets) {
  Allocate(64, 0, 64, 16, 0, 16, 0);
  driver.m_nCropX = 3;  // sizes equal: the offsets are not looked at
  driver.m_nCropY = 2;
  std::vector<uint8_t> image(driver.FrameCopyBytes());
  ASSERT_EQ(driver.CopyShot(image.data(), image.size()), device::kOk);
  EXPECT_TRUE(std::equal(image.begin(), image.end(), driver.m_pStaging));
}

TEST_F(FrameCopy, TakeFrameWrapsAfterTheLastBuffer) {
  Allocate(64, 0, 64, 16, 0, 16, 0);
  std::vector<uint8_t> image(driver.FrameCopyBytes());
  driver.m_xfer.nRead = 3;
  ASSERT_EQ(driver.TakeFrame(image.data(), image.size()), device::kOk);
  EXPECT_TRUE(std::equal(image.begin(), image.end(), driver.m_pRing[3].pData));
  EXPECT_EQ(driver.m_xfer.nRead.load(), 0);
}

// The destination is checked before nRead moves, so the caller can ask for the same frame again.
TEST_F(FrameCopy, NullDestinationIsRefusedAndTheHeldBufferKept) {
  Allocate(64, 0, 64, 16, 0, 16, 0);
  driver.m_xfer.nRead = 2;
  EXPECT_EQ(driver.TakeFrame(nullptr, 4096), device::kNoDestination);
  EXPECT_EQ(driver.CopyShot(nullptr, 4096), device::kNoDestination);
  EXPECT_EQ(driver.m_xfer.nRead.load(), 2);
}

// The destination's size decides; a geometry that has changed since the image was sized can
// never write past it.
TEST_F(FrameCopy, DestinationTooSmallForTheWindowIsRefusedUntouched) {
  for (int sixteenBit : {0, 1}) {
    Allocate(1339, 50, 1280, 1040, 10, 1028, sixteenBit);
    driver.m_xfer.nRead = 1;
    // 1280 * 1028 = 1,315,840 bytes, or 2,631,680 with 16-bit samples; one byte less has to be
    // refused.
    const std::size_t needed = driver.FrameCopyBytes();
    std::vector<uint8_t> image(needed, 0xEE);
    const std::size_t given = needed - 1;
    EXPECT_EQ(driver.TakeFrame(image.data(), given), device::kNoDestination);
    EXPECT_EQ(driver.CopyShot(image.data(), given), device::kNoDestination);
    EXPECT_TRUE(std::all_of(image.begin(), image.end(), [](uint8_t b) { return b == 0xEE; }));
    EXPECT_EQ(driver.m_xfer.nRead.load(), 1);
    // The frame is still there after the refusals and can be taken with a large enough
    // destination.
    EXPECT_EQ(driver.TakeFrame(image.data(), needed), device::kOk);
  }
}

TEST_F(FrameCopy, WindowLargerThanTheFrameBuffersIsRefused) {
  // Small buffers, then the acquisition defaults come back without new buffers.
  Allocate(1000, 0, 1000, 3, 0, 3, 0);
  driver.ResetDefaults();
  // FrameCopyBytes follows the restored geometry, so the destination is large enough and the
  // refusal comes from the small source buffers.
  std::vector<uint8_t> image(driver.FrameCopyBytes(), 0xEE);
  EXPECT_EQ(driver.TakeFrame(image.data(), image.size()), device::kNoFrameMemory);
  EXPECT_EQ(driver.CopyShot(image.data(), image.size()), device::kNoFrameMemory);
  EXPECT_TRUE(std::all_of(image.begin(), image.end(), [](uint8_t b) { return b == 0xEE; }));
}

// Here the defaults give a window size but nothing was ever allocated, which yields the same code
// as buffers that are too small.
TEST(FrameCopyWithoutBuffers, IsRefused) {
  LibProbe driver;
  driver.ResetDefaults();
  std::vector<uint8_t> image(driver.FrameCopyBytes());
  EXPECT_EQ(driver.TakeFrame(image.data(), image.size()), device::kNoFrameMemory);
  EXPECT_EQ(driver.CopyShot(image.data(), image.size()), device::kNoFrameMemory);
}

// The smaller ring has buffers 0 and 1, while nRead still says 3 from the larger one. Using it
// would read beyond the ring's array.
TEST_F(FrameCopy, HeldIndexBeyondASmallerRingIsRefused) {
  Allocate(64, 0, 64, 16, 0, 16, 0);
  driver.m_xfer.nRead = 3;
  ASSERT_EQ(driver.AllocateFrameBuffers(64, 0, 64, 16, 0, 16, 2), device::kOk);
  std::vector<uint8_t> image(driver.FrameCopyBytes());
  EXPECT_EQ(driver.TakeFrame(image.data(), image.size()), device::kNoFrameMemory);
}

}  // namespace
}  // namespace devtest
