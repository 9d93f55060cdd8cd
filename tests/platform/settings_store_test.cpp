/*
 * Exercises the settings store through tv::RegKey, tv::RegDeleteTree and tv::SettingsStorePath. A
 * key collects writes and deletes, shows them to its own queries at once, and commits them
 * together on Close or destruction. The tests therefore write through one key and check through a
 * freshly opened one, which sees committed state only. Others cover name matching, deletion of
 * trees, stores that cannot be used and the choice of the store path from the environment. The
 * last two run several threads and a second process against one store.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "fresh_store.h"
#include "platform/settings/settings_store.h"
#include "scoped_env.h"
#include "support/isolation.h"

namespace {

using tavro::test::ScopedEnv;
using tv::RegKey;

// Every test gets a store file of its own, so the tests also pass when run in one process.
class SettingsStoreTest : public testing::Test {
 protected:
  SettingsStoreTest() : store_(tavro::test::CurrentTestName()) {}

  // Commits one value through a key of its own. A failing ASSERT leaves only this helper, so the
  // failure is recorded but the calling test runs on.
  static void Write(const std::string& path, const std::string& name, uint32_t value) {
    auto key = RegKey::Create(path);
    ASSERT_NE(key, nullptr);
    ASSERT_TRUE(key->SetDword(name, value));
    ASSERT_TRUE(key->Close());
  }

  // The value as a fresh key reads it; nullopt when it is missing or no DWORD.
  static std::optional<uint32_t> Read(const std::string& path, const std::string& name) {
    const auto key = RegKey::Open(path);
    uint32_t value = 0;
    if (!key || !key->QueryDword(name, &value)) return std::nullopt;
    return value;
  }

 private:
  tavro::test::FreshStore store_;
};

TEST_F(SettingsStoreTest, OpenFindsOnlyKeysThatExist) {
  EXPECT_EQ(RegKey::Open("Software\\Halvern"), nullptr);
  EXPECT_NE(RegKey::Create("Software\\Halvern\\Tavro518QXRQTSdk\\Camera_00"), nullptr);
  EXPECT_NE(RegKey::Open("Software\\Halvern\\Tavro518QXRQTSdk\\Camera_00"), nullptr);
  EXPECT_NE(RegKey::Open("Software\\Halvern"), nullptr) << "parents are created with the key";
  EXPECT_NE(RegKey::Open("Software"), nullptr);
  EXPECT_EQ(RegKey::Open("Software\\Halvern\\Tavro518QXRQTSdk\\Camera_01"), nullptr);
  // Halv is only the beginning of an existing name; a path must match whole components.
  EXPECT_EQ(RegKey::Open("Software\\Halv"), nullptr);
}

TEST_F(SettingsStoreTest, DwordsSurviveTheKey) {
  Write("Software\\Test", "WaitTime", 1);
  Write("Software\\Test", "Global", 0xFFFFFFFFu);
  // The second write to WaitTime must replace the 1 and leave Global untouched.
  Write("Software\\Test", "WaitTime", 7);
  EXPECT_EQ(Read("Software\\Test", "WaitTime"), 7u);
  EXPECT_EQ(Read("Software\\Test", "Global"), 0xFFFFFFFFu);
  EXPECT_EQ(Read("Software\\Test", "Clock"), std::nullopt);
}

TEST_F(SettingsStoreTest, DwordIsStoredAsFourLittleEndianBytes) {
  // Four different bytes make a wrong order visible: the lowest, 0x44, has to come first.
  Write("K", "V", 0x11223344u);
  const auto key = RegKey::Open("K");
  ASSERT_NE(key, nullptr);
  std::vector<uint8_t> data;
  ASSERT_TRUE(key->QueryBinary("V", &data));
  EXPECT_EQ(data, (std::vector<uint8_t>{0x44, 0x33, 0x22, 0x11}));
}

struct SizeCase {
  std::size_t size;
  bool isDword;
};

class SettingsValueSizeTest : public SettingsStoreTest,
                              public testing::WithParamInterface<SizeCase> {};

TEST_P(SettingsValueSizeTest, OnlyFourByteValuesAreDwords) {
  std::vector<uint8_t> bytes(GetParam().size);
  // Bytes count up from 1, so the four-byte case holds 1, 2, 3, 4 and reads as 0x04030201 in
  // little-endian order.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i + 1);
  {
    // This key is destroyed at the end of the block, which commits the value for the second half
    // of the test.
    auto key = RegKey::Create("Sizes");
    ASSERT_NE(key, nullptr);
    ASSERT_TRUE(key->SetBinary("Value", bytes.data(), bytes.size()));
    // Queried before the commit, because the size rule has to hold for pending values as well as
    // for stored ones.
    uint32_t pending = 0;
    EXPECT_EQ(key->QueryDword("Value", &pending), GetParam().isDword) << "pending write";
  }
  const auto key = RegKey::Open("Sizes");
  ASSERT_NE(key, nullptr);
  uint32_t dword = 0xDEADBEEF;
  EXPECT_EQ(key->QueryDword("Value", &dword), GetParam().isDword);
  if (GetParam().isDword) {
    EXPECT_EQ(dword, 0x04030201u);
  }
  // A size that is refused as a DWORD is still a valid value and comes back byte for byte,
  // including the empty one.
  std::vector<uint8_t> read;
  ASSERT_TRUE(key->QueryBinary("Value", &read));
  EXPECT_EQ(read, bytes);
}

// 3 and 5 are the nearest misses around the one accepted size, and 8 shows that a longer value is
// not cut down to a DWORD.
INSTANTIATE_TEST_SUITE_P(Sizes, SettingsValueSizeTest,
                         testing::Values(SizeCase{0, false}, SizeCase{2, false}, SizeCase{3, false},
                                         SizeCase{4, true}, SizeCase{5, false}, SizeCase{8, false}),
                         [](const auto& info) {
                           // Test name suffixes must be unique within the suite, which holds as
                           // long as no size is listed twice.
                           return "Bytes" + std::to_string(info.param.size);
                         });

TEST_F(SettingsStoreTest, KeyAndValueNamesIgnoreCase) {
  Write("Software\\Halvern\\Camera_00", "WaitTime", 5);
  EXPECT_EQ(Read("SOFTWARE\\halvern\\camera_00", "WAITTIME"), 5u);
  // Were this spelling stored as a second key or value, the read below would still find 5.
  Write("software\\HALVERN\\CAMERA_00", "waittime", 6);
  EXPECT_EQ(Read("Software\\Halvern\\Camera_00", "WaitTime"), 6u) << "one key, one value";
  auto key = RegKey::Create("Software\\Halvern\\Camera_00");
  ASSERT_NE(key, nullptr);
  // Set and queried in two spellings without a commit between them, so the lookup among pending
  // writes must ignore case too.
  ASSERT_TRUE(key->SetDword("WAITtime", 8));
  uint32_t value = 0;
  EXPECT_TRUE(key->QueryDword("waitTIME", &value));
  EXPECT_EQ(value, 8u);
}

TEST_F(SettingsStoreTest, EmptyPathComponentsAreIgnored) {
  // The leading, doubled and trailing separators drop out, which leaves Software\Test.
  Write("\\Software\\\\Test\\", "V", 3);
  EXPECT_EQ(Read("Software\\Test", "V"), 3u);
}

TEST_F(SettingsStoreTest, SubkeysKeepTheirOwnValues) {
  // One value name is used in a key, its subkey and its sibling, so a lookup that ignored the
  // key's exact path would return the wrong number.
  Write("Camera_00", "Size", 1);
  Write("Camera_00\\Size_00", "Size", 2);
  Write("Camera_01", "Size", 3);
  EXPECT_EQ(Read("Camera_00", "Size"), 1u);
  EXPECT_EQ(Read("Camera_00\\Size_00", "Size"), 2u);
  EXPECT_EQ(Read("Camera_01", "Size"), 3u);
}

TEST_F(SettingsStoreTest, ReadsSeeTheKeysOwnPendingWritesAndDeletes) {
  Write("K", "Kept", 1);
  Write("K", "Dropped", 2);
  auto key = RegKey::Open("K");
  ASSERT_NE(key, nullptr);
  ASSERT_TRUE(key->SetDword("New", 3));
  ASSERT_TRUE(key->DeleteValue("dropped"));
  // The first delete is still pending, but the key already treats the value as gone, so deleting
  // it again reports failure.
  EXPECT_FALSE(key->DeleteValue("Dropped")) << "already deleted";
  EXPECT_FALSE(key->DeleteValue("Missing"));
  uint32_t value = 0;
  EXPECT_TRUE(key->QueryDword("New", &value));
  EXPECT_EQ(value, 3u);
  EXPECT_FALSE(key->QueryDword("Dropped", &value));
  EXPECT_TRUE(key->QueryDword("Kept", &value));

  // Read opens a second key, which sees the store as it was before this key's changes.
  EXPECT_EQ(Read("K", "New"), std::nullopt) << "not committed yet";
  EXPECT_EQ(Read("K", "Dropped"), 2u) << "not committed yet";
  ASSERT_TRUE(key->Close());
  EXPECT_EQ(Read("K", "New"), 3u);
  EXPECT_EQ(Read("K", "Dropped"), std::nullopt);
  EXPECT_EQ(Read("K", "Kept"), 1u);
}

TEST_F(SettingsStoreTest, DestructionCommitsLikeClose) {
  {
    auto key = RegKey::Create("K");
    ASSERT_NE(key, nullptr);
    ASSERT_TRUE(key->SetDword("A", 1));
    ASSERT_TRUE(key->SetDword("B", 2));
  }
  EXPECT_EQ(Read("K", "A"), 1u);
  EXPECT_EQ(Read("K", "B"), 2u);
}

TEST_F(SettingsStoreTest, ClosedKeyRefusesEveryOperation) {
  auto key = RegKey::Create("K");
  ASSERT_NE(key, nullptr);
  ASSERT_TRUE(key->SetDword("A", 1));
  ASSERT_TRUE(key->Close());
  uint32_t value = 0;
  // A was committed by this very key, yet after Close it no longer answers even reads.
  EXPECT_FALSE(key->QueryDword("A", &value));
  EXPECT_FALSE(key->SetDword("B", 2));
  EXPECT_FALSE(key->DeleteValue("A"));
  // A second Close reports false although the first one succeeded, so only the first result tells
  // whether the commit worked.
  EXPECT_FALSE(key->Close());
  EXPECT_EQ(Read("K", "B"), std::nullopt);
}

TEST_F(SettingsStoreTest, NullArgumentsFailHarmlessly) {
  auto key = RegKey::Create("K");
  ASSERT_NE(key, nullptr);
  EXPECT_FALSE(key->QueryDword("A", nullptr));
  EXPECT_FALSE(key->QueryBinary("A", nullptr));
  // Null data is refused only when the size promises bytes; with size 0 it stores an empty value.
  EXPECT_FALSE(key->SetBinary("A", nullptr, 4));
  EXPECT_TRUE(key->SetBinary("Empty", nullptr, 0));
  // Starts with one byte so that the query has to clear the vector, not just leave it alone.
  std::vector<uint8_t> data{1};
  EXPECT_TRUE(key->QueryBinary("Empty", &data));
  EXPECT_TRUE(data.empty());
}

TEST_F(SettingsStoreTest, DeleteTreeRemovesTheKeyAndEverythingBelowOnly) {
  Write("A\\B", "V", 1);
  Write("A\\B\\C\\D", "V", 2);
  // B2 and BC begin with the same text as the deleted A\B but are its siblings. Matching on the
  // bare prefix, without the separator, would delete them too.
  Write("A\\B2", "V", 3);
  Write("A\\BC", "V", 4);
  Write("A", "V", 5);
  EXPECT_TRUE(tv::RegDeleteTree("a\\b"));
  EXPECT_EQ(RegKey::Open("A\\B"), nullptr);
  EXPECT_EQ(RegKey::Open("A\\B\\C"), nullptr);
  EXPECT_EQ(RegKey::Open("A\\B\\C\\D"), nullptr);
  EXPECT_EQ(Read("A\\B2", "V"), 3u);
  EXPECT_EQ(Read("A\\BC", "V"), 4u);
  EXPECT_EQ(Read("A", "V"), 5u);
  EXPECT_FALSE(tv::RegDeleteTree("A\\B"));
  // Re-created, the key starts empty: no value of the deleted one comes back.
  ASSERT_NE(RegKey::Create("A\\B\\C\\D"), nullptr);
  EXPECT_EQ(Read("A\\B\\C\\D", "V"), std::nullopt);
}

TEST_F(SettingsStoreTest, RootIsNeverDeleted) {
  Write("K", "V", 1);
  EXPECT_FALSE(tv::RegDeleteTree(""));
  // A lone separator has only empty components, so it names the root just as the empty path does.
  EXPECT_FALSE(tv::RegDeleteTree("\\"));
  EXPECT_EQ(Read("K", "V"), 1u);
}

TEST_F(SettingsStoreTest, CommitToAKeyDeletedMeanwhileFailsWhole) {
  auto key = RegKey::Create("Gone\\Gain");
  ASSERT_NE(key, nullptr);
  ASSERT_TRUE(key->SetDword("Global", 512));
  ASSERT_TRUE(tv::RegDeleteTree("Gone"));
  // The commit must fail rather than bring the deleted key back, and the caller learns of the lost
  // write only from this result.
  EXPECT_FALSE(key->Close());
  EXPECT_EQ(RegKey::Open("Gone\\Gain"), nullptr);
}

TEST_F(SettingsStoreTest, ParentDirectoriesOfTheStoreAreCreated) {
  // The test itself makes none of the directories below the temporary one; the first write has to
  // create them along with the file.
  const std::string file =
      tavro::test::ProcessTempDir() + "/nested-" + std::to_string(getpid()) + "/a/b/store.sqlite";
  ScopedEnv env("TAVRO_REGISTRY", file);
  Write("K", "V", 1);
  EXPECT_TRUE(std::filesystem::exists(file));
  EXPECT_EQ(Read("K", "V"), 1u);
}

TEST_F(SettingsStoreTest, UnusableStoreGivesNullKeys) {
  const std::string notADirectory =
      tavro::test::ProcessTempDir() + "/plain-file-" + std::to_string(getpid());
  std::ofstream(notADirectory) << "x";
  // Two different failures are tried: a path that runs through a plain file, where no store can be
  // created, and an existing file whose 4096 bytes of 'x' are not a database.
  const std::string notADatabase = notADirectory + ".sqlite";
  std::ofstream(notADatabase) << std::string(4096, 'x');
  for (const std::string& store : {notADirectory + "/store.sqlite", notADatabase}) {
    ScopedEnv env("TAVRO_REGISTRY", store);
    EXPECT_EQ(RegKey::Create("K"), nullptr) << store;
    EXPECT_EQ(RegKey::Open(""), nullptr) << store;
    EXPECT_FALSE(tv::RegDeleteTree("K")) << store;
  }
}

// For each variable nullopt means unset and an empty string means set but empty; the expected path
// is the same for both.
struct PathCase {
  const char* label;
  std::optional<std::string> registry;
  std::optional<std::string> xdgConfigHome;
  std::optional<std::string> home;
  std::string expected;
};

class SettingsStorePathTest : public testing::TestWithParam<PathCase> {};

TEST_P(SettingsStorePathTest, FirstSetVariableChoosesTheStore) {
  const PathCase& c = GetParam();
  // All three variables are fixed before the call, so nothing from the surrounding environment can
  // decide the result.
  ScopedEnv registry("TAVRO_REGISTRY", c.registry);
  ScopedEnv xdg("XDG_CONFIG_HOME", c.xdgConfigHome);
  ScopedEnv home("HOME", c.home);
  EXPECT_EQ(tv::SettingsStorePath(), c.expected);
}

// TAVRO_REGISTRY is taken as the whole file path, while the other two are directories that get a
// suffix: /x becomes /x/tavro/registry.sqlite, and /h gains .config in between. With none set the
// path is empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsStorePathTest,
    testing::Values(PathCase{"Registry", "/r/store.sqlite", "/x", "/h", "/r/store.sqlite"},
                    PathCase{"XdgConfigHome", std::nullopt, "/x", "/h", "/x/tavro/registry.sqlite"},
                    PathCase{"Home", std::nullopt, std::nullopt, "/h",
                             "/h/.config/tavro/registry.sqlite"},
                    PathCase{"EmptyMeansUnset", "", "", "/h", "/h/.config/tavro/registry.sqlite"},
                    PathCase{"Nothing", std::nullopt, std::nullopt, std::nullopt, ""}),
    [](const auto& info) { return std::string(info.param.label); });

// Threads of one process write their own keys at the same time; every commit must arrive.
TEST_F(SettingsStoreTest, ThreadsCommitConcurrently) {
  constexpr int kThreads = 4;
  constexpr int kRounds = 50;
  // Threads only count failures here, and the total is checked after the join.
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &failures] {
      for (int round = 0; round < kRounds; ++round) {
        // Each round opens, writes and closes a key anew, so the four threads make 200 separate
        // commits that compete for one store file.
        auto key = RegKey::Create("Threads\\T" + std::to_string(t));
        if (!key || !key->SetDword("Round", static_cast<uint32_t>(round)) || !key->Close())
          ++failures;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(failures, 0);
  // Rounds run from 0 to 49 in order within a thread, so 49 must be the value left in each key.
  for (int t = 0; t < kThreads; ++t)
    EXPECT_EQ(Read("Threads\\T" + std::to_string(t), "Round"), uint32_t{kRounds - 1});
}

TEST_F(SettingsStoreTest, PendingWritesStayInvisibleToAnotherProcessUntilClose) {
  // Committed first so that the child can open the key; what it then misses is the pending value,
  // not the key.
  Write("Shared", "Before", 1);
  auto key = RegKey::Open("Shared");
  ASSERT_NE(key, nullptr);
  ASSERT_TRUE(key->SetDword("Pending", 42));
  const auto childSees = [](std::optional<uint32_t> expected) {
    // The child reports through its exit code: 0 when the value is present or absent as expected,
    // 1 when the key cannot be opened, 2 when presence or content differs.
    return tavro::test::RunInChild([expected] {
      const auto child = RegKey::Open("Shared");
      uint32_t value = 0;
      if (!child) return 1;
      const bool found = child->QueryDword("Pending", &value);
      // The conditional binds last, so the whole condition selects 0 or 2, and the value is
      // compared only when one was found.
      return found == expected.has_value() && (!found || value == *expected) ? 0 : 2;
    });
  };
  EXPECT_EQ(childSees(std::nullopt), 0);
  ASSERT_TRUE(key->Close());
  EXPECT_EQ(childSees(42u), 0);
}

}  // namespace
