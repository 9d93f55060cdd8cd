// Recording AVI files through Tavro_Record and Tavro_RecordW: what a finished recording holds in
// every colour mode, recordings stopped before their time, names, refusals and failed starts.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "output_fixture.h"
#include "platform/child_process.h"

namespace {

using acquisition_test::FrameBytes;
using acquisition_test::OpenedCamera;
using output_acceptance::CompleteAviFrames;
using output_acceptance::kHeight;
using output_acceptance::kWidth;
using output_acceptance::TempPath;
using output_acceptance::WaitForFrames;
using output_acceptance::WaitForRecordingDone;
using output_test::FileExists;

// Long enough that only a stop ends the recording within a test.
constexpr int32_t kLongMs = 600000;

std::u16string Wide(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

size_t FilesIn(const std::string& folder) {
  return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
}

// What a recorded frame shows of an output image of bits per pixel (rows in memory order): red,
// green, blue per pixel from the top, 16-bit channels taken to their top 8 of 10 bits.
std::vector<uint8_t> ExpectedRgb(const std::vector<uint8_t>& image, int bits) {
  const int stride = FrameBytes(bits / 8) / kHeight;
  auto channel = [&](int x, int y, int c) -> uint8_t {
    const uint8_t* pixel = image.data() + y * stride + x * (bits / 8);
    switch (bits) {
      case 8:
        return pixel[0];
      case 16:
        return static_cast<uint8_t>((pixel[0] | pixel[1] << 8) >> 2);
      case 24:
      case 32:
        return pixel[c];
      default:  // 48 and 64
        return static_cast<uint8_t>((pixel[2 * c] | pixel[2 * c + 1] << 8) >> 2);
    }
  };
  std::vector<uint8_t> rgb;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      for (int c : {2, 1, 0}) rgb.push_back(channel(x, y, bits == 8 || bits == 16 ? 0 : c));
    }
  }
  return rgb;
}

class Recording : public OpenedCamera {
 protected:
  // The output image as it stands, rows in memory order.
  std::vector<uint8_t> CurrentImage(int bits) {
    std::vector<uint8_t> image(FrameBytes(bits / 8));
    EXPECT_EQ(Tavro_GetImage(handle, image.data(), static_cast<int32_t>(image.size()), 1), 1);
    return image;
  }

  std::string path = output_acceptance::TestFilePath(".avi");
};

// The first frame sets the start and the end, the second is past the end. The file that was
// there is replaced; live acquisition goes on after the recording.
TEST_F(Recording, ADurationOfZeroRecordsTwoFrames) {
  std::ofstream(path, std::ios::binary) << std::string(4 * FrameBytes(3), 'x');
  ASSERT_EQ(Tavro_Record(handle, path.c_str(), 0, 0), 1);
  TvMessage done{};
  ASSERT_TRUE(WaitForRecordingDone(window, &done));
  EXPECT_EQ(done.wParam, 2u);
  EXPECT_EQ(done.lParam, 0);
  EXPECT_EQ(CompleteAviFrames(path), 2);
  EXPECT_EQ(Tavro_Capture(handle), 0) << "preview has stopped";
  EXPECT_EQ(Codes(), std::vector<int32_t>{ErrNotAvailable});
  ASSERT_EQ(Tavro_StopPreview(handle), 1);
  EXPECT_TRUE(Codes().empty());
}

class RecordingModes : public Recording, public testing::WithParamInterface<int> {};

// A still chart gives the same picture every frame: the recorded one, top row first as ffmpeg
// decodes it, is the output image's, row 0 at the top.
TEST_P(RecordingModes, FramesShowTheOutputImageTheRightWayUp) {
  const int bits = GetParam();
  ASSERT_EQ(Tavro_SetColorMode(handle, bits), 1);
  ASSERT_EQ(Tavro_Record(handle, path.c_str(), 0, 0), 1);
  ASSERT_TRUE(WaitForRecordingDone(window));
  ASSERT_EQ(Tavro_StopPreview(handle), 1);
  EXPECT_EQ(CompleteAviFrames(path), 2);
  const std::vector<uint8_t> image = CurrentImage(bits);
  ASSERT_TRUE(acquisition_test::HasDetail(image.data(), kHeight, kWidth * bits / 8,
                                          FrameBytes(bits / 8) / kHeight));
  EXPECT_EQ(output_test::DecodeFrameRgb(path, 1), ExpectedRgb(image, bits));
  EXPECT_TRUE(Codes().empty());
}

INSTANTIATE_TEST_SUITE_P(EveryDepth, RecordingModes, testing::Values(8, 16, 24, 32, 48, 64));

struct STOPPATH {
  const char* name;
  std::function<int32_t(uint32_t& handle)> stop;
};

void PrintTo(const STOPPATH& path, std::ostream* out) { *out << path.name; }

class EarlyStop : public Recording, public testing::WithParamInterface<STOPPATH> {};

// Every frame written before the stop is in the finished file, and the end is announced with
// the count of them, also when the camera is released.
TEST_P(EarlyStop, LeavesACompleteFile) {
  ASSERT_EQ(Tavro_Record(handle, path.c_str(), kLongMs, 0), 1);
  ASSERT_TRUE(WaitForFrames(path, 3));
  EXPECT_EQ(GetParam().stop(handle), 1);
  TvMessage done{};
  ASSERT_TRUE(WaitForRecordingDone(window, &done));
  const int64_t frames = CompleteAviFrames(path);
  EXPECT_GE(frames, 3);
  EXPECT_EQ(static_cast<int64_t>(done.wParam), frames);
  EXPECT_EQ(done.lParam, 0);
  EXPECT_TRUE(Codes().empty());
}

INSTANTIATE_TEST_SUITE_P(
    StopPaths, EarlyStop,
    testing::Values(STOPPATH{"StopPreview", [](uint32_t& h) { return Tavro_StopPreview(h); }},
                    STOPPATH{"Close", [](uint32_t& h) { return Tavro_Close(h); }},
                    STOPPATH{"Release",
                             [](uint32_t& h) {
                               const int32_t released = Tavro_Release(h);
                               h = 0;  // released already
                               return released;
                             }}),
    [](const testing::TestParamInfo<STOPPATH>& info) { return info.param.name; });

TEST_F(Recording, ASecondRecordingWhileOneRunsIsRefusedWithOne) {
  const std::string second = output_acceptance::TestFilePath("-second.avi");
  ASSERT_EQ(Tavro_Record(handle, path.c_str(), kLongMs, 0), 1);
  ASSERT_TRUE(WaitForFrames(path, 1));
  EXPECT_EQ(Tavro_Record(handle, second.c_str(), 0, 0), 0);
  EXPECT_EQ(Tavro_RecordW(handle, Wide(second).c_str(), 0, 0), 0);
  EXPECT_EQ(Codes(), (std::vector<int32_t>{ErrNotAvailable, ErrNotAvailable}));
  EXPECT_FALSE(FileExists(second));
  // The first recording went on undisturbed.
  const size_t before = output_test::ReadBytes(path).size();
  ASSERT_TRUE(WaitForFrames(
      path,
      static_cast<uint32_t>(
          (before - output_acceptance::kAviHeaderBytes) / output_acceptance::kAviChunkBytes + 2)));
  ASSERT_EQ(Tavro_StopPreview(handle), 1);
  EXPECT_GE(CompleteAviFrames(path), 3);
}

TEST_F(Recording, ARecordingThatEndedMayBeFollowedByAnother) {
  const std::string second = output_acceptance::TestFilePath("-second.avi");
  ASSERT_EQ(Tavro_Record(handle, path.c_str(), 0, 0), 1);
  ASSERT_TRUE(WaitForRecordingDone(window));
  ASSERT_EQ(Tavro_Record(handle, second.c_str(), 0, 0), 1);
  ASSERT_TRUE(WaitForRecordingDone(window));
  ASSERT_EQ(Tavro_StopPreview(handle), 1);
  EXPECT_EQ(CompleteAviFrames(path), 2);
  EXPECT_EQ(CompleteAviFrames(second), 2);
  EXPECT_TRUE(Codes().empty());
}

// An empty name is refused with 9, and so is a null narrow one; a null wide name is one that
// does not convert (12).
TEST_F(Recording, AMissingOrEmptyNameIsRefusedAndMakesNoFile) {
  struct Case {
    const char* name;
    std::function<int32_t()> call;
    int32_t code;
  };
  const Case cases[] = {
      {"empty", [&] { return Tavro_Record(handle, "", 0, 0); }, ErrParameter},
      {"null", [&] { return Tavro_Record(handle, nullptr, 0, 0); }, ErrParameter},
      {"empty wide", [&] { return Tavro_RecordW(handle, u"", 0, 0); }, ErrParameter},
      {"null wide", [&] { return Tavro_RecordW(handle, nullptr, 0, 0); }, ErrFile},
  };
  const size_t files = FilesIn(tavro::test::ProcessTempDir());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.call(), 0);
    EXPECT_EQ(Codes(), std::vector<int32_t>{c.code});
  }
  EXPECT_EQ(FilesIn(tavro::test::ProcessTempDir()), files);
  EXPECT_EQ(Tavro_Capture(handle), 1) << "the camera was left idle";
}

// Record clears the frame target: once the frame in flight at the call has gone out, the
// frames the recording takes are not announced.
TEST_F(Recording, DuringPreviewTheRecordingTakesOverTheFrames) {
  ASSERT_EQ(Tavro_CallBackPreview(handle, frameWindow, nullptr, 0, 0), 1);
  ASSERT_NE(NextFrameReady(), nullptr);
  ASSERT_EQ(Tavro_Record(handle, path.c_str(), 0, 0), 1);
  int announced = 0;
  TvMessage message{};
  while (TvPeekMessage(&message, frameWindow)) {
  }
  ASSERT_TRUE(WaitForRecordingDone(window));
  while (TvPeekMessage(&message, frameWindow)) ++announced;
  EXPECT_LE(announced, 1);
  ASSERT_EQ(Tavro_StopPreview(handle), 1);
  EXPECT_EQ(CompleteAviFrames(path), 2);
  EXPECT_TRUE(Codes().empty());
}

TEST_F(Recording, WideNamesAreTakenAsUtf8OrRefusedWithTwelve) {
  const std::u16string accented = Wide(TempPath("clip-")) + u"\u00e4.avi";
  ASSERT_EQ(Tavro_RecordW(handle, accented.c_str(), 0, 0), 1);
  const std::string narrow = TempPath("clip-\xc3\xa4.avi");
  ASSERT_TRUE(WaitForRecordingDone(window));
  ASSERT_EQ(Tavro_StopPreview(handle), 1);
  EXPECT_EQ(CompleteAviFrames(narrow), 2);

  const std::u16string unpaired = Wide(TempPath("clip-")) + u'\xDC00' + u".avi";
  const size_t files = FilesIn(tavro::test::ProcessTempDir());
  EXPECT_EQ(Tavro_RecordW(handle, unpaired.c_str(), 0, 0), 0);
  EXPECT_EQ(Codes(), std::vector<int32_t>{ErrFile});
  EXPECT_EQ(FilesIn(tavro::test::ProcessTempDir()), files);
}

TEST_F(Recording, AFileThatCannotBeOpenedClosesTheCameraWithTwelve) {
  EXPECT_EQ(Tavro_Record(handle, TempPath("missing/clip.avi").c_str(), 0, 0), 0);
  EXPECT_EQ(Codes(), std::vector<int32_t>{ErrFile});
  EXPECT_EQ(Tavro_Capture(handle), 1) << "preview was stopped";
}

// The preparation's own code, the start's 1, then 12: another camera object previews the device.
TEST_F(Recording, APreviewThatCannotStartIsReportedAfterItsOwnCodes) {
  const HWND otherWindow = TvCreateMessageWindow();
  const uint32_t other = Tavro_Initialize(otherWindow);
  ASSERT_EQ(Tavro_SetPreviewWindow(other, nullptr, 0, 0, 0, 0), 1);
  ASSERT_EQ(Tavro_StartPreview(other), 1);
  EXPECT_EQ(Tavro_Record(handle, path.c_str(), 0, 0), 0);
  EXPECT_EQ(Codes(), (std::vector<int32_t>{ErrDeviceUnavailable, ErrNotAvailable, ErrFile}));
  EXPECT_FALSE(FileExists(path));
  EXPECT_EQ(Tavro_Release(other), 1);
  TvDestroyWindow(otherWindow);
}

// With a parent set, the flag asks for a preview window inside it; a parent that is gone makes
// that fail with 4, while without the flag no window is made and the recording runs.
TEST_F(Recording, TheWindowFlagOpensThePreviewWindow) {
  const HWND parent = TvCreateWindow(nullptr, 0, 0, 200, 100, "parent");
  ASSERT_NE(parent, nullptr);
  ASSERT_EQ(TvDestroyWindow(parent), 1);
  ASSERT_EQ(Tavro_SetPreviewWindow(handle, parent, 0, 0, kWidth, kHeight), 1);
  EXPECT_EQ(Tavro_Record(handle, path.c_str(), 0, 1), 0);
  EXPECT_EQ(Codes(), std::vector<int32_t>{ErrWindowOrPreset});
  EXPECT_FALSE(FileExists(path));

  ASSERT_EQ(Tavro_Record(handle, path.c_str(), 0, 0), 1);
  ASSERT_TRUE(WaitForRecordingDone(window));
  ASSERT_EQ(Tavro_StopPreview(handle), 1);
  EXPECT_EQ(CompleteAviFrames(path), 2);
  EXPECT_TRUE(Codes().empty());
}

TEST(RecordingWithoutCamera, AnUnknownHandleRecordsNothing) {
  const std::string path = TempPath("nobody.avi");
  EXPECT_EQ(Tavro_Record(0x7fffffff, path.c_str(), 0, 0), 0);
  EXPECT_EQ(Tavro_RecordW(0x7fffffff, Wide(path).c_str(), 0, 0), 0);
  EXPECT_FALSE(FileExists(path));
}

// A process killed while it records leaves a file whose header tells what was recorded up to
// its last update, at most a second before the kill, and that ffprobe decodes that far.
TEST(KilledRecording, LeavesAFileReadableUpToItsLastSecond) {
  tv::camsim::Configure(acquisition_test::ChartCamera());
  const std::string path = output_acceptance::TestFilePath(".avi");
  const pid_t child = tavro::test::StartChild([&path] {
    const uint32_t camera = Tavro_Initialize(nullptr);
    if (Tavro_SetCaptureWindowEx(camera, 1600, 0, kWidth, 1200, 0, kHeight) != 1 ||
        Tavro_Record(camera, path.c_str(), 10000, 0) != 1) {
      return 1;
    }
    for (;;) pause();
  });
  ASSERT_GT(child, 0);
  // 3 s of recording, counted from its first frame.
  const bool recording = output_acceptance::WaitForFrames(path, 1);
  if (recording) std::this_thread::sleep_for(std::chrono::seconds(3));
  ASSERT_EQ(kill(child, SIGKILL), 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended before the kill with " << status;
  ASSERT_TRUE(recording);

  // The header tells the frames and the rate measured up to its last update: at least 2 s of the
  // 3 s recorded, and no more than there was.
  const std::vector<uint8_t> file = output_test::ReadBytes(path);
  ASSERT_GE(file.size(), output_acceptance::kAviHeaderBytes);
  const uint32_t counted = output_test::U32At(file, 48);              // dwTotalFrames
  const double secondsPerFrame = output_test::U32At(file, 32) / 1e6;  // dwMicroSecPerFrame
  EXPECT_GE(counted * secondsPerFrame, 2.0) << counted << " frames of " << secondsPerFrame << " s";
  EXPECT_LE(counted * secondsPerFrame, 3.5) << counted << " frames of " << secondsPerFrame << " s";
  auto stream = output_test::ProbeVideoStream(path);
  EXPECT_EQ(stream["codec_name"], "rawvideo");
  const uint32_t frames = static_cast<uint32_t>(std::stoul(stream["nb_read_frames"]));
  // Frames written after the last update may be read as well.
  EXPECT_GE(frames, counted) << "every frame the header counts is decoded";
}

}  // namespace

namespace {

// A disk that fills during the recording (here the process's file size limit, room for the
// header and three and a half frames): the recording stops at the frame that could not be
// written, the file is finished with the frames written whole and its header counts just those,
// and the failure is reported with 12, recorded, posted and in the end message.
TEST(RecordingOnAFullDisk, EndsWithTheFramesWrittenAndReportsTwelve) {
  const std::string path = output_acceptance::TestFilePath(".avi");
  int frames[2] = {-1, -1};  // the end message's frames and code, from the child
  int report[2];
  ASSERT_EQ(pipe(report), 0);
  const int child = tavro::test::RunInChild([&path, &report] {
    tv::camsim::Configure(acquisition_test::ChartCamera());
    const HWND window = TvCreateMessageWindow();
    const uint32_t camera = Tavro_Initialize(window);
    if (camera == 0 || acquisition_test::SetChartWindow(camera) != 1) return 10;
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{
        output_acceptance::kAviHeaderBytes + 7 * output_acceptance::kAviChunkBytes / 2,
        RLIM_INFINITY};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 11;
    if (Tavro_Record(camera, path.c_str(), kLongMs, 0) != 1) return 12;
    std::vector<int32_t> posted;
    TvMessage message{};
    while (TvGetMessage(&message, window, 30000) == 1 && message.message != TAVRO_MSG_RECORD_DONE) {
      if (message.message == TAVRO_MSG_ERROR)
        posted.push_back(static_cast<int32_t>(message.lParam));
    }
    if (message.message != TAVRO_MSG_RECORD_DONE) return 1;
    if (posted != std::vector<int32_t>{ErrFile}) return 2;
    if (Tavro_GetLastError(camera) != ErrFile || Tavro_GetLastError(camera) != 0) return 3;
    const int done[2] = {static_cast<int>(message.wParam), static_cast<int>(message.lParam)};
    if (write(report[1], done, sizeof done) != sizeof done) return 4;
    Tavro_Release(camera);
    return 0;
  });
  close(report[1]);
  EXPECT_EQ(read(report[0], frames, sizeof frames), static_cast<ssize_t>(sizeof frames));
  close(report[0]);
  ASSERT_EQ(child, 0);
  EXPECT_EQ(frames[0], 3) << "frames in the end message";
  EXPECT_EQ(frames[1], ErrFile);
  EXPECT_EQ(CompleteAviFrames(path), 3);
}

}  // namespace
