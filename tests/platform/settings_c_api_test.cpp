/*
 * Drives the C settings calls against a store of the test's own and checks their integer results:
 * 1 for done or found, 0 for not, and the full length for the path call. Some tests go to the same
 * store through tv::RegKey, to prepare a value the C calls cannot write or to confirm what they
 * created. The parameterized part points TAVRO_REGISTRY at places that cannot serve as a database
 * and checks the reason text. The last test looks the calls up by name in the running process.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fresh_store.h"
#include "platform/settings/settings_store.h"
#include "tavro/platform.h"

namespace {

class SettingsCApiTest : public testing::Test {
 protected:
  SettingsCApiTest() : store_(tavro::test::CurrentTestName()) {}

 private:
  tavro::test::FreshStore store_;
};

TEST_F(SettingsCApiTest, SetCreatesTheKeyAndGetFindsTheValue) {
  const char* key = "Software\\Halvern\\Tavro518QXRQTSdk\\Camera_00";
  uint32_t value = 0;
  EXPECT_EQ(TvRegGetDword(key, "WaitTime", &value), 0);
  ASSERT_EQ(TvRegSetDword(key, "WaitTime", 25), 1);
  EXPECT_EQ(TvRegGetDword(key, "WaitTime", &value), 1);
  EXPECT_EQ(value, 25u);
  EXPECT_EQ(TvRegGetDword("software\\halvern\\tavro518qxrqtsdk\\camera_00", "waittime", &value), 1);
  EXPECT_EQ(TvRegGetDword(key, "Clock", &value), 0);
  // Writing to the deepest key also created its ancestors, so a parent that no call named can be
  // opened.
  EXPECT_NE(tv::RegKey::Open("Software\\Halvern"), nullptr);
}

TEST_F(SettingsCApiTest, ValueOfAnotherSizeIsNotFound) {
  {
    // The key must go out of scope before the read below, because its pending write reaches the
    // store only on Close or destruction.
    auto key = tv::RegKey::Create("K");
    ASSERT_NE(key, nullptr);
    const uint16_t shortValue = 7;
    ASSERT_TRUE(key->SetBinary("Short", &shortValue, sizeof shortValue));
  }
  uint32_t value = 0;
  EXPECT_EQ(TvRegGetDword("K", "Short", &value), 0);
}

TEST_F(SettingsCApiTest, DeleteKeyRemovesTheTreeOnce) {
  ASSERT_EQ(TvRegSetDword("A\\B\\C", "V", 1), 1);
  ASSERT_EQ(TvRegSetDword("A", "V", 2), 1);
  // A\B never got a value of its own, yet it exists as the parent of C and can be deleted; the
  // second call finds nothing left and gives 0.
  EXPECT_EQ(TvRegDeleteKey("A\\B"), 1);
  EXPECT_EQ(TvRegDeleteKey("A\\B"), 0);
  uint32_t value = 0;
  EXPECT_EQ(TvRegGetDword("A\\B\\C", "V", &value), 0);
  EXPECT_EQ(TvRegGetDword("A", "V", &value), 1);
  EXPECT_EQ(value, 2u);
}

TEST_F(SettingsCApiTest, NullArgumentsGiveZero) {
  uint32_t value = 0;
  EXPECT_EQ(TvRegSetDword(nullptr, "V", 1), 0);
  EXPECT_EQ(TvRegGetDword(nullptr, "V", &value), 0);
  EXPECT_EQ(TvRegDeleteKey(nullptr), 0);
  ASSERT_EQ(TvRegSetDword("K", nullptr, 9), 1) << "a null name is the key's default value";
  // The value exists at this point, so the 0 comes from the null output pointer alone.
  EXPECT_EQ(TvRegGetDword("K", nullptr, nullptr), 0);
  EXPECT_EQ(TvRegGetDword("K", "", &value), 1);
  EXPECT_EQ(value, 9u);
}

TEST_F(SettingsCApiTest, TheStorePathIsGivenWholeOrCutToTheBuffer) {
  const std::string path = std::getenv("TAVRO_REGISTRY");
  const int length = static_cast<int>(path.size());
  // The filler 'x' leaves no zero byte in the buffer, so the string comparison holds only if the
  // call writes the terminator itself.
  std::vector<char> whole(path.size() + 1, 'x');
  EXPECT_EQ(TvRegGetStorePath(whole.data(), static_cast<int>(whole.size())), length);
  EXPECT_EQ(std::string(whole.data()), path);
  // Six bytes take five characters and the terminator. The result stays the full length, so a
  // caller can detect the cut or ask for the size first with null and 0.
  char cut[6];
  EXPECT_EQ(TvRegGetStorePath(cut, sizeof cut), length);
  EXPECT_EQ(std::string(cut), path.substr(0, 5));
  EXPECT_EQ(TvRegGetStorePath(nullptr, 0), length);

  tavro::test::ScopedEnv noStore("TAVRO_REGISTRY", std::nullopt);
  tavro::test::ScopedEnv noConfig("XDG_CONFIG_HOME", std::nullopt);
  tavro::test::ScopedEnv noHome("HOME", std::nullopt);
  // The buffer still holds the path from the first call, so this also shows that it is emptied
  // when there is no path to give.
  EXPECT_EQ(TvRegGetStorePath(whole.data(), static_cast<int>(whole.size())), 0);
  EXPECT_EQ(std::string(whole.data()), "");
}

TEST_F(SettingsCApiTest, AUsableStoreCanStoreAndIsMadeWhenMissing) {
  const std::string path = std::getenv("TAVRO_REGISTRY");
  ASSERT_FALSE(std::filesystem::exists(path));
  // The preset text shows that success clears the reason instead of leaving the buffer alone.
  char reason[256] = "untouched";
  EXPECT_EQ(TvRegCanStore(reason, sizeof reason), 1);
  EXPECT_STREQ(reason, "");
  EXPECT_TRUE(std::filesystem::exists(path));
  EXPECT_EQ(TvRegCanStore(nullptr, 0), 1);
}

// Stores that cannot be used, with the part of the reason that names the cause.
struct UnusableCase {
  const char* name;
  // Prepares the case inside the scratch directory and returns the path to use as the store.
  std::string (*make)(const std::string& scratch);
  const char* reason;
};

std::string PlainFile(const std::string& path, const char* contents) {
  std::ofstream(path) << contents;
  return path;
}

const UnusableCase kUnusable[] = {
    {"ADirectory", [](const std::string& scratch) { return scratch; }, "Is a directory"},
    {"BelowAFile",
     [](const std::string& scratch) {
       return PlainFile(scratch + "/file", "x") + "/registry.sqlite";
     },
     "Not a directory"},
    {"NotADatabase",
     [](const std::string& scratch) {
       return PlainFile(scratch + "/junk.sqlite", "no settings store in here, just text\n");
     },
     "not a database"},
};

class UnusableStore : public testing::TestWithParam<UnusableCase> {};

TEST_P(UnusableStore, CannotStoreAndSaysWhy) {
  const std::string scratch = tavro::test::ProcessTempDir() + "/unusable-" + GetParam().name;
  std::filesystem::remove_all(scratch);
  std::filesystem::create_directories(scratch);
  tavro::test::ScopedEnv store("TAVRO_REGISTRY", GetParam().make(scratch));
  char reason[256] = "";
  EXPECT_EQ(TvRegCanStore(reason, sizeof reason), 0);
  EXPECT_NE(std::string(reason).find(GetParam().reason), std::string::npos) << reason;
  char cut[4] = "abc";
  EXPECT_EQ(TvRegCanStore(cut, sizeof cut), 0);
  EXPECT_EQ(std::string(cut).size(), 3u) << "cut to the buffer, NUL-terminated";
  std::filesystem::remove_all(scratch);
}

INSTANTIATE_TEST_SUITE_P(Kinds, UnusableStore, testing::ValuesIn(kUnusable),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SettingsCApiExportTest, CallsAreInTheDynamicSymbolTable) {
  // The lookup uses the plain names, so it fails if a function loses its C linkage or is no longer
  // exported.
  for (const char* name :
       {"TvRegSetDword", "TvRegGetDword", "TvRegDeleteKey", "TvRegGetStorePath", "TvRegCanStore"}) {
    EXPECT_NE(dlsym(RTLD_DEFAULT, name), nullptr) << name;
  }
}

}  // namespace
