/*
 * Exercises FileHandle, which opens, reads, writes and patches one file under an exclusive hold,
 * and OutputFile, whose Close tells whether the writes arrived. The tests work on real files in
 * the temporary directory and check the contents through plain streams, apart from the classes
 * under test. A handle must be closed, destroyed or moved from before another one can open the
 * same file, so scopes and Close calls are part of what is tested.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "file_readers.h"
#include "output/output_file.h"
#include "platform/file/file_handle.h"
#include "support/isolation.h"

namespace {

using output_test::FileExists;
using output_test::ReadBytes;
using tv::FileHandle;

std::string TempPath(const std::string& name) { return tavro::test::ProcessTempDir() + "/" + name; }

void WriteText(const std::string& path, const std::string& text) {
  // The stream is a temporary, so the text is flushed and the file closed before the function
  // returns.
  std::ofstream(path, std::ios::binary) << text;
}

// Reads through a plain stream, which the hold of a FileHandle does not stop; a file can therefore
// be checked while a handle has it.
std::string ReadText(const std::string& path) {
  const std::vector<uint8_t> bytes = ReadBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

TEST(FileHandle, OpenForWritingTruncatesAnExistingFile) {
  const std::string path = TempPath("existing");
  WriteText(path, "old contents that are longer");
  FileHandle file = FileHandle::OpenForWriting(path.c_str());
  ASSERT_TRUE(file.IsOpen());
  EXPECT_EQ(file.Size(), 0u);
  EXPECT_TRUE(file.Write("new", 3));
  EXPECT_TRUE(file.Close());
  // Only the three new bytes remain; without truncation the tail of the longer old text would
  // follow them.
  EXPECT_EQ(ReadText(path), "new");
}

TEST(FileHandle, OpenForWritingCreatesAMissingFile) {
  const std::string path = TempPath("created");
  FileHandle file = FileHandle::OpenForWriting(path.c_str());
  ASSERT_TRUE(file.IsOpen());
  EXPECT_TRUE(file.Write("abc", 3));
  file.Close();
  EXPECT_EQ(ReadText(path), "abc");
}

// Covers an empty name, a missing parent folder and a directory, then a null name, which must be
// refused like the others. Opening for reading does not create a missing file.
TEST(FileHandle, RefusesNamesThatCannotBeOpened) {
  for (const std::string& name :
       {std::string(), TempPath("missing folder/file"), tavro::test::ProcessTempDir()}) {
    EXPECT_FALSE(FileHandle::OpenForWriting(name.c_str()).IsOpen()) << name;
  }
  EXPECT_FALSE(FileHandle::OpenForWriting(nullptr).IsOpen());
  EXPECT_FALSE(FileHandle::OpenForReading(TempPath("missing").c_str()).IsOpen());
  EXPECT_FALSE(FileHandle::OpenForReading(tavro::test::ProcessTempDir().c_str()).IsOpen());
}

// No sharing: while one handle holds a file, every other open fails and the file stays intact.
TEST(FileHandle, AHeldFileCannotBeOpenedAgain) {
  const std::string path = TempPath("held");
  WriteText(path, "kept");
  {
    FileHandle reader = FileHandle::OpenForReading(path.c_str());
    ASSERT_TRUE(reader.IsOpen());
    // Both handles belong to one process, so the hold has to work per open handle and not per
    // process. This failing open must not truncate either: the hold has to be won before the old
    // contents are dropped.
    EXPECT_FALSE(FileHandle::OpenForWriting(path.c_str()).IsOpen());
    EXPECT_FALSE(FileHandle::OpenForReading(path.c_str()).IsOpen());
    EXPECT_EQ(ReadText(path), "kept");
  }
  FileHandle writer = FileHandle::OpenForWriting(path.c_str());
  ASSERT_TRUE(writer.IsOpen());
  EXPECT_FALSE(FileHandle::OpenForReading(path.c_str()).IsOpen());
  // Close gives up the hold at once, without waiting for the destructor.
  writer.Close();
  EXPECT_TRUE(FileHandle::OpenForReading(path.c_str()).IsOpen());
}

// A FIFO without a writer would make a plain open wait for ever.
TEST(FileHandle, ReadingRefusesWhatIsNoRegularFileAtOnce) {
  const std::string fifo = TempPath("reading.fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // A plain open accepts all three for reading once a FIFO has a writer, and /dev/zero would never
  // reach an end, so the kind of file has to be checked.
  for (const std::string& name : {fifo, std::string("/dev/zero"), tavro::test::ProcessTempDir()}) {
    EXPECT_FALSE(FileHandle::OpenForReading(name.c_str()).IsOpen()) << name;
  }
  unlink(fifo.c_str());
}

TEST(FileHandle, ReadsTheWholeFileAndKeepsItsSize) {
  const std::string path = TempPath("read");
  WriteText(path, "0123456789");
  FileHandle file = FileHandle::OpenForReading(path.c_str());
  ASSERT_TRUE(file.IsOpen());
  EXPECT_EQ(file.Size(), 10u);
  char buffer[16] = {};
  EXPECT_EQ(file.Read(buffer, 4), 4);
  EXPECT_EQ(std::string(buffer, 4), "0123");
  // Asking for 16 bytes with 6 left returns 6, and the next read returns 0: a short count is the
  // end of the file, not an error.
  EXPECT_EQ(file.Read(buffer, sizeof buffer), 6);  // short at the end
  EXPECT_EQ(std::string(buffer, 6), "456789");
  EXPECT_EQ(file.Read(buffer, sizeof buffer), 0);
}

TEST(FileHandle, WriteAtPatchesWithoutMovingTheAppendPosition) {
  const std::string path = TempPath("patched");
  FileHandle file = FileHandle::OpenForWriting(path.c_str());
  ASSERT_TRUE(file.Write("aaaa", 4));
  // The patch turns "aaaa" into "aXYa" and the next write goes on at offset 4. Had the patch moved
  // the position to 3, the result would be "aXYbb".
  ASSERT_TRUE(file.WriteAt(1, "XY", 2));
  ASSERT_TRUE(file.Write("bb", 2));
  file.Close();
  EXPECT_EQ(ReadText(path), "aXYabb");
}

TEST(FileHandle, WriteRunsWritesRunsBackToBackInEitherDirection) {
  // More runs than one gather call of the system takes, each run ending in a different byte.
  constexpr int kRuns = 2500;
  constexpr int kStride = 5;  // 3 bytes of each are written
  // The filler marks the two bytes between runs, which must not appear in the file.
  std::vector<uint8_t> memory(kRuns * kStride, 0xEE);
  for (int i = 0; i < kRuns; ++i) {
    memory[i * kStride] = 'r';
    // The run's number, low byte first: run 300 holds 'r', 44, 1, as 1 * 256 + 44 = 300.
    memory[i * kStride + 1] = static_cast<uint8_t>(i);
    memory[i * kStride + 2] = static_cast<uint8_t>(i >> 8);
  }
  for (const bool bottomUp : {false, true}) {
    const std::string path = TempPath(bottomUp ? "runs_up" : "runs_down");
    FileHandle file = FileHandle::OpenForWriting(path.c_str());
    ASSERT_TRUE(file.Write("<", 1));
    // Going upwards starts at the last run, at offset 2499 * 5 = 12495, and steps back by five
    // bytes.
    const uint8_t* first = memory.data() + (bottomUp ? (kRuns - 1) * kStride : 0);
    ASSERT_TRUE(file.WriteRuns(first, bottomUp ? -kStride : kStride, 3, kRuns));
    // The marks around the runs show that WriteRuns starts at the append position and leaves it
    // after the last run: 1 + 7500 + 1 bytes.
    ASSERT_TRUE(file.Write(">", 1));
    file.Close();
    const std::vector<uint8_t> written = ReadBytes(path);
    ASSERT_EQ(written.size(), 2u + 3 * kRuns);
    EXPECT_EQ(written.front(), '<');
    EXPECT_EQ(written.back(), '>');
    for (int k = 0; k < kRuns; ++k) {
      // In the bottom-up file the first run written is number 2499.
      const int run = bottomUp ? kRuns - 1 - k : k;
      const uint8_t* at = written.data() + 1 + 3 * k;
      ASSERT_EQ(at[0], 'r') << k;
      ASSERT_EQ(at[1] | at[2] << 8, run) << k;
    }
  }
}

TEST(FileHandle, MovingHandsTheFileOverAndDestructionClosesIt) {
  const std::string path = TempPath("moved");
  {
    FileHandle first = FileHandle::OpenForWriting(path.c_str());
    FileHandle second = std::move(first);
    // The moved-from handle is used on purpose: it must be closed, and its writes must fail
    // instead of reaching the file.
    EXPECT_FALSE(first.IsOpen());
    EXPECT_TRUE(second.IsOpen());
    EXPECT_TRUE(second.Write("z", 1));
    EXPECT_FALSE(first.Write("z", 1));
  }
  // This open would fail if either handle still held the file.
  EXPECT_TRUE(FileHandle::OpenForReading(path.c_str()).IsOpen());  // released
  EXPECT_EQ(ReadText(path), "z");
}

TEST(OutputFile, CloseReportsWhetherEveryPartReachedTheFile) {
  OutputFile file;
  ASSERT_EQ(file.Open(TempPath("parts").c_str()), 1);
  EXPECT_TRUE(file.Write("head", 4));
  file.WriteAt(0, "H", 1);
  EXPECT_TRUE(file.Close());
  EXPECT_EQ(ReadText(TempPath("parts")), "Head");
  // A second Close has no file to report on and returns false.
  EXPECT_FALSE(file.Close());  // nothing open

  if (!FileExists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  // The open succeeds on /dev/full and the writes fail, so Close has to report failure as well.
  ASSERT_EQ(file.Open("/dev/full"), 1);
  EXPECT_FALSE(file.Write("x", 1));
  EXPECT_FALSE(file.Write("y", 1));
  EXPECT_FALSE(file.Close());
  // The same object can be opened again after a failure. This time only WriteRuns fails, which
  // shows that its failure reaches Close too.
  ASSERT_EQ(file.Open("/dev/full"), 1);
  const uint8_t runs[4] = {1, 2, 3, 4};
  EXPECT_FALSE(file.WriteRuns(runs, 2, 2, 2));
  EXPECT_FALSE(file.Close());
}

// Open answers 0 and leaves the object closed, both for a missing folder and for an empty name.
TEST(OutputFile, FailsToOpenWhatCannotBeCreated) {
  OutputFile file;
  EXPECT_EQ(file.Open(TempPath("missing folder/x").c_str()), 0);
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(file.Open(""), 0);
}

}  // namespace
