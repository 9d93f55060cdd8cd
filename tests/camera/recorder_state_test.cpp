// One recording on a clock the test sets: when it ends, what its file holds however it ended,
// and frames that do not belong to it.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <csignal>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "camera/recorder_state.h"
#include "imaging/dib_image.h"
#include "platform/child_process.h"
#include "support/isolation.h"

namespace {

constexpr int kWidth = 10;  // 30 bytes a row, padded to 32
constexpr int kHeight = 4;
constexpr uint32_t kFrameBytes = kHeight * 32;
constexpr uint32_t kChunkBytes = 8 + kFrameBytes;
constexpr uint32_t kT0 = 5000;

std::string TempPath(const std::string& name) { return tavro::test::ProcessTempDir() + "/" + name; }

std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

uint32_t U32At(const std::vector<uint8_t>& b, size_t offset) {
  return b[offset] | b[offset + 1] << 8 | b[offset + 2] << 16 | uint32_t{b[offset + 3]} << 24;
}

// The length of a finished file of n frames.
size_t FileBytes(uint32_t n) { return 232 + n * kChunkBytes + 8 + 16 * n; }

// A finished file of n frames: size, counts and one index entry per frame chunk.
void ExpectFinishedFile(const std::vector<uint8_t>& file, uint32_t n) {
  ASSERT_EQ(file.size(), FileBytes(n));
  EXPECT_EQ(U32At(file, 4), file.size() - 8);
  EXPECT_EQ(U32At(file, 48), n);   // dwTotalFrames
  EXPECT_EQ(U32At(file, 140), n);  // dwLength
  EXPECT_EQ(U32At(file, 224), 4 + n * kChunkBytes);
  const size_t index = 232 + n * kChunkBytes;
  EXPECT_EQ(U32At(file, index + 4), 16 * n);
  for (uint32_t k = 0; k < n; ++k) {
    EXPECT_EQ(U32At(file, index + 8 + 16 * k + 8), 4 + k * kChunkBytes) << "frame " << k;
  }
}

struct Timing {
  uint32_t microSecPerFrame;  // offset 32
  uint32_t scale;             // offset 128
};
Timing TimingOf(const std::vector<uint8_t>& file) { return {U32At(file, 32), U32At(file, 128)}; }

class RecorderState : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(image.Create(kWidth, kHeight, 24), 1);
    for (int64_t i = 0; i < image.PixelBytes(); ++i) image.Bits()[i] = static_cast<uint8_t>(i);
  }

  // Begins path for duration and makes the work buffers.
  void Begin(RECORDERSTATE& state, int32_t duration) {
    ASSERT_EQ(state.Begin(path.c_str(), kWidth, kHeight, duration), 1);
    ASSERT_EQ(state.CreateWorkBuffers(), 1);
  }

  CDibImage image;
  std::string path = TempPath("recording.avi");
};

TEST_F(RecorderState, ADurationOfZeroEndsWithTheSecondFrame) {
  RECORDERSTATE state;
  Begin(state, 0);
  EXPECT_FALSE(state.AddFrame(&image, kT0));
  EXPECT_TRUE(state.AddFrame(&image, kT0 + 10));
  ASSERT_EQ(state.Finish(), 1);
  ExpectFinishedFile(ReadBytes(path), 2);
}

// The frame that crosses the end time is still written; the rate covers the first frame to it.
TEST_F(RecorderState, TenFramesOverTwoSecondsMeasureFiveFramesPerSecond) {
  RECORDERSTATE state;
  Begin(state, 1999);
  for (uint32_t k = 0; k < 9; ++k) EXPECT_FALSE(state.AddFrame(&image, kT0 + 200 * k)) << k;
  EXPECT_TRUE(state.AddFrame(&image, kT0 + 2000));
  ASSERT_EQ(state.Finish(), 1);
  const std::vector<uint8_t> file = ReadBytes(path);
  ExpectFinishedFile(file, 10);
  EXPECT_EQ(TimingOf(file).microSecPerFrame, 200000u);
  EXPECT_EQ(TimingOf(file).scale, 2000000u);
}

TEST_F(RecorderState, ARecordingStoppedBeforeItsTimeKeepsEveryFrameAndItsRate) {
  RECORDERSTATE state;
  Begin(state, 60000);
  for (uint32_t k = 0; k < 3; ++k) EXPECT_FALSE(state.AddFrame(&image, kT0 + 100 * k));
  ASSERT_EQ(state.Finish(), 1);
  const std::vector<uint8_t> file = ReadBytes(path);
  ExpectFinishedFile(file, 3);
  // 3 frames over 200 ms: 1500 hundredths of a frame per second.
  EXPECT_EQ(TimingOf(file).microSecPerFrame, 100000000u / 1500);
  EXPECT_EQ(TimingOf(file).scale, 1000000000u / 1500);
}

// Nothing can be measured from one frame, or none; a rate below one frame per 100 s rounds to 0.
TEST_F(RecorderState, WithoutAMeasurableRateTheNominalTimingIsWritten) {
  struct Case {
    const char* name;
    std::vector<uint32_t> frameTimes;
  };
  const Case cases[] = {
      {"no frame", {}},
      {"one frame", {kT0}},
      {"two frames over 300 s", {kT0, kT0 + 300000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RECORDERSTATE state;
    Begin(state, 1000000);
    for (uint32_t t : c.frameTimes) EXPECT_FALSE(state.AddFrame(&image, t));
    ASSERT_EQ(state.Finish(), 1);
    const std::vector<uint8_t> file = ReadBytes(path);
    ExpectFinishedFile(file, static_cast<uint32_t>(c.frameTimes.size()));
    EXPECT_EQ(TimingOf(file).microSecPerFrame, 33333u);
    EXPECT_EQ(TimingOf(file).scale, 333333u);
  }
}

// A file of a size limit that holds three frames ends with the third, long before its time.
TEST_F(RecorderState, TheRecordingEndsWhenTheFileHasNoRoomForAnotherFrame) {
  RECORDERSTATE state(FileBytes(3));
  Begin(state, 60000);
  EXPECT_FALSE(state.AddFrame(&image, kT0));
  EXPECT_FALSE(state.AddFrame(&image, kT0 + 10));
  EXPECT_TRUE(state.AddFrame(&image, kT0 + 20));
  ASSERT_EQ(state.Finish(), 1);
  ExpectFinishedFile(ReadBytes(path), 3);
}

TEST_F(RecorderState, TheEndTimeHoldsAcrossTheClocksWrap) {
  RECORDERSTATE state;
  Begin(state, 100);
  const uint32_t start = 0xFFFFFFF0u;
  EXPECT_FALSE(state.AddFrame(&image, start));
  EXPECT_FALSE(state.AddFrame(&image, start + 100));  // past the wrap, at the end time
  EXPECT_TRUE(state.AddFrame(&image, start + 101));
  ASSERT_EQ(state.Finish(), 1);
  ExpectFinishedFile(ReadBytes(path), 3);
}

// An output image that changed size or went missing meanwhile is not written, and the frames
// that are written stay whole.
TEST_F(RecorderState, AFrameOfAnotherSizeOrNoneIsNotWritten) {
  RECORDERSTATE state;
  Begin(state, 60000);
  CDibImage larger;
  ASSERT_EQ(larger.Create(kWidth * 2, kHeight, 24), 1);
  EXPECT_FALSE(state.AddFrame(&larger, kT0));
  EXPECT_FALSE(state.AddFrame(nullptr, kT0 + 10));
  EXPECT_FALSE(state.AddFrame(&image, kT0 + 20));
  EXPECT_EQ(state.writer.FrameCount(), 1u);
  ASSERT_EQ(state.Finish(), 1);
  ExpectFinishedFile(ReadBytes(path), 1);
}

TEST_F(RecorderState, WithoutWorkBuffersNoFrameIsWritten) {
  RECORDERSTATE state;
  ASSERT_EQ(state.Begin(path.c_str(), kWidth, kHeight, 0), 1);
  state.AddFrame(&image, kT0);
  EXPECT_EQ(state.writer.FrameCount(), 0u);
  ASSERT_EQ(state.Finish(), 1);
  ExpectFinishedFile(ReadBytes(path), 0);
}

TEST_F(RecorderState, AFileThatCannotBeOpenedDoesNotBegin) {
  RECORDERSTATE state;
  EXPECT_EQ(state.Begin(TempPath("missing/dir/recording.avi").c_str(), kWidth, kHeight, 0), 0);
  EXPECT_FALSE(state.writer.IsOpen());
  EXPECT_EQ(state.Finish(), 0);
}

// What the header says of a file not yet finished: the frames written and the sizes that cover
// them, so that a reader takes the file as it stands.
void ExpectHeaderOf(const std::vector<uint8_t>& file, uint32_t n) {
  EXPECT_EQ(U32At(file, 48), n);   // dwTotalFrames
  EXPECT_EQ(U32At(file, 140), n);  // dwLength
  EXPECT_EQ(U32At(file, 224), 4 + n * kChunkBytes);
  EXPECT_EQ(U32At(file, 4), 224 + n * kChunkBytes);  // the file up to frame n, without index
}

// The first frame and then every frame kHeaderUpdateMs after the last update bring the header
// up to date, with the rate measured so far; the frames between leave it as it was.
TEST_F(RecorderState, TheHeaderKeepsUpWithTheFramesWhileRecording) {
  RECORDERSTATE state;
  Begin(state, 60000);
  const uint32_t update = RECORDERSTATE::kHeaderUpdateMs;
  EXPECT_FALSE(state.AddFrame(&image, kT0));
  ExpectHeaderOf(ReadBytes(path), 1);
  EXPECT_FALSE(state.AddFrame(&image, kT0 + update / 2));
  EXPECT_FALSE(state.AddFrame(&image, kT0 + update - 1));
  ExpectHeaderOf(ReadBytes(path), 1);
  EXPECT_FALSE(state.AddFrame(&image, kT0 + update));
  std::vector<uint8_t> file = ReadBytes(path);
  ExpectHeaderOf(file, 4);
  // 4 frames over kHeaderUpdateMs.
  const uint32_t rate = 4 * 100000 / update;
  EXPECT_EQ(TimingOf(file).microSecPerFrame, 100000000u / rate);
  EXPECT_FALSE(state.AddFrame(&image, kT0 + 2 * update - 1));
  ExpectHeaderOf(ReadBytes(path), 4);
  EXPECT_FALSE(state.AddFrame(&image, kT0 + 2 * update));
  ExpectHeaderOf(ReadBytes(path), 6);
  ASSERT_EQ(state.Finish(), 1);
  ExpectFinishedFile(ReadBytes(path), 6);
}

// A file that stops growing (here the process's file size limit) ends the recording at the
// frame that could not be written, and the file is reported not whole; what reached it is a
// finished file of the frames written whole, its header counting just those.
TEST_F(RecorderState, AFailedWriteEndsTheRecording) {
  const std::string target = path;
  const int result = tavro::test::RunInChild([&] {
    // Room for the header and two frames; past it a write fails instead of raising a signal.
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{232 + 2 * kChunkBytes + kChunkBytes / 2, RLIM_INFINITY};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 10;
    RECORDERSTATE state;
    if (state.Begin(target.c_str(), kWidth, kHeight, 60000) != 1) return 11;
    if (state.CreateWorkBuffers() != 1) return 12;
    if (state.AddFrame(&image, kT0) || state.AddFrame(&image, kT0 + 10)) return 1;
    if (!state.AddFrame(&image, kT0 + 20)) return 2;
    return state.Finish() == 0 ? 0 : 3;
  });
  EXPECT_EQ(result, 0);
  ExpectFinishedFile(ReadBytes(target), 2);
}

}  // namespace
