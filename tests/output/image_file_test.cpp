/*
 * Saves a generated pattern image for pairs of format code and bit depth, then checks the file
 * that comes out. The parameterised test makes the image, saves it and hands path and image to the
 * checker for the format. The PNG, TIFF and JPEG checkers decode the file and compare it with
 * ExpectedPicture, which works out the samples from the image in memory; the bitmap and raw
 * checkers compare the stored bytes directly. The image is read again after the save, so it must
 * stay alive and unchanged until the check is done.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "file_readers.h"
#include "imaging/dib_image.h"
#include "output/image_file.h"
#include "pattern_image.h"
#include "support/isolation.h"

namespace {

using namespace output_test;

constexpr int kWidth = 37;  // odd, so most depths have row padding
// Differs from the width, so that swapped dimensions show.
constexpr int kHeight = 21;
// The shifts in ExpectedPicture follow from this value, 16 - 10 = 6 and 10 - 8 = 2, so it cannot
// be changed alone.
constexpr int kSignificantBits = 10;
const int kDepths[] = {8, 16, 24, 32, 48, 64};

enum class Reader { kPng, kTiff, kJpeg };

// What a reader should find: rows from the top (stored row 0), samples in the file's channel
// order (red first), 10-bit samples taken to 16 bits (<< 6) or, for JPEG, to 8 bits (>> 2).
Picture ExpectedPicture(const CDibImage& image, Reader reader) {
  const int bits = image.BitCount();
  const bool words = HasWordChannels(bits);
  const bool grey = ChannelCount(bits) == 1;
  // A JPEG is expected to drop the fourth channel, leaving three.
  const bool fourth = ChannelCount(bits) == 4 && reader != Reader::kJpeg;
  const auto sample = [&](uint32_t v) -> uint32_t {
    if (!words) return v;
    // 1023 becomes 255 for JPEG and 65472 otherwise. The masks drop what lies above the tenth bit:
    // 1024 becomes 0 either way.
    return reader == Reader::kJpeg ? (v >> 2) & 0xFF : (v << 6) & 0xFFFF;
  };
  Picture p;
  p.width = image.Width();
  p.height = image.Height();
  p.channels = grey ? 1 : (fourth ? 4 : 3);
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) {
      if (grey) {
        p.samples.push_back(sample(Channel(image, x, y, 0)));
        continue;
      }
      for (int c = 2; c >= 0; --c) p.samples.push_back(sample(Channel(image, x, y, c)));
      if (!fourth) continue;
      // With word channels the stored fourth value plays no part: PNG and TIFF both get the
      // maximum.
      if (words) {
        p.samples.push_back(0xFFFF);
      } else {
        // PNG alpha is the complement of the stored fourth byte; TIFF's fourth sample is 0.
        p.samples.push_back(reader == Reader::kPng ? 255 - Channel(image, x, y, 3) : 0);
      }
    }
  }
  return p;
}

// Mean absolute difference per sample. Both pictures must have the same size and channel count,
// since At checks no bounds, and expected must not be empty. With turnedOver, decoded row 0 is
// compared with expected row 20 of 21, and the middle row 10 with itself.
double MeanError(const Picture& decoded, const Picture& expected, bool turnedOver) {
  double sum = 0;
  for (int y = 0; y < expected.height; ++y) {
    const int from = turnedOver ? expected.height - 1 - y : y;
    for (int x = 0; x < expected.width; ++x) {
      for (int c = 0; c < expected.channels; ++c) {
        // The cast makes the subtraction signed; in uint32_t, 3 - 5 would wrap to 4294967294.
        sum += std::abs(static_cast<double>(decoded.At(x, y, c)) - expected.At(x, from, c));
      }
    }
  }
  return sum / static_cast<double>(expected.samples.size());
}

void CheckBmp(const std::string& path, const CDibImage& image) {
  const std::vector<uint8_t> file = ReadBytes(path);
  // The headers take 14 + 40 = 54 bytes; at 8 bits a colour table of 256 * 4 = 1024 bytes follows,
  // which gives 1078.
  const uint32_t offset = image.BitCount() == 8 ? 1078 : 54;
  const size_t pixelBytes = static_cast<size_t>(image.PixelBytes());
  ASSERT_EQ(file.size(), offset + pixelBytes);
  EXPECT_EQ(U16At(file, 0), 0x4D42);
  EXPECT_EQ(U32At(file, 2), file.size());
  EXPECT_EQ(U32At(file, 6), 0u);
  EXPECT_EQ(U32At(file, 10), offset);
  EXPECT_EQ(U32At(file, 14), 40u);
  EXPECT_EQ(static_cast<int32_t>(U32At(file, 18)), image.Width());
  EXPECT_EQ(static_cast<int32_t>(U32At(file, 22)), image.Height());  // positive: bottom-up
  EXPECT_EQ(U16At(file, 26), 1);
  EXPECT_EQ(U16At(file, 28), image.BitCount());  // the image's own depth
  EXPECT_EQ(U32At(file, 30), 0u);
  if (image.BitCount() == 8) {
    for (uint32_t i = 0; i < 256; ++i) {
      ASSERT_EQ(U32At(file, 54 + 4 * i), i | i << 8 | i << 16) << "colour table entry " << i;
    }
  }
  // The last row in the file is the top of the picture, stored row 0; padding goes along.
  for (int k = 0; k < image.Height(); ++k) {
    // File row 0 is stored row 20 and file row 20 is stored row 0.
    const uint8_t* row =
        image.Bits() + static_cast<size_t>(image.Height() - 1 - k) * image.Stride();
    const std::vector<uint8_t> expected(row, row + image.Stride());
    const auto begin = file.begin() + offset + static_cast<ptrdiff_t>(k) * image.Stride();
    ASSERT_EQ(std::vector<uint8_t>(begin, begin + image.Stride()), expected) << "file row " << k;
  }
}

// No header is allowed, and row padding is part of the file: the whole pixel buffer in stored
// order.
void CheckRaw(const std::string& path, const CDibImage& image) {
  const std::vector<uint8_t> expected(image.Bits(), image.Bits() + image.PixelBytes());
  EXPECT_EQ(ReadBytes(path), expected);
}

void CheckJpeg(const std::string& path, const CDibImage& image, int format) {
  JpegFacts facts;
  ASSERT_TRUE(ReadJpeg(path, &facts));
  EXPECT_TRUE(facts.progressive);
  EXPECT_TRUE(facts.multipleScans);
  const Picture expected = ExpectedPicture(image, Reader::kJpeg);
  ASSERT_EQ(facts.picture.width, expected.width);
  ASSERT_EQ(facts.picture.height, expected.height);
  ASSERT_EQ(facts.picture.channels, expected.channels);
  // The standard luminance table starts with 16, scaled by the quality; baseline tables keep
  // every entry within 8 bits.
  const int quantum = format == output::kImageFileJpeg100  ? 1
                      : format == output::kImageFileJpeg70 ? 10
                                                           : 40;
  EXPECT_EQ(facts.firstLuminanceQuantum, quantum);
  EXPECT_LE(facts.largestQuantum, 255);
  const double tolerance = format == output::kImageFileJpeg100  ? 1.5
                           : format == output::kImageFileJpeg70 ? 3
                                                                : 6;
  EXPECT_LE(MeanError(facts.picture, expected, false), tolerance);
  EXPECT_GT(MeanError(facts.picture, expected, true), 20);  // the top really is on top
  // Grey has no subsampled chroma, so the largest sample (255, or a 10-bit 1023) keeps its
  // pixel at quality 100.
  if (format == output::kImageFileJpeg100 && expected.channels == 1) {
    EXPECT_NEAR(static_cast<double>(facts.picture.At(kWidth - 1, 0, 0)), 255, 2);
  }
}

void CheckPng(const std::string& path, const CDibImage& image) {
  PngFacts facts;
  ASSERT_TRUE(ReadPng(path, &facts));
  const int bits = image.BitCount();
  EXPECT_EQ(facts.bitDepth, HasWordChannels(bits) ? 16 : 8);
  // Grey 0, RGB 2, RGB with alpha 6.
  const int colorType = ChannelCount(bits) == 1 ? 0 : ChannelCount(bits) == 3 ? 2 : 6;
  EXPECT_EQ(facts.colorType, colorType);
  const Picture expected = ExpectedPicture(image, Reader::kPng);
  ASSERT_EQ(facts.picture.width, expected.width);
  ASSERT_EQ(facts.picture.height, expected.height);
  ASSERT_EQ(facts.picture.channels, expected.channels);
  EXPECT_EQ(facts.picture.samples, expected.samples);
  // Spelled out: the largest 10-bit sample at the top right, and opaque from a zero fourth byte.
  const int blue = ChannelCount(bits) == 1 ? 0 : 2;
  if (HasWordChannels(bits)) {
    EXPECT_EQ(facts.picture.At(kWidth - 1, 0, blue), 65472u);
  }
  // Alpha is the complement of the stored byte: 0 at the first pixel gives 255, 0x40 at (1, 1)
  // gives 191.
  if (bits == 32) {
    EXPECT_EQ(facts.picture.At(0, 0, 3), 255u);
    EXPECT_EQ(facts.picture.At(1, 1, 3), 255u - 0x40);
  }
  if (bits == 64) {
    EXPECT_EQ(facts.picture.At(1, 1, 3), 65535u);
  }
}

void CheckTiff(const std::string& path, const CDibImage& image) {
  TiffFacts facts;
  ASSERT_TRUE(ReadTiff(path, &facts));
  const int bits = image.BitCount();
  const Picture expected = ExpectedPicture(image, Reader::kTiff);
  const int sampleBytes = HasWordChannels(bits) ? 2 : 1;
  EXPECT_EQ(facts.width, static_cast<uint32_t>(kWidth));
  EXPECT_EQ(facts.height, static_cast<uint32_t>(kHeight));
  // Compression 1 means none and planar 1 means interleaved samples, so strip 0 can be compared
  // byte for byte below. Photometric 1 is grey with black as 0, and 2 is RGB.
  EXPECT_EQ(facts.compression, 1);
  EXPECT_EQ(facts.planar, 1);
  EXPECT_EQ(facts.bitsPerSample, 8 * sampleBytes);
  EXPECT_EQ(facts.photometric, ChannelCount(bits) == 1 ? 1 : 2);
  EXPECT_EQ(facts.samplesPerPixel, expected.channels);
  // A fourth sample is declared, as one without meaning (not alpha), so readers take the file
  // without a warning.
  const std::vector<uint16_t> extra =
      expected.channels == 4 ? std::vector<uint16_t>{0} : std::vector<uint16_t>{};
  EXPECT_EQ(facts.extraSamples, extra);
  // The message is evaluated only when the check fails, so front() is never called on an empty
  // list.
  EXPECT_TRUE(facts.complaints.empty()) << facts.complaints.front();
  EXPECT_EQ(facts.strips, 1u);
  // Rows back to back: no row padding.
  EXPECT_EQ(facts.stripBytes,
            static_cast<uint64_t>(kWidth) * kHeight * expected.channels * sampleBytes);
  // Words are expected low byte first: 65472 is 0xFFC0 and is packed as C0, FF.
  std::vector<uint8_t> packed;
  for (const uint32_t s : expected.samples) {
    packed.push_back(static_cast<uint8_t>(s));
    if (sampleBytes == 2) packed.push_back(static_cast<uint8_t>(s >> 8));
  }
  EXPECT_EQ(facts.strip, packed);
  if (HasWordChannels(bits)) {
    const size_t blue = ChannelCount(bits) == 1 ? 0 : 2;
    // Byte offset of the last sample of the top right pixel's colour: at 48 bits (36 * 3 + 2) * 2
    // = 220.
    const size_t at = ((kWidth - 1) * expected.channels + blue) * 2;
    EXPECT_EQ(facts.strip[at] | facts.strip[at + 1] << 8, 65472);
  }
}

struct SaveCase {
  int format;
  int bits;
};

class ImageFileFormats : public testing::TestWithParam<SaveCase> {};

TEST_P(ImageFileFormats, WritesTheFileItsReaderExpects) {
  const SaveCase c = GetParam();
  CDibImage image;
  ASSERT_TRUE(MakePatternImage(image, c.bits, kWidth, kHeight));
  const std::string path = tavro::test::ProcessTempDir() + "/save_" + std::to_string(c.format) +
                           "_" + std::to_string(c.bits) + ".out";
  ASSERT_EQ(WriteImageFile(path.c_str(), &image, c.format, kSignificantBits), 1);
  switch (c.format) {
    case output::kImageFileBmp:
      CheckBmp(path, image);
      break;
    case output::kImageFileRaw:
      CheckRaw(path, image);
      break;
    case output::kImageFilePng:
      CheckPng(path, image);
      break;
    case output::kImageFileTiff:
      CheckTiff(path, image);
      break;
    // The JPEG codes share one checker, which needs the format for its quantum and tolerance.
    default:
      CheckJpeg(path, image, c.format);
      break;
  }
}

std::vector<SaveCase> AllCases() {
  std::vector<SaveCase> cases;
  // Counts through the codes, so Bmp must stay the lowest and Tiff the highest, without gaps. A
  // code added after Tiff would go untested, and one added between them would reach the JPEG check
  // unless the switch names it.
  for (int format = output::kImageFileBmp; format <= output::kImageFileTiff; ++format) {
    for (const int bits : kDepths) cases.push_back({format, bits});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(CodesByDepth, ImageFileFormats, testing::ValuesIn(AllCases()),
                         [](const testing::TestParamInfo<SaveCase>& info) {
                           // Test names must be unique and made of letters, digits and
                           // underscores; format and depth together ensure that, as in
                           // Code2_24bits.
                           return "Code" + std::to_string(info.param.format) + "_" +
                                  std::to_string(info.param.bits) + "bits";
                         });

}  // namespace
