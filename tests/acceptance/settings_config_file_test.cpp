// Configuration files through Tavro_LoadConfigFileA and Tavro_LoadConfigFileW.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/child_process.h"
#include "settings_fixture.h"
#include "support/isolation.h"

namespace {

using settings_test::Camera;

class ConfigFile : public settings_test::StoredSettings {
 protected:
  // A file of that many bytes in this process's scratch directory.
  static std::string FileOf(const std::string& name, std::size_t bytes) {
    const std::string path = tavro::test::ProcessTempDir() + "/" + name;
    std::ofstream(path, std::ios::binary) << std::string(bytes, '\x5A');
    return path;
  }

  Camera camera;
};

TEST_F(ConfigFile, FileIsLoadedWhateverItsLength) {
  for (std::size_t bytes : {20, 0, 7, 8}) {
    const std::string path = FileOf("config-" + std::to_string(bytes) + ".bin", bytes);
    EXPECT_EQ(Tavro_LoadConfigFileA(camera.handle(), path.c_str()), 1) << bytes;
  }
  EXPECT_EQ(camera.Codes(), std::vector<int32_t>{});
}

TEST_F(ConfigFile, FileThatCannotBeOpenedFailsWithoutACode) {
  const std::string missing = tavro::test::ProcessTempDir() + "/missing.bin";
  EXPECT_EQ(Tavro_LoadConfigFileA(camera.handle(), missing.c_str()), 0);
  EXPECT_EQ(Tavro_LoadConfigFileA(camera.handle(), tavro::test::ProcessTempDir().c_str()), 0);
  EXPECT_EQ(Tavro_LoadConfigFileA(camera.handle(), nullptr), 0);
  EXPECT_EQ(camera.Codes(), std::vector<int32_t>{});
}

// A FIFO with no writer would keep an open waiting for ever; it, a device and a directory are
// refused at once, without a code, like a file that cannot be opened. The loads run in a child
// that an alarm ends should one of them wait.
TEST_F(ConfigFile, NamesThatAreNoRegularFileAreRefusedAtOnce) {
  const std::string fifo = tavro::test::ProcessTempDir() + "/config.fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const uint32_t handle = camera.handle();
  const int child = tavro::test::RunInChild([&fifo, handle] {
    alarm(20);
    for (const std::string& name :
         {fifo, std::string("/dev/zero"), tavro::test::ProcessTempDir()}) {
      if (Tavro_LoadConfigFileA(handle, name.c_str()) != 0) return 1;
    }
    return Tavro_GetLastError(handle) == 0 ? 0 : 2;
  });
  EXPECT_EQ(child, 0);
  unlink(fifo.c_str());
  EXPECT_EQ(camera.Codes(), std::vector<int32_t>{});
}

// Another process holds the file open without sharing it.
TEST_F(ConfigFile, FileHeldByAnotherProcessCannotBeLoaded) {
  const std::string path = FileOf("held.bin", 16);
  int held[2], done[2];
  ASSERT_EQ(pipe(held), 0);
  ASSERT_EQ(pipe(done), 0);
  const pid_t holder = tavro::test::StartChild([&] {
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0 || flock(fd, LOCK_EX) != 0) return 1;
    close(done[1]);
    if (write(held[1], "h", 1) != 1) return 2;
    char ignored;
    if (read(done[0], &ignored, 1) != 0) return 3;  // until the parent closes its end
    return 0;
  });
  close(held[1]);
  close(done[0]);
  char signal = 0;
  ASSERT_EQ(read(held[0], &signal, 1), 1);
  EXPECT_EQ(Tavro_LoadConfigFileA(camera.handle(), path.c_str()), 0);
  close(done[1]);
  close(held[0]);
  EXPECT_EQ(tavro::test::WaitChild(holder), 0);
  EXPECT_EQ(Tavro_LoadConfigFileA(camera.handle(), path.c_str()), 1);
  EXPECT_EQ(camera.Codes(), std::vector<int32_t>{});
}

TEST_F(ConfigFile, WideNameIsLoaded) {
  const std::string path = FileOf("\xE8\xA8\xAD\xE5\xAE\x9A.bin", 16);  // "設定.bin"
  const std::u16string wide = std::filesystem::path(path).u16string();
  EXPECT_EQ(Tavro_LoadConfigFileW(camera.handle(), wide.c_str()), 1);
  EXPECT_EQ(camera.Codes(), std::vector<int32_t>{});
}

struct WideNameCase {
  const char* label;
  std::u16string name;
  std::vector<int32_t> codes;
};

class WideName : public ConfigFile, public testing::WithParamInterface<WideNameCase> {};

TEST_P(WideName, ThatCannotBeLoaded) {
  EXPECT_EQ(Tavro_LoadConfigFileW(camera.handle(), GetParam().name.c_str()), 0);
  EXPECT_EQ(camera.Codes(), GetParam().codes);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WideName,
    testing::Values(WideNameCase{"UnpairedSurrogate", u"/tmp/a\xD800.bin", {12}},
                    // 1024 bytes converted: no room for the terminator.
                    WideNameCase{"ConvertsToMoreThanFits", u"/" + std::u16string(1023, u'c'), {12}},
                    // 1023 bytes converted fit; the file is missing, which is no code.
                    WideNameCase{"ConvertsToJustFits", u"/" + std::u16string(1022, u'c'), {}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(ConfigFile, UnknownHandleGivesZeroAndPostsNothing) {
  const std::string path = FileOf("unknown-handle.bin", 8);
  Camera other;
  const uint32_t released = other.handle();
  ASSERT_EQ(other.Release(), 1);
  EXPECT_EQ(Tavro_LoadConfigFileA(released, path.c_str()), 0);
  EXPECT_EQ(Tavro_LoadConfigFileW(released, u"\xD800"), 0);
  TvMessage message{};
  EXPECT_EQ(TvPeekMessage(&message, other.window()), 0);
  EXPECT_EQ(TvPeekMessage(&message, nullptr), 0);
  EXPECT_EQ(camera.Codes(), std::vector<int32_t>{});
}

}  // namespace
