// Files written under a temporary name and renamed over their final name once whole.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "file_readers.h"
#include "platform/file/file_handle.h"
#include "platform/file/file_replacement.h"
#include "support/isolation.h"

namespace {

using output_test::FileExists;
using output_test::ReadBytes;
using tv::FileHandle;
using tv::FileReplacement;

// A fresh folder of the running test's own.
std::string TestFolder() {
  // current_test_info() is null outside a running test, so this may be called from a test body
  // only.
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  const std::string folder =
      tavro::test::ProcessTempDir() + "/" + test->test_suite_name() + "." + test->name();
  // Clearing first keeps leftovers of an earlier run out of the exact listings compared below; a
  // folder that does not exist yet is no error here.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

// Subfolders are listed but not entered. The names are sorted because a directory iterator has no
// fixed order. An exact match with the result also shows that no temporary file is left in the
// folder.
std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The unnamed stream is destroyed at the end of the statement, which flushes and closes the file
// before the caller goes on.
void WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::string ReadText(const std::string& path) {
  const std::vector<uint8_t> bytes = ReadBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

// Keeps the permission, set-id and sticky bits and drops the file type. A failed stat gives 0.
mode_t ModeOf(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// Writes text as a writer does: opened by the name given, written, closed.
bool WriteThrough(const char* name, const std::string& text) {
  FileHandle file = FileHandle::OpenForWriting(name);
  return file.Write(text.data(), text.size()) && file.Close();
}

TEST(FileReplacement, TheFinalNameAppearsOnlyWithTheWholeFile) {
  const std::string folder = TestFolder();
  const std::string name = folder + "/picture.png";
  FileReplacement file(name.c_str());
  ASSERT_NE(file.WriteName(), nullptr);
  EXPECT_NE(std::string(file.WriteName()), name);
  ASSERT_TRUE(WriteThrough(file.WriteName(), "whole"));
  EXPECT_FALSE(FileExists(name));
  EXPECT_TRUE(file.Commit(true));
  EXPECT_EQ(ReadText(name), "whole");
  EXPECT_EQ(Entries(folder), std::vector<std::string>{"picture.png"});
  // umask can be read only by setting it, so it is set to 0 and put back at once. With a mask of
  // 022 the file must have mode 0644, as if created directly under its final name.
  const mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(ModeOf(name), 0666 & ~mask);
}

// A failed write, or a replacement given up without Commit: the folder is as it was.
TEST(FileReplacement, AFailedFileLeavesNothingAndTheOldFileAsItWas) {
  const std::string folder = TestFolder();
  const std::string name = folder + "/picture.png";
  WriteText(name, "old");
  // 0640 differs from the 0644 that a common umask of 022 gives, so the last check can tell a kept
  // mode from a fresh one.
  ASSERT_EQ(chmod(name.c_str(), 0640), 0);
  {
    FileReplacement file(name.c_str());
    ASSERT_NE(file.WriteName(), nullptr);
    ASSERT_TRUE(WriteThrough(file.WriteName(), "part"));
    EXPECT_FALSE(file.Commit(false));
    // Checked while the object still lives: Commit(false) itself has to remove the temporary file,
    // not the destructor.
    EXPECT_EQ(Entries(folder), std::vector<std::string>{"picture.png"});
  }
  {
    // No Commit follows, so leaving the scope has to discard the temporary file.
    FileReplacement abandoned(name.c_str());
    ASSERT_NE(abandoned.WriteName(), nullptr);
    ASSERT_TRUE(WriteThrough(abandoned.WriteName(), "part"));
  }
  EXPECT_EQ(Entries(folder), std::vector<std::string>{"picture.png"});
  EXPECT_EQ(ReadText(name), "old");

  FileReplacement file(name.c_str());
  ASSERT_TRUE(WriteThrough(file.WriteName(), "new"));
  EXPECT_TRUE(file.Commit(true));
  EXPECT_EQ(ReadText(name), "new");
  EXPECT_EQ(ModeOf(name), 0640u) << "the replaced file's mode is kept";
}

TEST(FileReplacement, ALinkKeepsPointingAtTheReplacedFile) {
  const std::string folder = TestFolder();
  std::filesystem::create_directories(folder + "/real");
  WriteText(folder + "/real/picture", "old");
  // The target is relative to the link's own folder. Renaming over the link itself would turn it
  // into a plain file and leave real/picture old.
  std::filesystem::create_symlink("real/picture", folder + "/link");
  FileReplacement file((folder + "/link").c_str());
  ASSERT_NE(file.WriteName(), nullptr);
  ASSERT_TRUE(WriteThrough(file.WriteName(), "new"));
  EXPECT_TRUE(file.Commit(true));
  EXPECT_TRUE(std::filesystem::is_symlink(folder + "/link"));
  EXPECT_EQ(ReadText(folder + "/real/picture"), "new");
  EXPECT_EQ(Entries(folder + "/real"), std::vector<std::string>{"picture"});
}

TEST(FileReplacement, ADeviceIsWrittenDirectly) {
  FileReplacement file("/dev/null");
  ASSERT_NE(file.WriteName(), nullptr);
  EXPECT_STREQ(file.WriteName(), "/dev/null");
  ASSERT_TRUE(WriteThrough(file.WriteName(), "gone"));
  EXPECT_TRUE(file.Commit(true));
  // The result follows the argument even after a successful Commit, and a reported failure must
  // not remove the device node.
  EXPECT_FALSE(file.Commit(false));
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
}

// As for FileHandle::OpenForWriting: a file another handle holds is not replaced under it.
TEST(FileReplacement, AFileAnotherHandleHoldsIsRefused) {
  const std::string folder = TestFolder();
  const std::string name = folder + "/held";
  // The holder lives to the end of the test, so the name is held during both the construction and
  // the Commit below.
  FileHandle holder = FileHandle::OpenForWriting(name.c_str());
  ASSERT_TRUE(holder.IsOpen());
  FileReplacement file(name.c_str());
  EXPECT_EQ(file.WriteName(), nullptr);
  EXPECT_FALSE(file.Commit(true));
  EXPECT_EQ(Entries(folder), std::vector<std::string>{"held"});
}

TEST(FileReplacement, RefusesNamesItCannotWriteBeside) {
  const std::string folder = TestFolder();
  for (const char* name : {"", "/no such folder/picture"}) {
    FileReplacement file(name);
    EXPECT_EQ(file.WriteName(), nullptr) << name;
    EXPECT_FALSE(file.Commit(true)) << name;
  }
  FileReplacement none(nullptr);
  EXPECT_EQ(none.WriteName(), nullptr);
}

TEST(FileHandle, TruncateToCutsTheFileAndWritesOnFromThere) {
  const std::string folder = TestFolder();
  const std::string name = folder + "/cut";
  FileHandle file = FileHandle::OpenForWriting(name.c_str());
  ASSERT_TRUE(file.Write("abcdef", 6));
  // The write position has to move to 2 along with the end. Left at 6, the next write would leave
  // a gap of four zero bytes and make the file eight bytes long.
  ASSERT_TRUE(file.TruncateTo(2));
  ASSERT_TRUE(file.Write("XY", 2));
  ASSERT_TRUE(file.Close());
  EXPECT_EQ(ReadText(name), "abXY");
}

}  // namespace
