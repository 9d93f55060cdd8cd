/*
 * Checks AviWriter by recording uncompressed 24-bit frames, reading the file back and comparing
 * values at fixed offsets. A recording runs BeginAviFile, WriteAviFrame once per frame, then
 * FinishAviFile, which replaces the placeholder sizes and counts, sets the timing and adds the
 * index. NumberedFrame makes the contents that WriteFrames records and ExpectCompleteFile expects
 * again, so both must count frames from 0. The offsets rest on a 232-byte header: the first frame
 * chunk starts there, right after the "movi" word at 228.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "file_readers.h"
#include "media_probe.h"
#include "output/avi_writer.h"
#include "support/isolation.h"

namespace {

using namespace output_test;

std::string TempPath(const std::string& name) { return tavro::test::ProcessTempDir() + "/" + name; }

// The range is not checked: offset + 4 must lie within the file, so callers compare the file's
// size first.
std::string FourCCAt(const std::vector<uint8_t>& file, size_t offset) {
  return std::string(file.begin() + offset, file.begin() + offset + 4);
}

// Worked out apart from the writer, so that the two can be compared. Rows are rounded up to a
// multiple of four bytes: a width of 170 gives 510 + 3 = 513, and clearing the low two bits leaves
// 512.
uint32_t FrameBytesFor(int width, int height) {
  return static_cast<uint32_t>(height) * ((3 * width + 3) & ~3);
}

// Frame k is filled with bytes k + 1, k + 2, ...
std::vector<uint8_t> NumberedFrame(uint32_t bytes, int k) {
  std::vector<uint8_t> frame(bytes);
  // The cast wraps at 256, so byte 255 of frame 0 is 0. Neighbouring frames differ in each byte,
  // which exposes a frame that was swapped, repeated or shifted.
  for (uint32_t i = 0; i < bytes; ++i) frame[i] = static_cast<uint8_t>(k + 1 + i);
  return frame;
}

// Writes frames numbered 0 .. frames - 1.
void WriteFrames(AviWriter& writer, int frames) {
  // Needs a begun file, since FrameBytes() supplies the buffer size. The ASSERT is why the helper
  // returns void.
  for (int k = 0; k < frames; ++k) {
    ASSERT_EQ(writer.WriteAviFrame(NumberedFrame(writer.FrameBytes(), k).data()), 1) << k;
  }
}

// A finished file of n frames of frameBytes: sizes, counts, chunks and index agree.
void ExpectCompleteFile(const std::vector<uint8_t>& file, uint32_t frameBytes, uint32_t n) {
  // A chunk is its four-character name, a 32-bit size and the frame's bytes.
  const size_t chunk = 8 + size_t{frameBytes};
  // Header, chunks, index header and 16 bytes per index entry. Three 8 x 4 frames of 96 bytes give
  // 232 + 3 * 104 + 8 + 48 = 600. A mismatch returns here, so the reads below stay inside the
  // vector.
  ASSERT_EQ(file.size(), 232 + n * chunk + 8 + 16 * n);
  EXPECT_EQ(FourCCAt(file, 0), "RIFF");
  // A RIFF size leaves out the eight bytes of its own name and size field.
  EXPECT_EQ(U32At(file, 4), file.size() - 8);
  EXPECT_EQ(U32At(file, 48), n);   // dwTotalFrames
  EXPECT_EQ(U32At(file, 140), n);  // dwLength
  // The list's size counts the four bytes of "movi" as well as the chunks, so it is 4 for a file
  // without frames.
  EXPECT_EQ(U32At(file, 224), 4 + n * chunk);
  for (uint32_t k = 0; k < n; ++k) {
    const size_t at = 232 + k * chunk;
    EXPECT_EQ(FourCCAt(file, at), "00db");
    EXPECT_EQ(U32At(file, at + 4), frameBytes);
    const std::vector<uint8_t> data(file.begin() + at + 8, file.begin() + at + chunk);
    EXPECT_EQ(data, NumberedFrame(frameBytes, static_cast<int>(k))) << "frame " << k;
  }
  const size_t index = 232 + n * chunk;
  EXPECT_EQ(FourCCAt(file, index), "idx1");
  EXPECT_EQ(U32At(file, index + 4), 16 * n);
  for (uint32_t k = 0; k < n; ++k) {
    const size_t entry = index + 8 + 16 * k;
    EXPECT_EQ(FourCCAt(file, entry), "00db");
    EXPECT_EQ(U32At(file, entry + 4), 0x10u);  // key frame
    // Offsets count from the "movi" word at 228, not from the start of the file: frame 0 at 232
    // gives 4, and each further frame adds one chunk.
    EXPECT_EQ(U32At(file, entry + 8), 4 + k * chunk) << "offset from \"movi\" of frame " << k;
    EXPECT_EQ(U32At(file, entry + 12), frameBytes);
  }
}

// Pins the header field by field for a width whose rows need no padding: 640 * 3 = 1920 bytes,
// times 480 rows is 921600.
TEST(AviWriter, Writes640x480FramesInTheExactLayout) {
  const std::string path = TempPath("vga.avi");
  AviWriter writer;
  ASSERT_EQ(writer.BeginAviFile(path.c_str(), 640, 480), 1);
  EXPECT_EQ(writer.FrameBytes(), 921600u);
  WriteFrames(writer, 3);
  // Three frames in 150 ms are 3 * 100000 / 150 = 2000 hundredths of a frame per second.
  ASSERT_EQ(writer.FinishAviFile(AviWriter::MeasuredRate(3, 150)), 1);  // 20 frames per second

  const std::vector<uint8_t> f = ReadBytes(path);
  ExpectCompleteFile(f, 921600, 3);
  EXPECT_EQ(FourCCAt(f, 8), "AVI ");
  EXPECT_EQ(FourCCAt(f, 12), "LIST");
  // The header list runs from 20 to 220, where the movie list begins. A field added to or dropped
  // from a header would move the offsets after it.
  EXPECT_EQ(U32At(f, 16), 200u);
  EXPECT_EQ(FourCCAt(f, 20), "hdrl");
  EXPECT_EQ(FourCCAt(f, 24), "avih");
  EXPECT_EQ(U32At(f, 28), 56u);
  // Main header.
  EXPECT_EQ(U32At(f, 32), 50000u);        // microseconds per frame at 20 fps
  // Finishing leaves this field at the nominal 30 frames per second, although the frame time
  // before it now follows the measured 20.
  EXPECT_EQ(U32At(f, 36), 921600u * 30);  // frame size x nominal rate
  EXPECT_EQ(U32At(f, 40), 0u);
  EXPECT_EQ(U32At(f, 44), 0x10010u);  // has index, was capture file
  EXPECT_EQ(U32At(f, 52), 0u);
  EXPECT_EQ(U32At(f, 56), 1u);       // one stream
  EXPECT_EQ(U32At(f, 60), 921608u);  // suggested buffer: a chunk with its header
  EXPECT_EQ(U32At(f, 64), 640u);
  EXPECT_EQ(U32At(f, 68), 480u);
  for (size_t at = 72; at < 88; at += 4) EXPECT_EQ(U32At(f, at), 0u) << at;
  // Stream list and header.
  EXPECT_EQ(FourCCAt(f, 88), "LIST");
  // The stream list ends where the header list does: 96 + 124 = 220.
  EXPECT_EQ(U32At(f, 92), 124u);
  EXPECT_EQ(FourCCAt(f, 96), "strl");
  EXPECT_EQ(FourCCAt(f, 100), "strh");
  EXPECT_EQ(U32At(f, 104), 64u);
  EXPECT_EQ(FourCCAt(f, 108), "vids");
  EXPECT_EQ(FourCCAt(f, 112), "DIB ");
  for (const size_t at : {116, 120, 124, 136, 148, 152}) EXPECT_EQ(U32At(f, at), 0u) << at;
  // A player divides rate by scale: 10000000 / 500000 = 20 frames per second.
  EXPECT_EQ(U32At(f, 128), 500000u);    // scale: 10^7 / 20
  EXPECT_EQ(U32At(f, 132), 10000000u);  // rate
  EXPECT_EQ(U32At(f, 144), 921608u);
  for (size_t at = 156; at < 172; at += 4) EXPECT_EQ(U32At(f, at), 0u) << at;
  // Stream format: a 24-bit bottom-up bitmap header.
  EXPECT_EQ(FourCCAt(f, 172), "strf");
  EXPECT_EQ(U32At(f, 176), 40u);
  EXPECT_EQ(U32At(f, 180), 40u);
  EXPECT_EQ(U32At(f, 184), 640u);
  // A positive height marks the rows as stored bottom-up; a negative one would mean top-down.
  EXPECT_EQ(U32At(f, 188), 480u);
  EXPECT_EQ(U16At(f, 192), 1);
  EXPECT_EQ(U16At(f, 194), 24);
  // Zero compression means plain RGB, for which the image size may stay zero too.
  for (size_t at = 196; at < 220; at += 4) EXPECT_EQ(U32At(f, at), 0u) << at;
  EXPECT_EQ(FourCCAt(f, 220), "LIST");
  EXPECT_EQ(FourCCAt(f, 228), "movi");
  EXPECT_EQ(U32At(f, 232 + 3 * 921608 + 8 + 8), 4u);  // first index entry's offset
}

// Reads the file while the writer still has it open, so the whole header must have reached the
// file by the time BeginAviFile returns.
TEST(AviWriter, ABegunFileHoldsPlaceholdersAndTheNominalTiming) {
  const std::string path = TempPath("begun.avi");
  AviWriter writer;
  ASSERT_EQ(writer.BeginAviFile(path.c_str(), 16, 8), 1);
  const std::vector<uint8_t> f = ReadBytes(path);
  ASSERT_EQ(f.size(), 232u);
  EXPECT_EQ(U32At(f, 4), 0u);         // RIFF size
  EXPECT_EQ(U32At(f, 224), 0u);       // movie list size
  EXPECT_EQ(U32At(f, 48), 0u);        // frames
  EXPECT_EQ(U32At(f, 140), 0u);       // length
  EXPECT_EQ(U32At(f, 32), 33333u);    // 10^6 / 30
  EXPECT_EQ(U32At(f, 128), 333333u);  // 10^7 / 30
  EXPECT_EQ(U32At(f, 36), FrameBytesFor(16, 8) * 30);
}

TEST(AviWriter, PadsRowsToTheBitmapStride) {
  const std::string path = TempPath("w170.avi");
  AviWriter writer;
  ASSERT_EQ(writer.BeginAviFile(path.c_str(), 170, 3), 1);
  EXPECT_EQ(writer.FrameBytes(), 3u * 512);  // 510 bytes of pixels per row, padded to 512
  WriteFrames(writer, 2);
  ASSERT_EQ(writer.FinishAviFile(0), 1);
  const std::vector<uint8_t> f = ReadBytes(path);
  ExpectCompleteFile(f, 1536, 2);
  EXPECT_EQ(U32At(f, 60), 1544u);
  EXPECT_EQ(U32At(f, 144), 1544u);
}

// One row of the rate table: frames recorded, the milliseconds they took and the rate expected
// from them.
struct RateCase {
  uint32_t frames, elapsedMs;
  uint32_t rate;  // hundredths of a frame per second
};

class AviMeasuredRate : public testing::TestWithParam<RateCase> {};

// The rate is frames * 100000 / elapsedMs, rounded down, so 10 frames in 2000 ms give 500. No
// frames or no elapsed time give 0, and a result beyond 32 bits is held at UINT32_MAX. The product
// needs more than 32 bits: 4000000000 * 100000 over 100000 ms must come back as 4000000000.
TEST_P(AviMeasuredRate, CountsHundredthsOfAFramePerSecond) {
  const RateCase c = GetParam();
  EXPECT_EQ(AviWriter::MeasuredRate(c.frames, c.elapsedMs), c.rate);
}

INSTANTIATE_TEST_SUITE_P(
    Rates, AviMeasuredRate,
    testing::Values(RateCase{10, 2000, 500}, RateCase{30, 1000, 3000}, RateCase{1, 100000, 1},
                    RateCase{1, 100001, 0},  // under one frame per 100 seconds
                    RateCase{0, 500, 0}, RateCase{5, 0, 0},
                    RateCase{4000000000u, 1, UINT32_MAX},  // formed without overflow
                    RateCase{4000000000u, 100000, 4000000000u}));

// A rate in hundredths of a frame per second and the two header fields it leads to, both rounded
// down: 10^8 / rate microseconds per frame and 10^9 / rate as scale. For 2997 the first is
// 33366.7, stored as 33366. A rate of 0 stands for the nominal 3000.
struct TimingCase {
  uint32_t rate;
  uint32_t microSecPerFrame, scale;
};

class AviTiming : public testing::TestWithParam<TimingCase> {};

// The cases share one file name, which works because beginning a file truncates what the case
// before left there.
TEST_P(AviTiming, FinishingWritesFrameTimeAndScaleOfTheRate) {
  const TimingCase c = GetParam();
  const std::string path = TempPath("timing.avi");
  AviWriter writer;
  ASSERT_EQ(writer.BeginAviFile(path.c_str(), 4, 2), 1);
  WriteFrames(writer, 1);
  ASSERT_EQ(writer.FinishAviFile(c.rate), 1);
  const std::vector<uint8_t> f = ReadBytes(path);
  EXPECT_EQ(U32At(f, 32), c.microSecPerFrame);
  EXPECT_EQ(U32At(f, 128), c.scale);
  EXPECT_EQ(U32At(f, 132), 10000000u);
}

INSTANTIATE_TEST_SUITE_P(Rates, AviTiming,
                         testing::Values(TimingCase{500, 200000, 2000000},  // 10 frames in 2 s
                                         TimingCase{2997, 33366, 333667},
                                         TimingCase{3000, 33333, 333333},
                                         TimingCase{0, 33333, 333333}));  // unmeasured: nominal

// Fewer frames than planned (the recording was stopped): the file still gets its index and the
// true counts.
TEST(AviWriter, AnEarlyFinishLeavesACompleteFile) {
  const std::string path = TempPath("early.avi");
  AviWriter writer;
  ASSERT_EQ(writer.BeginAviFile(path.c_str(), 32, 16), 1);
  WriteFrames(writer, 2);  // of, say, ten planned
  ASSERT_EQ(writer.FinishAviFile(AviWriter::MeasuredRate(2, 70)), 1);
  EXPECT_FALSE(writer.IsOpen());
  ExpectCompleteFile(ReadBytes(path), FrameBytesFor(32, 16), 2);
}

TEST(AviWriter, AFileWithoutFramesIsStillComplete) {
  const std::string path = TempPath("empty.avi");
  AviWriter writer;
  ASSERT_EQ(writer.BeginAviFile(path.c_str(), 32, 16), 1);
  ASSERT_EQ(writer.FinishAviFile(0), 1);
  const std::vector<uint8_t> f = ReadBytes(path);
  // What remains is the header and an index without entries, 232 + 8 = 240 bytes.
  ExpectCompleteFile(f, FrameBytesFor(32, 16), 0);
  EXPECT_EQ(U32At(f, 32), 33333u);
}

// The inner scope ends the writer's life before the file is read. No rate was handed over, so the
// nominal frame time stays.
TEST(AviWriter, AWriterDestroyedWhileRecordingFinishesItsFile) {
  const std::string path = TempPath("destroyed.avi");
  {
    AviWriter writer;
    ASSERT_EQ(writer.BeginAviFile(path.c_str(), 8, 4), 1);
    WriteFrames(writer, 3);
  }
  const std::vector<uint8_t> f = ReadBytes(path);
  ExpectCompleteFile(f, FrameBytesFor(8, 4), 3);
  EXPECT_EQ(U32At(f, 32), 33333u);
}

// The second begin has to complete the first file and start the frame count anew, or the second
// file's index and counts would include frames of the first. The two frame sizes differ, 96 and 72
// bytes, so a size carried over would show.
TEST(AviWriter, BeginningAgainFinishesTheFileStillOpen) {
  const std::string first = TempPath("first.avi"), second = TempPath("second.avi");
  AviWriter writer;
  ASSERT_EQ(writer.BeginAviFile(first.c_str(), 8, 4), 1);
  WriteFrames(writer, 2);
  ASSERT_EQ(writer.BeginAviFile(second.c_str(), 12, 2), 1);
  EXPECT_EQ(writer.FrameCount(), 0u);
  WriteFrames(writer, 1);
  ASSERT_EQ(writer.FinishAviFile(0), 1);
  ExpectCompleteFile(ReadBytes(first), FrameBytesFor(8, 4), 2);
  ExpectCompleteFile(ReadBytes(second), FrameBytesFor(12, 2), 1);
}

// The format's sizes are 32-bit: the writer stops taking frames before the file would pass its
// limit (4 GiB; a small one here), and the file it finishes stays within it.
TEST(AviWriter, StopsBeforeTheFileWouldPassItsSizeLimit) {
  const uint32_t frameBytes = FrameBytesFor(8, 4);
  const uint64_t threeFrames = 232 + 3 * (8 + frameBytes) + 8 + 3 * 16;
  // The first limit is exactly the finished size with three frames, 600 bytes. A fourth frame
  // costs a chunk of 104 and an index entry of 16, so 720 would be needed and the second limit,
  // 719, is one byte short. Both must stop at three, which shows that room for the index is
  // counted before a frame is taken.
  for (const uint64_t limit : {threeFrames, threeFrames + 8 + frameBytes + 16 - 1}) {
    const std::string path = TempPath("limit.avi");
    AviWriter writer(limit);
    ASSERT_EQ(writer.BeginAviFile(path.c_str(), 8, 4), 1);
    WriteFrames(writer, 3);
    EXPECT_TRUE(writer.IsFull());
    EXPECT_EQ(writer.WriteAviFrame(NumberedFrame(frameBytes, 3).data()), 0);
    // A refused frame is not counted, so finishing still writes an index that matches the chunks.
    EXPECT_EQ(writer.FrameCount(), 3u);
    ASSERT_EQ(writer.FinishAviFile(0), 1);
    const std::vector<uint8_t> f = ReadBytes(path);
    EXPECT_LE(f.size(), limit);
    ExpectCompleteFile(f, frameBytes, 3);
  }
}

TEST(AviWriter, RefusesAFrameSizeThatCannotFitOrIsNotPositive) {
  const std::string path = TempPath("refused.avi");
  AviWriter small(232 + 8 + 96 + 8 + 16 - 1);  // one 8 x 4 frame needs one byte more
  EXPECT_EQ(small.BeginAviFile(path.c_str(), 8, 4), 0);
  AviWriter writer;
  EXPECT_EQ(writer.BeginAviFile(path.c_str(), 0, 4), 0);
  EXPECT_EQ(writer.BeginAviFile(path.c_str(), 4, -1), 0);
  // 300000 bytes per row times 100000 rows is 3 * 10^10, so the size has to be formed in more than
  // 32 bits to be refused reliably.
  EXPECT_EQ(writer.BeginAviFile(path.c_str(), 100000, 100000), 0);  // a frame above 4 GiB
  // Refusal comes before the file is created, so a bad size leaves nothing behind.
  EXPECT_FALSE(FileExists(path));
}

TEST(AviWriter, FailsWithoutAFileAndTakesNoFrames) {
  AviWriter writer;
  EXPECT_EQ(writer.BeginAviFile(TempPath("missing folder/x.avi").c_str(), 8, 4), 0);
  EXPECT_EQ(writer.BeginAviFile("", 8, 4), 0);
  EXPECT_FALSE(writer.IsOpen());
  const std::vector<uint8_t> frame(96);
  EXPECT_EQ(writer.WriteAviFrame(frame.data()), 0);
  EXPECT_EQ(writer.FinishAviFile(0), 0);
  ASSERT_EQ(writer.BeginAviFile(TempPath("null_frame.avi").c_str(), 8, 4), 1);
  // A null frame is refused without being counted, even though the file is open.
  EXPECT_EQ(writer.WriteAviFrame(nullptr), 0);
  EXPECT_EQ(writer.FrameCount(), 0u);
}

TEST(AviWriter, TruncatesAnExistingFile) {
  const std::string path = TempPath("existing.avi");
  // The temporary stream closes at the end of this statement. The finished file has only 360
  // bytes, so any of the 100000 old ones left behind would fail the size check.
  std::ofstream(path, std::ios::binary) << std::string(100000, 'x');
  AviWriter writer;
  ASSERT_EQ(writer.BeginAviFile(path.c_str(), 8, 4), 1);
  WriteFrames(writer, 1);
  ASSERT_EQ(writer.FinishAviFile(0), 1);
  ExpectCompleteFile(ReadBytes(path), FrameBytesFor(8, 4), 1);
}

TEST(AviWriter, ABeginWhoseHeaderCannotReachTheDiskFails) {
  // On Linux /dev/full opens normally but fails each write for lack of space, so only the header
  // write can make the begin fail.
  if (!FileExists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  AviWriter writer;
  ASSERT_EQ(writer.BeginAviFile("/dev/full", 8, 4), 0);  // the header does not get through
  EXPECT_FALSE(writer.IsOpen());
}

TEST(AviWriter, FfprobeReadsTheFile) {
  if (!HasProgram(kFfprobe)) GTEST_SKIP() << "ffprobe is not installed";
  // Rows of 64 pixels take 192 bytes and need no padding; rows of 170 take 510 and are padded to
  // 512.
  for (const int width : {64, 170}) {
    const std::string path = TempPath("probe" + std::to_string(width) + ".avi");
    AviWriter writer;
    ASSERT_EQ(writer.BeginAviFile(path.c_str(), width, 48), 1);
    WriteFrames(writer, 5);
    ASSERT_EQ(writer.FinishAviFile(AviWriter::MeasuredRate(5, 400)), 1);
    const std::map<std::string, std::string> stream = ProbeVideoStream(path);
    // Looking before at() turns a missing key into a failed comparison instead of an exception.
    EXPECT_EQ(stream.count("codec_name") ? stream.at("codec_name") : "", "rawvideo");
    EXPECT_EQ(stream.count("pix_fmt") ? stream.at("pix_fmt") : "", "bgr24");
    EXPECT_EQ(stream.count("width") ? stream.at("width") : "", std::to_string(width));
    EXPECT_EQ(stream.count("height") ? stream.at("height") : "", "48");
    // This is the number of frames ffprobe read, not the count stored in the header.
    EXPECT_EQ(stream.count("nb_read_frames") ? stream.at("nb_read_frames") : "", "5");
  }
}

}  // namespace
