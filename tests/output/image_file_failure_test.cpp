#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <png.h>

#include "file_readers.h"
#include "gdi_quota.h"
#include "imaging/dib_image.h"
#include "output/image_file.h"
#include "pattern_image.h"
#include "platform/gdi/gdi.h"
#include "support/isolation.h"

namespace {

using namespace output_test;

constexpr int kSignificantBits = 10;
const int kFormats[] = {output::kImageFileBmp,     output::kImageFileRaw,
                        output::kImageFileJpeg100, output::kImageFileJpeg70,
                        output::kImageFileJpeg20,  output::kImageFilePng,
                        output::kImageFileTiff};

std::string TempPath(const std::string& name) { return tavro::test::ProcessTempDir() + "/" + name; }

// Noise compresses badly, so encoders produce more than any output buffer holds and meet a
// failing disk while they write, not only when the file is closed.
void FillWithNoise(CDibImage& image) {
  uint32_t state = 12345;
  for (int64_t i = 0; i < image.PixelBytes(); ++i) {
    state = state * 1103515245u + 12345u;
    image.Bits()[i] = static_cast<uint8_t>(state >> 16);
  }
}

TEST(WriteImageFile, RefusesUnknownFormatCodesWithoutCreatingAFile) {
  CDibImage image;
  ASSERT_TRUE(MakePatternImage(image, 24, 8, 4));
  for (const int code : {7, -1, 100, INT_MIN}) {
    const std::string path = TempPath("code_" + std::to_string(code));
    EXPECT_EQ(WriteImageFile(path.c_str(), &image, code, kSignificantBits), 0) << code;
    EXPECT_FALSE(FileExists(path)) << code;
  }
}

TEST(WriteImageFile, RefusesAMissingOrEmptyImageAndOtherDepths) {
  const std::string path = TempPath("no_image");
  CDibImage empty;
  CDibImage twelveBits;
  ASSERT_TRUE(twelveBits.Create(4, 4, 12));
  for (const int format : kFormats) {
    EXPECT_EQ(WriteImageFile(path.c_str(), nullptr, format, kSignificantBits), 0);
    EXPECT_EQ(WriteImageFile(path.c_str(), &empty, format, kSignificantBits), 0);
    EXPECT_EQ(WriteImageFile(path.c_str(), &twelveBits, format, kSignificantBits), 0);
  }
  EXPECT_FALSE(FileExists(path));
}

TEST(WriteImageFile, TruncatesAnExistingFileAndCreatesAMissingOne) {
  CDibImage image;
  ASSERT_TRUE(MakePatternImage(image, 8, 5, 3));  // stride 8: 24 bytes of pixels
  const std::string path = TempPath("truncated.raw");
  {
    std::ofstream old(path, std::ios::binary);
    old << std::string(10000, 'x');
  }
  ASSERT_EQ(WriteImageFile(path.c_str(), &image, output::kImageFileRaw, kSignificantBits), 1);
  EXPECT_EQ(ReadBytes(path).size(), 24u);

  const std::string fresh = TempPath("fresh.bmp");
  ASSERT_EQ(WriteImageFile(fresh.c_str(), &image, output::kImageFileBmp, kSignificantBits), 1);
  EXPECT_EQ(ReadBytes(fresh).size(), 1078u + 24u);
}

TEST(WriteImageFile, FailsForAFileThatCannotBeCreated) {
  CDibImage image;
  ASSERT_TRUE(MakePatternImage(image, 24, 8, 4));
  const std::string path = TempPath("no such folder/picture");
  for (const int format : kFormats) {
    EXPECT_EQ(WriteImageFile(path.c_str(), &image, format, kSignificantBits), 0) << format;
  }
}

// A disk that is full from the first byte: every format fails instead of reporting a broken
// file as saved, the JPEG library's write error included (it would otherwise end the process).
// The only text any writer prints is the PNG library's error.
TEST(WriteImageFile, FailsOnAFullDiskAndPrintsOnlyThePngError) {
  if (!FileExists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  CDibImage image;
  ASSERT_TRUE(image.Create(256, 256, 24));
  FillWithNoise(image);
  for (const int format : kFormats) {
    testing::internal::CaptureStderr();
    const int result = WriteImageFile("/dev/full", &image, format, kSignificantBits);
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, 0) << format;
    if (format == output::kImageFilePng) {
      EXPECT_EQ(printed, "libpng error: Write Error\n");
    } else {
      EXPECT_EQ(printed, "") << format;
    }
  }
}

TEST(WriteImageFile, AnErrorInsideTheJpegLibraryFailsTheSave) {
  CDibImage tooWide;  // the library refuses pictures wider than 65500
  ASSERT_TRUE(tooWide.Create(70000, 1, 8));
  const std::string path = TempPath("too_wide.jpg");
  testing::internal::CaptureStderr();
  EXPECT_EQ(WriteImageFile(path.c_str(), &tooWide, output::kImageFileJpeg100, kSignificantBits), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(WriteImageFile, SuccessfulSavesPrintNothing) {
  for (const int bits : {8, 16, 24, 32, 48, 64}) {
    CDibImage image;
    ASSERT_TRUE(MakePatternImage(image, bits, 9, 5));
    for (const int format : kFormats) {
      const std::string path = TempPath("quiet_" + std::to_string(format));
      testing::internal::CaptureStderr();
      EXPECT_EQ(WriteImageFile(path.c_str(), &image, format, kSignificantBits), 1);
      EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << format << " at " << bits;
    }
  }
}

// Temporary buffers are bitmaps with device contexts; a save leaves none behind, whether it
// succeeds or fails on the way.
TEST(WriteImageFile, ReleasesItsTemporaryBuffersOnEveryPath) {
  const std::string good = TempPath("released");
  const std::string bad = TempPath("no such folder/released");
  for (const int bits : {8, 16, 24, 32, 48, 64}) {
    CDibImage image;
    ASSERT_TRUE(MakePatternImage(image, bits, 9, 5));
    const int before = tv::GdiHandleCount();
    for (const int format : kFormats) {
      EXPECT_EQ(WriteImageFile(good.c_str(), &image, format, kSignificantBits), 1);
      EXPECT_EQ(WriteImageFile(bad.c_str(), &image, format, kSignificantBits), 0);
      EXPECT_EQ(tv::GdiHandleCount(), before) << format << " at " << bits;
    }
  }
}

// With no bitmap sections to be had, images live in ordinary memory: no writer needs a blit,
// so every depth is still saved in every format.
TEST(WriteImageFile, WithoutBitmapSectionsEveryFormatIsSaved) {
  const NoMoreGdiHandles noSections;
  const std::string path = TempPath("no_sections");
  for (const int bits : {8, 16, 24, 32, 48, 64}) {
    CDibImage image;
    ASSERT_TRUE(MakePatternImage(image, bits, 9, 5));
    ASSERT_EQ(image.DC(), nullptr);
    for (const int format : kFormats) {
      EXPECT_EQ(WriteImageFile(path.c_str(), &image, format, kSignificantBits), 1)
          << format << " at " << bits;
    }
  }
  CDibImage grey;  // the bitmap file still gets the grey ramp
  ASSERT_TRUE(MakePatternImage(grey, 8, 9, 5));
  ASSERT_EQ(WriteImageFile(path.c_str(), &grey, output::kImageFileBmp, kSignificantBits), 1);
  const std::vector<uint8_t> file = ReadBytes(path);
  ASSERT_EQ(file.size(), 1078u + 5 * 12);
  for (uint32_t i = 0; i < 256; ++i) ASSERT_EQ(U32At(file, 54 + 4 * i), i | i << 8 | i << 16);
}

// The bitmap file of an 8-bit image carries the grey ramp, whatever table the image's own bitmap
// has: the file shows the stored levels as grey.
TEST(WriteImageFile, BmpOfAnEightBitImageCarriesTheGreyRamp) {
  CDibImage image;
  ASSERT_TRUE(image.Create(4, 2, 8));
  std::vector<tv::RgbQuad> table(256);
  for (int i = 0; i < 256; ++i) table[i] = tv::RgbQuad{static_cast<uint8_t>(255 - i), 7, 9, 0};
  image.SetPalette(2, table.data(), 0, 256);
  const std::string path = TempPath("coloured_table.bmp");
  ASSERT_EQ(WriteImageFile(path.c_str(), &image, output::kImageFileBmp, kSignificantBits), 1);
  const std::vector<uint8_t> file = ReadBytes(path);
  ASSERT_EQ(file.size(), 1078u + 2 * 4);
  for (uint32_t i = 0; i < 256; ++i) ASSERT_EQ(U32At(file, 54 + 4 * i), i | i << 8 | i << 16);
}

// The interface version the writer was first built against is refused by the libpng this
// library links; the writer hands over the linked library's own version and so still works.
TEST(WriteImageFile, PngWriterWorksWithTheLinkedLibraryVersion) {
  const auto silent = [](png_structp, png_const_charp) {};
  png_structp old = png_create_write_struct("1.4.1", nullptr, silent, silent);
  EXPECT_EQ(old, nullptr) << "this libpng accepts the 1.4 interface";
  png_destroy_write_struct(&old, nullptr);

  CDibImage image;
  ASSERT_TRUE(MakePatternImage(image, 24, 9, 5));
  const std::string path = TempPath("version.png");
  ASSERT_EQ(WriteImageFile(path.c_str(), &image, output::kImageFilePng, kSignificantBits), 1);
  PngFacts facts;
  EXPECT_TRUE(ReadPng(path, &facts));
  EXPECT_EQ(facts.picture.width, 9);
}

}  // namespace
