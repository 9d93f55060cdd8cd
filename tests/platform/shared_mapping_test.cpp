/*
 * Checks SharedMapping against real POSIX shared memory: first how a given name turns into the
 * host object's name, then how a section is created, opened, shared between mappings and
 * processes, and removed with its last mapping. The fixture tests put a unique name in
 * TAVRO_SHM_NAME, which overrides the name passed in, so the literal given to Open and
 * OpenOrCreate does not select the section there. Whether the host object still exists is checked
 * from outside the class, by calling shm_open on the HostName result.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>

#include "child_process.h"
#include "platform/shm/shared_mapping.h"
#include "scoped_env.h"

namespace {

using tavro::test::ScopedEnv;
using tv::SharedMapping;

// The label becomes part of the gtest name, so it must be unique in the suite and free of spaces
// and punctuation. An empty host is the expected answer for a name that cannot be used.
struct HostNameCase {
  const char* label;
  std::string name;
  std::string host;
};

class SharedMappingHostNameTest : public testing::TestWithParam<HostNameCase> {};

TEST_P(SharedMappingHostNameTest, NameBecomesOneSafeComponent) {
  // HostName prefers the variable to its argument, so a value inherited from the shell would make
  // the cases ignore their own names.
  ScopedEnv noOverride("TAVRO_SHM_NAME", std::nullopt);
  EXPECT_EQ(SharedMapping::HostName(GetParam().name.c_str()), GetParam().host);
}

// Escaping the percent sign keeps names apart: "a/b" gives "a%2Fb", while a literal "a%2Fb" gives
// "a%252Fb". Left alone, the second would land on the first one's section.
INSTANTIATE_TEST_SUITE_P(
    Cases, SharedMappingHostNameTest,
    testing::Values(HostNameCase{"Plain", "HALVERN_USBCAMERA", "/HALVERN_USBCAMERA"},
                    HostNameCase{"Slash", "a/b", "/a%2Fb"}, HostNameCase{"DotDot", "..", "/%2E%2E"},
                    HostNameCase{"Backslash", "Local\\X", "/Local%5CX"},
                    HostNameCase{"PercentIsEscapedToo", "a%2Fb", "/a%252Fb"},
                    HostNameCase{"NonAscii", "\xC3\xA9", "/%C3%A9"}, HostNameCase{"Empty", "", ""},
                    HostNameCase{"TooLong", std::string(300, 'x'), ""}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(SharedMappingHostNameOverrideTest, EnvironmentNameReplacesTheGivenOne) {
  ScopedEnv chosen("TAVRO_SHM_NAME", "table/one");
  EXPECT_EQ(SharedMapping::HostName("HALVERN_USBCAMERA"), "/table%2Fone");
  // This nests over the first override of the same variable. An empty value counts as no override,
  // so the given name is used again.
  ScopedEnv empty("TAVRO_SHM_NAME", "");
  EXPECT_EQ(SharedMapping::HostName("HALVERN_USBCAMERA"), "/HALVERN_USBCAMERA");
}

// Each test gets a section name of its own (through TAVRO_SHM_NAME, as the library's users get
// theirs) and removes the section afterwards.
class SharedMappingTest : public testing::Test {
 protected:
  // 12388 bytes, deliberately not a multiple of 4096: Size() has to report the requested length,
  // not one rounded up to 16384.
  static constexpr std::size_t kSize = 3 * 4096 + 100;

  // The process id separates test programs running at the same time, and the counter separates
  // tests within one process.
  SharedMappingTest()
      : env_("TAVRO_SHM_NAME",
             "tavro-shm-test-" + std::to_string(getpid()) + "-" + std::to_string(++counter_)) {}
  // Covers tests that leave the section behind; the result is ignored because it is usually gone
  // already. The body runs before env_ is destroyed, so HostName still yields this test's name
  // whatever argument it gets.
  ~SharedMappingTest() override { shm_unlink(SharedMapping::HostName("any").c_str()); }

  // Whether the host object of the test's section exists, looked at without mapping it.
  static bool SectionExists() {
    // Without O_CREAT the probe cannot bring the section into being itself.
    const int fd = shm_open(SharedMapping::HostName("any").c_str(), O_RDWR, 0);
    if (fd >= 0) close(fd);
    return fd >= 0;
  }

 private:
  static inline std::atomic<int> counter_{0};
  ScopedEnv env_;
};

TEST_F(SharedMappingTest, OpenOfAMissingSectionFails) {
  EXPECT_EQ(SharedMapping::Open("HALVERN_USBCAMERA"), nullptr);
}

TEST_F(SharedMappingTest, OpenOrCreateMakesAZeroFilledSectionOfTheSize) {
  const auto mapping = SharedMapping::OpenOrCreate("HALVERN_USBCAMERA", kSize);
  ASSERT_NE(mapping, nullptr);
  ASSERT_NE(mapping->View(), nullptr);
  EXPECT_EQ(mapping->Size(), kSize);
  const auto* bytes = static_cast<const uint8_t*>(mapping->View());
  std::size_t nonZero = 0;
  for (std::size_t i = 0; i < kSize; ++i) nonZero += bytes[i] != 0;
  EXPECT_EQ(nonZero, 0u);
}

TEST_F(SharedMappingTest, ViewsOfTheSameNameShareTheirBytes) {
  const auto created = SharedMapping::OpenOrCreate("HALVERN_USBCAMERA", kSize);
  ASSERT_NE(created, nullptr);
  const auto opened = SharedMapping::Open("HALVERN_USBCAMERA");
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(opened->Size(), kSize);
  // The last byte, offset 12387, lies in the partly used fourth page, so this also shows that the
  // tail of the section is mapped and shared.
  static_cast<uint8_t*>(created->View())[kSize - 1] = 0x5A;
  EXPECT_EQ(static_cast<const uint8_t*>(opened->View())[kSize - 1], 0x5A);
}

TEST_F(SharedMappingTest, OpenOrCreateOfAnExistingSectionKeepsItsContentAndSize) {
  const auto first = SharedMapping::OpenOrCreate("HALVERN_USBCAMERA", kSize);
  ASSERT_NE(first, nullptr);
  std::memset(first->View(), 0x77, kSize);
  // The request for 24776 bytes must not grow or clear the section: the existing 12388 bytes win.
  const auto second = SharedMapping::OpenOrCreate("HALVERN_USBCAMERA", 2 * kSize);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->Size(), kSize);
  EXPECT_EQ(static_cast<const uint8_t*>(second->View())[0], 0x77);
  EXPECT_EQ(static_cast<const uint8_t*>(second->View())[kSize - 1], 0x77);
}

TEST_F(SharedMappingTest, ZeroSizeIsRefused) {
  EXPECT_EQ(SharedMapping::OpenOrCreate("HALVERN_USBCAMERA", 0), nullptr);
}

TEST_F(SharedMappingTest, ChildProcessSeesWhatTheParentCreated) {
  const auto mapping = SharedMapping::OpenOrCreate("HALVERN_USBCAMERA", kSize);
  ASSERT_NE(mapping, nullptr);
  auto* bytes = static_cast<uint8_t*>(mapping->View());
  bytes[100] = 0x42;

  // The child checks the parent's byte and answers in another one.
  const int status = tavro::test::RunInChild([] {
    const auto child = SharedMapping::Open("HALVERN_USBCAMERA");
    if (!child || child->Size() != kSize) return 1;
    auto* view = static_cast<uint8_t*>(child->View());
    if (view[100] != 0x42) return 2;
    view[200] = 0x43;
    return 0;
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(bytes[200], 0x43);
}

TEST_F(SharedMappingTest, TheLastMappingGoneRemovesTheSection) {
  auto created = SharedMapping::OpenOrCreate("HALVERN_USBCAMERA", kSize);
  auto opened = SharedMapping::Open("HALVERN_USBCAMERA");
  ASSERT_NE(created, nullptr);
  ASSERT_NE(opened, nullptr);
  // The creator lets go first, which shows that the section's life depends on the remaining
  // mappings and not on who made it.
  created.reset();
  EXPECT_TRUE(SectionExists());
  opened.reset();
  EXPECT_FALSE(SectionExists());
  EXPECT_EQ(SharedMapping::Open("HALVERN_USBCAMERA"), nullptr);
}

TEST_F(SharedMappingTest, ASectionMadeAgainStartsZeroed) {
  auto first = SharedMapping::OpenOrCreate("HALVERN_USBCAMERA", kSize);
  ASSERT_NE(first, nullptr);
  std::memset(first->View(), 0x77, kSize);
  // Dropping the only mapping removes the section. If it survived, the next call would find it and
  // keep the 0x77 bytes.
  first.reset();
  const auto again = SharedMapping::OpenOrCreate("HALVERN_USBCAMERA", kSize);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(static_cast<const uint8_t*>(again->View())[0], 0);
  EXPECT_EQ(static_cast<const uint8_t*>(again->View())[kSize - 1], 0);
}

// The section stays while a mapping of another process holds it, and goes with the last one.
TEST_F(SharedMappingTest, AnotherProcessKeepsTheSectionUntilItLetsGo) {
  int toChild[2], toParent[2];
  ASSERT_EQ(pipe(toChild), 0);
  ASSERT_EQ(pipe(toParent), 0);
  auto mapping = SharedMapping::OpenOrCreate("HALVERN_USBCAMERA", kSize);
  ASSERT_NE(mapping, nullptr);
  // The pipes fix the order. The child reports "m" once it holds a mapping, so the parent cannot
  // drop the last one too early; it then blocks until "r", so it still holds the section when the
  // parent checks for it.
  const pid_t child = tavro::test::StartChild([&] {
    char byte = 0;
    auto own = SharedMapping::Open("HALVERN_USBCAMERA");
    if (!own) return 1;
    if (write(toParent[1], "m", 1) != 1 || read(toChild[0], &byte, 1) != 1) return 2;
    own.reset();
    return 0;
  });
  char byte = 0;
  ASSERT_EQ(read(toParent[0], &byte, 1), 1);
  mapping.reset();
  EXPECT_TRUE(SectionExists());
  ASSERT_EQ(write(toChild[1], "r", 1), 1);
  EXPECT_EQ(tavro::test::WaitChild(child), 0);
  EXPECT_FALSE(SectionExists());
  for (const int fd : {toChild[0], toChild[1], toParent[0], toParent[1]}) close(fd);
}

// Without TAVRO_SHM_NAME the given names are used; names that only differ in characters POSIX
// does not allow stay distinct sections.
TEST(SharedMappingNameTest, NamesWithSlashesAreDistinctSafeSections) {
  ScopedEnv noOverride("TAVRO_SHM_NAME", std::nullopt);
  const std::string pid = std::to_string(getpid());
  const std::string slashed = "tavro/shm-" + pid;
  const std::string underscored = "tavro_shm-" + pid;
  const auto created = SharedMapping::OpenOrCreate(slashed.c_str(), 4096);
  ASSERT_NE(created, nullptr);
  const auto reopened = SharedMapping::Open(slashed.c_str());
  EXPECT_NE(reopened, nullptr);
  // Replacing the slash with an underscore would make both names the same section, and this open
  // would then succeed.
  EXPECT_EQ(SharedMapping::Open(underscored.c_str()), nullptr);
  // Unlinking succeeds although two mappings are still alive, which proves that the host object
  // really carries the name HostName returns.
  EXPECT_EQ(shm_unlink(SharedMapping::HostName(slashed.c_str()).c_str()), 0);
}

}  // namespace
