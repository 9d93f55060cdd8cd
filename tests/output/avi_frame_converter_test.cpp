#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "file_readers.h"
#include "gdi_quota.h"
#include "imaging/dib_image.h"
#include "media_probe.h"
#include "output/avi_frame_converter.h"
#include "output/avi_writer.h"
#include "pattern_image.h"
#include "support/isolation.h"

namespace {

using namespace output_test;

constexpr int kWidth = 10;  // 30 bytes of a 24-bit row, padded to 32
constexpr int kHeight = 6;
constexpr int kFrameStride = 32;

// The 8-bit blue, green and red the frame holds for pixel (x, y) of the image.
uint32_t ExpectedChannel(const CDibImage& image, int x, int y, int c) {
  const int bits = image.BitCount();
  const uint32_t raw = Channel(image, x, y, ChannelCount(bits) == 1 ? 0 : c);
  return HasWordChannels(bits) ? (raw >> 2) & 0xFF : raw;
}

class AviFrameDepths : public testing::TestWithParam<int> {};

// The frame is bottom-up: the image's stored row 0, the top of the picture, is its last row.
TEST_P(AviFrameDepths, ConvertsToA24BitBottomUpFrame) {
  const int bits = GetParam();
  CDibImage image;
  ASSERT_TRUE(MakePatternImage(image, bits, kWidth, kHeight));
  output::AviFrameConverter converter;
  ASSERT_EQ(converter.Create(kWidth, kHeight), 1);
  const AviFrameRows frame = converter.Convert(image);
  ASSERT_TRUE(frame);
  for (int y = 0; y < kHeight; ++y) {
    const uint8_t* row = frame.Row(kHeight - 1 - y);
    for (int x = 0; x < kWidth; ++x) {
      for (int c = 0; c < 3; ++c) {
        ASSERT_EQ(row[3 * x + c], ExpectedChannel(image, x, y, c))
            << "pixel (" << x << ", " << y << ") channel " << c;
      }
    }
  }
}

// A 24-bit image already holds the frame's rows: they are handed over from the image itself,
// last stored row first, and written from there.
TEST(AviFrameConverter, HandsOverTheRowsOfA24BitImageAsTheyStand) {
  CDibImage image;
  ASSERT_TRUE(MakePatternImage(image, 24, kWidth, kHeight));
  output::AviFrameConverter converter;
  ASSERT_EQ(converter.Create(kWidth, kHeight), 1);
  const AviFrameRows frame = converter.Convert(image);
  EXPECT_EQ(frame.first, image.Bits() + (kHeight - 1) * image.Stride());
  EXPECT_EQ(frame.step, -image.Stride());

  const std::string path = tavro::test::ProcessTempDir() + "/rows.avi";
  AviWriter writer;
  ASSERT_EQ(writer.BeginAviFile(path.c_str(), kWidth, kHeight), 1);
  ASSERT_EQ(writer.WriteAviFrame(frame), 1);
  ASSERT_EQ(writer.FinishAviFile(0), 1);
  const std::vector<uint8_t> file = ReadBytes(path);
  // The frame's data follows the header and the chunk's eight bytes.
  const size_t data = sizeof(output::AVIFILEHEADER) + 8;
  ASSERT_GE(file.size(), data + kHeight * kFrameStride);
  for (int k = 0; k < kHeight; ++k) {
    const uint8_t* row = image.Bits() + (kHeight - 1 - k) * image.Stride();
    EXPECT_TRUE(std::equal(row, row + kFrameStride, file.begin() + data + k * kFrameStride))
        << "frame row " << k;
  }
}

INSTANTIATE_TEST_SUITE_P(Depths, AviFrameDepths, testing::Values(8, 16, 24, 32, 48, 64),
                         [](const testing::TestParamInfo<int>& info) {
                           return std::to_string(info.param) + "bits";
                         });

TEST(AviFrameConverter, LooksUpTheColourTableOfAn8BitImage) {
  CDibImage image;
  ASSERT_TRUE(image.Create(kWidth, kHeight, 8));
  std::vector<tv::RgbQuad> table(256);
  for (int i = 0; i < 256; ++i) {
    table[i] = tv::RgbQuad{static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), 7, 0};
  }
  image.SetPalette(2, table.data(), 0, 256);
  image.Bits()[0] = 100;  // stored row 0, column 0: the top left pixel
  output::AviFrameConverter converter;
  ASSERT_EQ(converter.Create(kWidth, kHeight), 1);
  const AviFrameRows frame = converter.Convert(image);
  ASSERT_TRUE(frame);
  const uint8_t* topLeft = frame.Row(kHeight - 1);
  EXPECT_EQ(topLeft[0], 100);
  EXPECT_EQ(topLeft[1], 155);
  EXPECT_EQ(topLeft[2], 7);
}

TEST(AviFrameConverter, RefusesImagesItWasNotMadeFor) {
  output::AviFrameConverter converter;
  CDibImage image;
  ASSERT_TRUE(MakePatternImage(image, 24, kWidth, kHeight));
  EXPECT_FALSE(converter.Convert(image));  // no work buffers yet
  ASSERT_EQ(converter.Create(kWidth, kHeight), 1);
  CDibImage other;
  ASSERT_TRUE(MakePatternImage(other, 24, kWidth + 1, kHeight));
  EXPECT_FALSE(converter.Convert(other));
  ASSERT_TRUE(other.Create(kWidth, kHeight, 12));
  EXPECT_FALSE(converter.Convert(other));
  EXPECT_TRUE(converter.Convert(image));
  converter.Free();
  EXPECT_FALSE(converter.Convert(image));
  EXPECT_EQ(converter.Create(0, kHeight), 0);
}

// Without bitmap sections the blits of the 8 and 16-bit paths cannot run: no frame rather than
// an empty one. The kernel paths still convert.
TEST(AviFrameConverter, WithoutBitmapSectionsOnlyTheKernelPathsConvert) {
  const NoMoreGdiHandles noSections;
  output::AviFrameConverter converter;
  EXPECT_EQ(converter.Create(kWidth, kHeight), 1);
  for (const int bits : {8, 16, 24, 32, 48, 64}) {
    CDibImage image;
    ASSERT_TRUE(MakePatternImage(image, bits, kWidth, kHeight));
    EXPECT_EQ(static_cast<bool>(converter.Convert(image)), bits > 16) << bits;
  }
}

// Recorded through the converter and the writer, the picture comes out of a real player's
// decoder the right way up.
TEST(AviFrameConverter, APlayerShowsTheTopOfThePictureOnTop) {
  if (!HasProgram(kFfmpeg)) GTEST_SKIP() << "ffmpeg is not installed";
  CDibImage image;
  ASSERT_TRUE(MakePatternImage(image, 48, kWidth, kHeight));
  output::AviFrameConverter converter;
  ASSERT_EQ(converter.Create(kWidth, kHeight), 1);
  const std::string path = tavro::test::ProcessTempDir() + "/upright.avi";
  AviWriter writer;
  ASSERT_EQ(writer.BeginAviFile(path.c_str(), kWidth, kHeight), 1);
  ASSERT_EQ(writer.WriteAviFrame(converter.Convert(image)), 1);
  ASSERT_EQ(writer.FinishAviFile(0), 1);

  const std::vector<uint8_t> rgb = DecodeFrameRgb(path, 0);
  ASSERT_EQ(rgb.size(), size_t{kWidth} * kHeight * 3);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const uint8_t* p = &rgb[(static_cast<size_t>(y) * kWidth + x) * 3];
      EXPECT_EQ(p[0], ExpectedChannel(image, x, y, 2)) << x << ", " << y;  // red
      EXPECT_EQ(p[1], ExpectedChannel(image, x, y, 1)) << x << ", " << y;
      EXPECT_EQ(p[2], ExpectedChannel(image, x, y, 0)) << x << ", " << y;
    }
  }
}

}  // namespace
