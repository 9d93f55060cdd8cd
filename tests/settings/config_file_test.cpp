/*
 * Checks the reader that turns a file of 8-byte records into entries, and the file image class
 * that holds a file's bytes in memory. Tests write their input through ScratchFile, mostly with
 * bytes built by Records, and compare the result as pairs. A successful read replaces the caller's
 * entries, even with none, while a failed one leaves them untouched. A failed image read, in
 * contrast, drops what the image held before.
 */
#include "settings/config_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "settings/file_image.h"
#include "support/isolation.h"

namespace {

// A scratch file of this test, removed at the end.
class ScratchFile {
 public:
  // The name comes from the running test, so two objects alive in one test would share one file.
  // The loop over sizes below is fine because each object is gone before the next is made.
  explicit ScratchFile(const std::vector<uint8_t>& content) {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    path_ = tavro::test::ProcessTempDir() + "/" + info->name() + ".cfg";
    // The stream is a temporary that is flushed and closed at the end of this statement, so the
    // content is on file before a test opens it.
    std::ofstream(path_, std::ios::binary)
        .write(reinterpret_cast<const char*>(content.data()),
               static_cast<std::streamsize>(content.size()));
  }
  ~ScratchFile() { std::filesystem::remove(path_); }
  const char* Path() const { return path_.c_str(); }

 private:
  std::string path_;
};

// Records of two little-endian integers, then tail bytes that make no whole record.
std::vector<uint8_t> Records(const std::vector<std::pair<int32_t, int32_t>>& records,
                             std::size_t tailBytes = 0) {
  std::vector<uint8_t> bytes;
  for (const auto& [first, second] : records) {
    for (const int32_t value : {first, second}) {
      for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(value) >> shift));
    }
  }
  bytes.insert(bytes.end(), tailBytes, 0xEE);
  return bytes;
}

using Entries = std::vector<std::pair<int32_t, int32_t>>;

// Pairs can be compared and printed by GoogleTest as they are.
Entries Pairs(const std::vector<CONFIGENTRY>& entries) {
  Entries pairs;
  for (const CONFIGENTRY& entry : entries) pairs.emplace_back(entry.nFirst, entry.nSecond);
  return pairs;
}

// Tests start from this entry so that a list left alone can be told from one that was emptied or
// replaced.
const std::vector<CONFIGENTRY> kEarlier = {{7, 8}};

TEST(ConfigFileTest, TwentyBytesGiveTwoRecordsInFileOrder) {
  const ScratchFile file(Records({{1, -2}, {0x12345678, INT32_MIN}}, 4));
  std::vector<CONFIGENTRY> entries = kEarlier;
  ASSERT_TRUE(settings::ReadConfigFile(file.Path(), entries));
  EXPECT_EQ(Pairs(entries), (Entries{{1, -2}, {0x12345678, INT32_MIN}}));
}

TEST(ConfigFileTest, BytesAreLittleEndian) {
  // The lowest byte comes first: 01 02 03 04 reads as 0x04030201, and FF FF FF 7F as 0x7FFFFFFF,
  // which is INT32_MAX.
  const ScratchFile file({0x01, 0x02, 0x03, 0x04, 0xFF, 0xFF, 0xFF, 0x7F});
  std::vector<CONFIGENTRY> entries;
  ASSERT_TRUE(settings::ReadConfigFile(file.Path(), entries));
  EXPECT_EQ(Pairs(entries), (Entries{{0x04030201, INT32_MAX}}));
}

TEST(ConfigFileTest, FileShorterThanARecordGivesNoRecords) {
  // 7 is the largest size below one record of 8 bytes. All three count as successful reads, so the
  // earlier entry must go.
  for (std::size_t size : {0, 1, 7}) {
    const ScratchFile file(std::vector<uint8_t>(size, 0x11));
    std::vector<CONFIGENTRY> entries = kEarlier;
    EXPECT_TRUE(settings::ReadConfigFile(file.Path(), entries)) << size;
    EXPECT_TRUE(entries.empty()) << size;
  }
}

TEST(ConfigFileTest, FileThatCannotBeOpenedLeavesTheEntries) {
  const std::string missing = tavro::test::ProcessTempDir() + "/no-such-file.cfg";
  const char* const names[] = {missing.c_str(), tavro::test::ProcessTempDir().c_str(), "", nullptr};
  for (const char* name : names) {
    std::vector<CONFIGENTRY> entries = kEarlier;
    EXPECT_FALSE(settings::ReadConfigFile(name, entries)) << (name ? name : "null");
    EXPECT_EQ(Pairs(entries), Pairs(kEarlier));
  }
}

// Another handle holding the file without sharing, here a lock of this process's own.
TEST(ConfigFileTest, FileHeldByAnotherHandleCannotBeRead) {
  const ScratchFile file(Records({{1, 2}}));
  const int holder = open(file.Path(), O_RDONLY);
  ASSERT_GE(holder, 0);
  // A flock lock belongs to the open file description, not to the process, so it also conflicts
  // with a lock taken through a second open in this same process. LOCK_NB makes the call fail
  // instead of wait.
  ASSERT_EQ(flock(holder, LOCK_EX | LOCK_NB), 0);
  std::vector<CONFIGENTRY> entries = kEarlier;
  EXPECT_FALSE(settings::ReadConfigFile(file.Path(), entries));
  EXPECT_EQ(Pairs(entries), Pairs(kEarlier));
  // Closing the only descriptor releases the lock, and the same file can then be read. This shows
  // that the lock alone caused the failure.
  close(holder);
  EXPECT_TRUE(settings::ReadConfigFile(file.Path(), entries));
  EXPECT_EQ(Pairs(entries), (Entries{{1, 2}}));
}

// A file of 4 GiB or more would be read only in part if its size were cut to 32 bits.
TEST(ConfigFileTest, FileOfFourGibibytesOrMoreIsNotRead) {
  const ScratchFile file({});
  std::error_code error;
  // Cut to 32 bits this size would be 16, and the read would wrongly succeed with two records of
  // zeros.
  std::filesystem::resize_file(file.Path(), (uint64_t{1} << 32) + 16, error);  // sparse
  if (error) GTEST_SKIP() << "no sparse file here: " << error.message();
  std::vector<CONFIGENTRY> entries = kEarlier;
  EXPECT_FALSE(settings::ReadConfigFile(file.Path(), entries));
  EXPECT_EQ(Pairs(entries), Pairs(kEarlier));
}

// Kernel attribute files claim a size of a whole page and deliver a few bytes: a short read.
TEST(ConfigFileTest, ShortReadIsAFailedRead) {
  const char* attribute = "/sys/kernel/mm/transparent_hugepage/enabled";
  std::error_code error;
  const auto claimed = std::filesystem::file_size(attribute, error);
  // Without a claimed size there would be nothing for the read to fall short of, so the test is
  // skipped.
  if (error || claimed == 0) GTEST_SKIP() << "no kernel attribute file with a claimed size";
  std::vector<CONFIGENTRY> entries = kEarlier;
  // Fewer bytes than the claimed size must fail the whole read, rather than give the records that
  // did arrive.
  EXPECT_FALSE(settings::ReadConfigFile(attribute, entries));
  EXPECT_EQ(Pairs(entries), Pairs(kEarlier));
}

TEST(FileImageTest, HoldsTheWholeFileUntilClosed) {
  const std::vector<uint8_t> content = {1, 2, 3, 4, 5};
  const ScratchFile file(content);
  FileImage image;
  ASSERT_TRUE(image.Read(file.Path()));
  ASSERT_EQ(image.Size(), 5u);
  ASSERT_NE(image.Buffer(), nullptr);
  EXPECT_EQ(std::vector<uint8_t>(image.Buffer(), image.Buffer() + image.Size()), content);
  // The file is not held after the read: another reader gets it.
  FileImage second;
  EXPECT_TRUE(second.Read(file.Path()));
  // Close drops the bytes, so pointers taken from Buffer must not be used after it.
  image.Close();
  EXPECT_EQ(image.Size(), 0u);
  EXPECT_EQ(image.Buffer(), nullptr);
}

TEST(FileImageTest, FailedReadLeavesTheImageEmpty) {
  const ScratchFile file({9, 9, 9});
  FileImage image;
  ASSERT_TRUE(image.Read(file.Path()));
  // The image is filled first, so this shows that a failed read discards the old three bytes
  // instead of leaving them to pass for the new file.
  EXPECT_FALSE(image.Read((tavro::test::ProcessTempDir() + "/missing").c_str()));
  EXPECT_EQ(image.Size(), 0u);
  EXPECT_EQ(image.Buffer(), nullptr);
}

}  // namespace
