// Saving the current image through Tavro_SaveImage and Tavro_SaveImageW: when each form saves,
// what the codes are, and that every format reads back (the formats' own details are the
// output tests').
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "output_fixture.h"
#include "platform/child_process.h"

namespace {

using acquisition_test::FrameBytes;
using acquisition_test::HasDetail;
using acquisition_test::OpenedCamera;
using output_acceptance::kHeight;
using output_acceptance::kWidth;
using output_acceptance::TempPath;
using output_test::FileExists;
using output_test::ReadBytes;

constexpr int32_t kColourFrame = FrameBytes(3);
constexpr int kStride = kColourFrame / kHeight;
constexpr int32_t kRaw = 1;

std::u16string Wide(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

class StillImages : public OpenedCamera {
 protected:
  // The output image as it stands, rows in memory order (row 0 the top of the picture).
  std::vector<uint8_t> CurrentImage() {
    std::vector<uint8_t> image(kColourFrame);
    EXPECT_EQ(Tavro_GetImage(handle, image.data(), kColourFrame, 1), 1);
    return image;
  }

  std::string path = output_acceptance::TestFilePath(".img");
};

// Before the first frame, whether nothing was prepared, the camera was prepared for snapshots, or
// it was closed after a frame.
TEST_F(StillImages, TheNarrowFormRefusesWithOneUntilAFrameIsProcessed) {
  const std::vector<std::pair<const char*, std::function<void()>>> states = {
      {"initialised", [] {}},
      {"prepared", [&] { ASSERT_EQ(Tavro_Capture(handle), 1); }},
      {"closed after a frame",
       [&] {
         ASSERT_EQ(Tavro_SnapShot(handle, nullptr, 0, 1), 1);
         ASSERT_EQ(Tavro_Close(handle), 1);
       }},
  };
  for (const auto& [name, enter] : states) {
    SCOPED_TRACE(name);
    enter();
    EXPECT_EQ(Tavro_SaveImage(handle, path.c_str(), kRaw), 0);
    EXPECT_EQ(Codes(), std::vector<int32_t>{ErrNotAvailable});
    EXPECT_FALSE(FileExists(path));
  }
}

// The wide form saves whatever the buffer holds; only a buffer without pixels fails, as a
// writer's failure, without a code.
TEST_F(StillImages, TheWideFormSavesTheBuffersCurrentContents) {
  const std::u16string name = Wide(path);
  EXPECT_EQ(Tavro_SaveImageW(handle, name.c_str(), kRaw), 0);
  EXPECT_TRUE(Codes().empty());

  ASSERT_EQ(Tavro_Capture(handle), 1);
  ASSERT_EQ(Tavro_SaveImageW(handle, name.c_str(), kRaw), 1);
  EXPECT_EQ(ReadBytes(path).size(), static_cast<size_t>(kColourFrame));

  ASSERT_EQ(Tavro_SnapShot(handle, nullptr, 0, 1), 1);
  ASSERT_EQ(Tavro_Close(handle), 1);
  ASSERT_EQ(Tavro_SaveImageW(handle, name.c_str(), kRaw), 1);
  const std::vector<uint8_t> saved = ReadBytes(path);
  EXPECT_TRUE(HasDetail(saved, 3));
  EXPECT_EQ(saved, CurrentImage());
  EXPECT_TRUE(Codes().empty());
}

TEST_F(StillImages, UnknownFormatCodesReturnZeroAndPostNothing) {
  ASSERT_EQ(Tavro_SnapShot(handle, nullptr, 0, 1), 1);
  const std::u16string name = Wide(path);
  for (int32_t format : {7, -1, 100}) {
    SCOPED_TRACE(format);
    EXPECT_EQ(Tavro_SaveImage(handle, path.c_str(), format), 0);
    EXPECT_EQ(Tavro_SaveImageW(handle, name.c_str(), format), 0);
    EXPECT_FALSE(FileExists(path));
  }
  EXPECT_TRUE(Codes().empty());
}

// A missing name is a file that cannot be opened: the writer's failure, without a code.
TEST_F(StillImages, ANullNameSavesNothingInAnyFormat) {
  ASSERT_EQ(Tavro_SnapShot(handle, nullptr, 0, 1), 1);
  for (int32_t format = 0; format <= 6; ++format) {
    SCOPED_TRACE(format);
    EXPECT_EQ(Tavro_SaveImage(handle, nullptr, format), 0);
    EXPECT_EQ(Tavro_SaveImage(handle, "", format), 0);
  }
  EXPECT_TRUE(Codes().empty());
}

TEST_F(StillImages, ASnapshotSavedInEachFormatReadsBack) {
  ASSERT_EQ(Tavro_SnapShot(handle, nullptr, 0, 1), 1);
  const std::vector<uint8_t> image = CurrentImage();
  ASSERT_TRUE(HasDetail(image, 3));
  auto jpeg = [](const std::string& file) {
    output_test::JpegFacts facts;
    ASSERT_TRUE(output_test::ReadJpeg(file, &facts));
    EXPECT_EQ(facts.picture.width, kWidth);
    EXPECT_EQ(facts.picture.height, kHeight);
    EXPECT_EQ(facts.picture.channels, 3);
    EXPECT_TRUE(facts.progressive);
  };
  const std::vector<std::pair<int32_t, std::function<void(const std::string&)>>> formats = {
      {0,
       [&](const std::string& file) {
         const std::vector<uint8_t> bmp = ReadBytes(file);
         ASSERT_EQ(bmp.size(), 54u + kColourFrame);
         EXPECT_EQ(std::string(bmp.begin(), bmp.begin() + 2), "BM");
         EXPECT_EQ(output_test::U32At(bmp, 18), static_cast<uint32_t>(kWidth));
         EXPECT_EQ(output_test::U32At(bmp, 22), static_cast<uint32_t>(kHeight));
         EXPECT_EQ(output_test::U16At(bmp, 28), 24);
         // Bottom-up: the top row of the picture comes last.
         EXPECT_TRUE(std::equal(image.begin(), image.begin() + kStride, bmp.end() - kStride));
       }},
      {1, [&](const std::string& file) { EXPECT_EQ(ReadBytes(file), image); }},
      {2, jpeg},
      {3, jpeg},
      {4, jpeg},
      {5,
       [&](const std::string& file) {
         output_test::PngFacts facts;
         ASSERT_TRUE(output_test::ReadPng(file, &facts));
         EXPECT_EQ(facts.picture.width, kWidth);
         EXPECT_EQ(facts.picture.height, kHeight);
         EXPECT_EQ(facts.colorType, 2);
         EXPECT_EQ(facts.bitDepth, 8);
         // The top left pixel, red first.
         EXPECT_EQ(facts.picture.At(0, 0, 0), image[2]);
         EXPECT_EQ(facts.picture.At(0, 0, 2), image[0]);
       }},
      {6,
       [&](const std::string& file) {
         output_test::TiffFacts facts;
         ASSERT_TRUE(output_test::ReadTiff(file, &facts));
         EXPECT_EQ(facts.width, static_cast<uint32_t>(kWidth));
         EXPECT_EQ(facts.height, static_cast<uint32_t>(kHeight));
         EXPECT_EQ(facts.samplesPerPixel, 3);
         EXPECT_EQ(facts.bitsPerSample, 8);
       }},
  };
  for (const auto& [format, check] : formats) {
    SCOPED_TRACE(format);
    const std::string file = TempPath("still." + std::to_string(format));
    ASSERT_EQ(Tavro_SaveImage(handle, file.c_str(), format), 1);
    check(file);
  }
  EXPECT_TRUE(Codes().empty());
}

TEST_F(StillImages, AnExistingFileIsOverwritten) {
  ASSERT_EQ(Tavro_SnapShot(handle, nullptr, 0, 1), 1);
  {
    std::ofstream old(path, std::ios::binary);
    old << std::string(3 * kColourFrame, 'x');
  }
  ASSERT_EQ(Tavro_SaveImage(handle, path.c_str(), kRaw), 1);
  EXPECT_EQ(ReadBytes(path), CurrentImage());
}

// A wide name is taken as UTF-8, whole, or not at all: a name that does not convert, or whose
// conversion does not fit 1024 bytes with its terminator, is refused with code 1; one that fits
// goes to the writer, which cannot create this one and says so only by its result.
TEST_F(StillImages, WideNamesConvertStrictlyIntoTenTwentyFourBytes) {
  ASSERT_EQ(Tavro_SnapShot(handle, nullptr, 0, 1), 1);
  const std::u16string accented = Wide(TempPath("still-")) + u"\u00e4.raw";
  EXPECT_EQ(Tavro_SaveImageW(handle, accented.c_str(), kRaw), 1);
  EXPECT_EQ(ReadBytes(TempPath("still-\xc3\xa4.raw")), CurrentImage());
  EXPECT_TRUE(Codes().empty());

  const std::u16string unpaired = Wide(TempPath("still-")) + u'\xD800' + u".raw";
  EXPECT_EQ(Tavro_SaveImageW(handle, unpaired.c_str(), kRaw), 0);
  EXPECT_EQ(Codes(), std::vector<int32_t>{ErrNotAvailable});
  EXPECT_EQ(Tavro_SaveImageW(handle, nullptr, kRaw), 0);
  EXPECT_EQ(Codes(), std::vector<int32_t>{ErrNotAvailable});

  const std::string folder = TempPath("missing/");
  const std::u16string fits = Wide(folder + std::string(1023 - folder.size(), 'a'));
  EXPECT_EQ(Tavro_SaveImageW(handle, fits.c_str(), kRaw), 0);
  EXPECT_TRUE(Codes().empty());
  const std::u16string tooLong = fits + u"a";
  EXPECT_EQ(Tavro_SaveImageW(handle, tooLong.c_str(), kRaw), 0);
  EXPECT_EQ(Codes(), std::vector<int32_t>{ErrNotAvailable});
}

// A disk that fills while the file is written (here the process's file size limit): the save
// returns 0 with no code, as any failed write does, and leaves the folder as it was, an earlier
// file of the name included.
TEST(StillImagesOnAFullDisk, FailWithoutLeavingAPartialFile) {
  const std::string folder = output_acceptance::TestFilePath(".d");
  std::filesystem::create_directories(folder);
  const std::string old(3 * kColourFrame, 'x');
  for (const int32_t format : {0, 1, 2, 5, 6}) {
    for (const bool existing : {false, true}) {
      const std::string path = folder + "/picture";
      std::filesystem::remove(path);
      if (existing) std::ofstream(path, std::ios::binary) << old;
      const int child = tavro::test::RunInChild([&path, format] {
        tv::camsim::Configure(acquisition_test::ChartCamera());
        const uint32_t camera = Tavro_Initialize(nullptr);
        if (camera == 0 || acquisition_test::SetChartWindow(camera) != 1 ||
            Tavro_SnapShot(camera, nullptr, 0, 1) != 1 || Tavro_GetLastError(camera) != 0) {
          return 10;
        }
        // Room for less than any format's headers; past it a write fails instead of raising a
        // signal.
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{64, RLIM_INFINITY};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 11;
        if (Tavro_SaveImage(camera, path.c_str(), format) != 0) return 1;
        if (Tavro_GetLastError(camera) != 0) return 2;
        return 0;
      });
      EXPECT_EQ(child, 0) << "format " << format << (existing ? " over a file" : "");
      std::vector<std::string> left;
      for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        left.push_back(entry.path().filename().string());
      }
      EXPECT_EQ(left, existing ? std::vector<std::string>{"picture"} : std::vector<std::string>{})
          << "format " << format;
      if (existing) EXPECT_EQ(ReadBytes(path), std::vector<uint8_t>(old.begin(), old.end()));
    }
  }
}

TEST(StillImagesWithoutCamera, AnUnknownHandleSavesNothing) {
  const std::string path = TempPath("nobody.raw");
  EXPECT_EQ(Tavro_SaveImage(0x7fffffff, path.c_str(), kRaw), 0);
  EXPECT_EQ(Tavro_SaveImageW(0x7fffffff, Wide(path).c_str(), kRaw), 0);
  EXPECT_FALSE(FileExists(path));
}

}  // namespace
