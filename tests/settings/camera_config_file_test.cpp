/*
 * Loads configuration files through the camera's narrow and wide entry points and checks three
 * things: the return value, the stored entry list and the pending error code. WriteConfig produces
 * the input files, and the fixture's List reads the entries back through test peers. A narrow name
 * that cannot be read fails without an error code, while a wide name that cannot be converted sets
 * ErrFile. In both cases the entries loaded earlier stay.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "camera/tavro_test_peer.h"
#include "support/isolation.h"

namespace {

using Entries = std::vector<std::pair<int32_t, int32_t>>;

// Writes a file of little-endian record pairs plus tail bytes into this test's scratch space.
std::string WriteConfig(const std::string& name, const Entries& records, std::size_t tail = 0) {
  const std::string path = tavro::test::ProcessTempDir() + "/" + name;
  std::ofstream file(path, std::ios::binary);
  for (const auto& [first, second] : records) {
    for (const int32_t value : {first, second}) {
      for (int shift = 0; shift < 32; shift += 8) {
        // Shifting the unsigned value puts the lowest byte first: -3 is 0xFFFFFFFD and is written
        // as FD FF FF FF.
        file.put(static_cast<char>(static_cast<uint32_t>(value) >> shift));
      }
    }
  }
  file << std::string(tail, 'x');
  return path;
}

class CameraConfigFileTest : public testing::Test {
 protected:
  Entries List() {
    Entries list;
    for (const CONFIGENTRY& entry :
         camera::StoredSettingsTestPeer::ConfigData(CTavroTestPeer::Settings(camera))) {
      list.emplace_back(entry.nFirst, entry.nSecond);
    }
    return list;
  }

  // A camera without driver: loading a configuration file needs none.
  CTavro camera;
};

TEST_F(CameraConfigFileTest, TwentyBytesGiveTwoEntries) {
  // Two records of 8 bytes and 4 tail bytes make 20. The tail is half a record and is dropped
  // without failing the load.
  const std::string path = WriteConfig("twenty.cfg", {{1, 2}, {-3, 0x7FFFFFFF}}, 4);
  EXPECT_EQ(camera.LoadConfigFile(path.c_str()), 1);
  EXPECT_EQ(List(), (Entries{{1, 2}, {-3, 0x7FFFFFFF}}));
  EXPECT_EQ(camera.TakeLastError(), 0);
}

TEST_F(CameraConfigFileTest, EmptyFileEmptiesTheList) {
  ASSERT_EQ(camera.LoadConfigFile(WriteConfig("first.cfg", {{5, 6}}).c_str()), 1);
  // An empty file is a successful load of no records, so it replaces the list, unlike a file that
  // cannot be read.
  EXPECT_EQ(camera.LoadConfigFile(WriteConfig("empty.cfg", {}).c_str()), 1);
  EXPECT_EQ(List(), Entries{});
}

TEST_F(CameraConfigFileTest, SecondFileReplacesTheFirst) {
  ASSERT_EQ(camera.LoadConfigFile(WriteConfig("a.cfg", {{1, 1}, {2, 2}, {3, 3}}).c_str()), 1);
  ASSERT_EQ(camera.LoadConfigFile(WriteConfig("b.cfg", {{9, 8}}).c_str()), 1);
  EXPECT_EQ(List(), (Entries{{9, 8}}));
}

TEST_F(CameraConfigFileTest, FileThatCannotBeReadLeavesTheListWithoutACode) {
  ASSERT_EQ(camera.LoadConfigFile(WriteConfig("kept.cfg", {{4, 5}}).c_str()), 1);
  const std::string missing = tavro::test::ProcessTempDir() + "/missing.cfg";
  const char* const names[] = {missing.c_str(), tavro::test::ProcessTempDir().c_str(), nullptr};
  for (const char* name : names) {
    EXPECT_EQ(camera.LoadConfigFile(name), 0) << (name ? name : "null");
    EXPECT_EQ(List(), (Entries{{4, 5}}));
  }
  // Checked after the loop, so none of the failed loads may have left a code behind.
  EXPECT_EQ(camera.TakeLastError(), 0);
}

TEST_F(CameraConfigFileTest, WideNameIsLoadedAsItsNarrowForm) {
  const std::string path = WriteConfig("\xE8\xA8\xAD\xE5\xAE\x9A.cfg", {{7, 7}});  // "設定.cfg"
  // The path is built from UTF-8 bytes and converted to UTF-16, so the load succeeds only if the
  // camera converts it back to the same bytes.
  const std::u16string wide = std::filesystem::path(path).u16string();  // the same name in UTF-16
  EXPECT_EQ(camera.LoadConfigFileW(wide.c_str()), 1);
  EXPECT_EQ(List(), (Entries{{7, 7}}));
}

struct WideNameCase {
  // Becomes part of the test's name, where GoogleTest accepts only letters, digits and
  // underscores.
  const char* label;
  std::u16string name;
};

class UnconvertibleWideName : public CameraConfigFileTest,
                              public testing::WithParamInterface<WideNameCase> {};

TEST_P(UnconvertibleWideName, FailsWithCode12AndLeavesTheList) {
  ASSERT_EQ(camera.LoadConfigFile(WriteConfig("kept.cfg", {{4, 5}}).c_str()), 1);
  EXPECT_EQ(camera.LoadConfigFileW(GetParam().name.c_str()), 0);
  EXPECT_EQ(camera.TakeLastError(), ErrFile);
  // Taking the code also clears it, so a second take gives 0.
  EXPECT_EQ(camera.TakeLastError(), 0);
  EXPECT_EQ(List(), (Entries{{4, 5}}));
}

// The limit counts converted bytes, not UTF-16 units: 512 units of U+00E9 take two bytes each in
// UTF-8, which makes 1024 bytes and leaves no room for the terminator.
INSTANTIATE_TEST_SUITE_P(Cases, UnconvertibleWideName,
                         testing::Values(WideNameCase{"UnpairedHighSurrogate", u"a\xD800.cfg"},
                                         WideNameCase{"UnpairedLowSurrogate", u"\xDC00"},
                                         // 1024 bytes and the terminator do not fit 1024 bytes.
                                         WideNameCase{"TooLongAscii", std::u16string(1024, u'a')},
                                         WideNameCase{"TooLongTwoByteForms",
                                                      std::u16string(512, u'\u00E9')}),
                         [](const auto& info) { return std::string(info.param.label); });

// A name of 1023 bytes fits with its terminator: it converts, and only the missing file fails.
TEST_F(CameraConfigFileTest, WideNameThatJustFitsIsConvertedWithoutACode) {
  const std::u16string name = u"/" + std::u16string(1020, u'b') + u"\u00E9";  // 1 + 1020 + 2 bytes
  // Return value 0 alone would not tell the two failures apart; the absent error code shows that
  // the conversion passed. The file cannot exist on common Linux file systems, which allow 255
  // bytes per name component.
  EXPECT_EQ(camera.LoadConfigFileW(name.c_str()), 0);
  EXPECT_EQ(camera.TakeLastError(), 0);
}

// Differs from a null narrow name, which fails without setting a code.
TEST_F(CameraConfigFileTest, NullWideNameFailsWithCode12) {
  EXPECT_EQ(camera.LoadConfigFileW(nullptr), 0);
  EXPECT_EQ(camera.TakeLastError(), ErrFile);
}

}  // namespace
