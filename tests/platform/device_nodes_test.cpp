/*
 * Tests how camera nodes are found, opened and named, with a temporary directory in place of the
 * system's one. Touch creates a node-like file, and the code under test then looks for it, opens
 * it or registers names for it. The last test fixes the byte layout of the request record shared
 * with the kernel side.
 */
#include "platform/device/device_nodes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/device/device_object.h"
#include "support/isolation.h"

namespace {

// Stands in for /dev: regular files have the names of device nodes but no driver behind them.
class DeviceNodesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = tavro::test::ProcessTempDir() + "/dev-" +
          ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  void Touch(const std::string& name) { std::ofstream(dir + "/" + name).put('x'); }

  std::string dir;
};

TEST_F(DeviceNodesTest, AnyCameraNodeLooksForCameraSlotsOnly) {
  EXPECT_FALSE(tv::AnyCameraNode(dir));
  Touch("Tvro518QXRQT-W");  // in the character table, but no slot uses it
  Touch("Tvro518QXRQT");
  EXPECT_FALSE(tv::AnyCameraNode(dir));
  Touch("Tvro518QXRQT-N");
  EXPECT_TRUE(tv::AnyCameraNode(dir));
}

TEST_F(DeviceNodesTest, NodesOpenForWriteAndRequestsReachIoctl) {
  Touch("Tvro518QXRQT-3");
  tv::DeviceNode present(dir + "/Tvro518QXRQT-3"), absent(dir + "/Tvro518QXRQT-4");
  // A missing node gives no session at open; a node without a driver opens and fails only at the
  // request.
  EXPECT_EQ(absent.Open(), nullptr);
  std::unique_ptr<tv::DeviceSession> session = present.Open();
  ASSERT_NE(session, nullptr);
  // A regular file has no driver: the ioctl fails and the request reports it.
  uint32_t pipe = 0, returned = 0;
  uint8_t packet[64] = {};
  EXPECT_FALSE(session->Control(tv::kIoctlPipeInDirect, &pipe, 4, packet, 64, &returned));
}

TEST_F(DeviceNodesTest, OnlyCameraNamesReachTheFileSystem) {
  Touch("Tvro518QXRQT-0");
  Touch("secret");
  tv::DeviceNamespace names;
  tv::InstallCameraNodes(names, dir);
  // Every slot is registered whether its node exists or not; a missing node shows only when Open
  // returns null.
  for (int slot = 0; slot < tv::kDeviceSlots; ++slot)
    EXPECT_NE(names.Find(tv::CameraDeviceName(slot)), nullptr) << slot;
  ASSERT_NE(names.Find("\\\\.\\Tvro518QXRQT-0")->Open(), nullptr);
  EXPECT_EQ(names.Find("\\\\.\\Tvro518QXRQT-1")->Open(), nullptr);
  // Find takes only the exact registered strings, so a path appended to a valid name, an extra
  // digit, other letter case or a missing prefix finds nothing.
  const std::string refused[] = {"\\\\.\\secret",         "\\\\.\\Tvro518QXRQT-0/../secret",
                                 "\\\\.\\Tvro518QXRQT-W", "\\\\.\\Tvro518QXRQT-00",
                                 "Tvro518QXRQT-0",        "\\\\.\\tvro518qxrqt-0",
                                 dir + "/secret"};
  for (const std::string& name : refused) EXPECT_EQ(names.Find(name), nullptr) << name;
}

// The offsets fit 8-byte pointers and 4-byte counts: inSize ends at 12 and out starts at the next
// multiple of 8, which is 16.
TEST(DeviceRequestLayout, KernelSideContract) {
  EXPECT_EQ(offsetof(tv::DeviceNodeRequest, in), 0u);
  EXPECT_EQ(offsetof(tv::DeviceNodeRequest, inSize), 8u);
  EXPECT_EQ(offsetof(tv::DeviceNodeRequest, out), 16u);
  EXPECT_EQ(offsetof(tv::DeviceNodeRequest, outSize), 24u);
  EXPECT_EQ(offsetof(tv::DeviceNodeRequest, returned), 28u);
}

}  // namespace
