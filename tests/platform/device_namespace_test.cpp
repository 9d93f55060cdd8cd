/*
 * Tests the way from a device name to a session: slot numbers become names, a namespace maps names
 * to device objects, and handles carry requests to the session that an object opened. The backend
 * tests cover how the TAVRO_DRIVER setting selects a backend by name, or by rank among those
 * present. EchoObject stands in for a device, and AddTwoBackends supplies two backends whose
 * presence and installs run through globals.
 */
#include "platform/device/device_namespace.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/device/device_backend.h"
#include "platform/device/device_object.h"

namespace {

// Slots 0 to 9 use their digit and slots from 10 on use letters, so 10 gives A and 21 gives L.
// Slots 22 and 23 then give N and M, and 24 goes on with O, up to V for 31.
TEST(DeviceNames, SlotCharactersPlaceNBeforeM) {
  const struct {
    int slot;
    const char* name;
  } cases[] = {{0, "\\\\.\\Tvro518QXRQT-0"},  {9, "\\\\.\\Tvro518QXRQT-9"},
               {10, "\\\\.\\Tvro518QXRQT-A"}, {21, "\\\\.\\Tvro518QXRQT-L"},
               {22, "\\\\.\\Tvro518QXRQT-N"}, {23, "\\\\.\\Tvro518QXRQT-M"},
               {24, "\\\\.\\Tvro518QXRQT-O"}, {31, "\\\\.\\Tvro518QXRQT-V"}};
  for (const auto& c : cases) EXPECT_EQ(tv::CameraDeviceName(c.slot), c.name) << c.slot;
  EXPECT_EQ(tv::CameraNodeName(22), "Tvro518QXRQT-N");
  // Slots run from 0 to 31; the first number outside at each end throws instead of giving a name.
  EXPECT_THROW(tv::CameraNodeName(32), std::out_of_range);
  EXPECT_THROW(tv::CameraNodeName(-1), std::out_of_range);
}

// A device object that counts its opens and answers every request with a fixed byte count.
class EchoObject : public tv::DeviceObject {
 public:
  explicit EchoObject(uint32_t answer) : answer_(answer) {}
  std::unique_ptr<tv::DeviceSession> Open() override {
    if (refuse) return nullptr;
    ++opens;
    return std::make_unique<Session>(answer_);
  }
  bool refuse = false;
  int opens = 0;

 private:
  struct Session : tv::DeviceSession {
    explicit Session(uint32_t answer) : answer(answer) {}
    bool Control(uint32_t code, const void*, uint32_t, void*, uint32_t,
                 uint32_t* returned) override {
      *returned = answer;
      // The count is written even for a code that fails, so a caller that sees 0 after a failure
      // got it from DeviceIoControl, not from here.
      return code == 1;
    }
    uint32_t answer;
  };
  uint32_t answer_;
};

TEST(DeviceNamespace, RegisterFindReplaceUnregister) {
  tv::DeviceNamespace names;
  auto first = std::make_shared<EchoObject>(1), second = std::make_shared<EchoObject>(2);
  EXPECT_EQ(names.Find("a"), nullptr);
  names.Register("a", first);
  EXPECT_EQ(names.Find("a"), first);
  names.Register("a", second);
  EXPECT_EQ(names.Find("a"), second);
  // first was replaced under this name, so its late unregistering must not remove second.
  names.Unregister("a", first.get());
  EXPECT_EQ(names.Find("a"), second) << "only the object registered under the name unregisters it";
  names.Unregister("a", second.get());
  EXPECT_EQ(names.Find("a"), nullptr);
}

// Registers an EchoObject in the process-wide namespace, which outlives each test, so TearDown
// takes it out again; it passes the object as well because Unregister removes only that one.
class ProcessNamespaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tv::EnsureDeviceBackend();
    tv::DeviceNamespace::Process().Register(kName, object);
  }
  void TearDown() override { tv::DeviceNamespace::Process().Unregister(kName, object.get()); }

  static constexpr const char* kName = "\\\\.\\EchoDevice";
  std::shared_ptr<EchoObject> object = std::make_shared<EchoObject>(44);
};

TEST_F(ProcessNamespaceTest, HandlesCarryRequestsToTheirObject) {
  tv::DeviceHandle a = tv::OpenDevice(kName), b = tv::OpenDevice(kName);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  EXPECT_EQ(object->opens, 2);
  uint32_t returned = 0;
  EXPECT_TRUE(tv::DeviceIoControl(a, 1, nullptr, 0, nullptr, 0, &returned));
  EXPECT_EQ(returned, 44u);
  EXPECT_FALSE(tv::DeviceIoControl(b, 2, nullptr, 0, nullptr, 0, &returned));
  EXPECT_EQ(returned, 0u) << "a failed request moves nothing";
  EXPECT_TRUE(tv::CloseDevice(a));
  EXPECT_TRUE(tv::DeviceIoControl(b, 1, nullptr, 0, nullptr, 0, &returned));
  EXPECT_TRUE(tv::CloseDevice(b));
}

TEST_F(ProcessNamespaceTest, UnknownClosedAndMadeUpHandlesFail) {
  uint32_t returned = 5;
  EXPECT_EQ(tv::OpenDevice(nullptr), nullptr);
  EXPECT_EQ(tv::OpenDevice("\\\\.\\NoSuchDevice"), nullptr);
  // The name is still registered here, but its object turns the open down, and that too must give
  // a null handle.
  object->refuse = true;
  EXPECT_EQ(tv::OpenDevice(kName), nullptr);
  object->refuse = false;

  tv::DeviceHandle handle = tv::OpenDevice(kName);
  ASSERT_TRUE(tv::CloseDevice(handle));
  EXPECT_FALSE(tv::CloseDevice(handle));
  EXPECT_FALSE(tv::DeviceIoControl(handle, 1, nullptr, 0, nullptr, 0, &returned));
  EXPECT_EQ(returned, 0u);
  EXPECT_FALSE(tv::DeviceIoControl(nullptr, 1, nullptr, 0, nullptr, 0, &returned));
  EXPECT_FALSE(tv::DeviceIoControl(reinterpret_cast<tv::DeviceHandle>(uintptr_t{0x12345678}), 1,
                                   nullptr, 0, nullptr, 0, &returned));
  EXPECT_FALSE(tv::CloseDevice(nullptr));
}

// Stand-ins for the two kinds of backend: one with real cameras that may be plugged in, one
// whose cameras are always there.
bool gNodesPresent = false;
// Counts installs of the dev backend only; the sim one installs nothing.
int gInstalls = 0;
void AddTwoBackends(tv::DeviceBackends* backends) {
  // The fields are name, rank, presence check and install step. With rank 1 against 0, dev wins
  // the automatic choice whenever its nodes are present.
  backends->Add({"dev", 1, [] { return gNodesPresent; }, [] { ++gInstalls; }});
  backends->Add({"sim", 0, [] { return true; }, [] {}});
}

// A known name is taken whether or not nodes are present, as in the row for dev without nodes. An
// unset value or auto picks the highest-ranked backend present, and an unknown value such as
// simulator does the same but is reported.
TEST(DeviceBackends, TavroDriverSetting) {
  const struct {
    const char* setting;
    bool nodes;
    const char* choice;
    bool unknown;
  } cases[] = {
      {nullptr, false, "sim", false},   {nullptr, true, "dev", false},
      {"auto", false, "sim", false},    {"auto", true, "dev", false},
      {"sim", true, "sim", false},      {"dev", false, "dev", false},
      {"", true, "dev", false},         {"simulator", false, "sim", true},
      {"simulator", true, "dev", true},
  };
  tv::DeviceBackends backends;
  AddTwoBackends(&backends);
  for (const auto& c : cases) {
    gNodesPresent = c.nodes;
    // Starts as the opposite of the expected value, so Choose has to write it to pass.
    bool unknown = !c.unknown;
    const std::optional<tv::DeviceBackend> chosen = backends.Choose(c.setting, &unknown);
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(chosen->name, c.choice)
        << (c.setting ? c.setting : "(unset)") << " nodes " << c.nodes;
    EXPECT_EQ(unknown, c.unknown);
  }
}

TEST(DeviceBackends, ALaterBackendOfTheSameNameReplacesTheFirst) {
  tv::DeviceBackends backends;
  AddTwoBackends(&backends);
  backends.Add({"dev", -1, [] { return true; }, [] {}});
  bool unknown = false;
  EXPECT_EQ(backends.Names(), (std::vector<std::string>{"dev", "sim"}));
  // The replacement ranks below the simulator now, and installs nothing of the first.
  EXPECT_EQ(backends.Choose("auto", &unknown)->name, "sim");
  gInstalls = 0;
  backends.Choose("dev", &unknown)->install();
  EXPECT_EQ(gInstalls, 0);
}

TEST(DeviceBackends, NothingFitsWithoutAPresentBackend) {
  tv::DeviceBackends backends;
  bool unknown = true;
  EXPECT_FALSE(backends.Choose("auto", &unknown).has_value());
  // No choice and an unknown setting are separate results: auto is a valid value even when nothing
  // is present.
  EXPECT_FALSE(unknown);
  backends.Add({"dev", 1, [] { return false; }, [] {}});
  EXPECT_FALSE(backends.Choose(nullptr, &unknown).has_value());
  EXPECT_TRUE(backends.Choose("dev", &unknown).has_value()) << "asked for by name, present or not";
}

TEST(DeviceBackends, InstallsTheChoiceAndReportsAnUnknownValue) {
  const struct {
    const char* setting;
    int devInstalls;
    const char* warning;
  } cases[] = {
      {"dev", 1, ""},
      {"sim", 0, ""},
      {"devices", 0, "TAVRO_DRIVER=devices is not dev, sim, or auto; using auto\n"},
  };
  tv::DeviceBackends backends;
  AddTwoBackends(&backends);
  // Without nodes the fallback from devices is sim, which leaves the install count at 0.
  gNodesPresent = false;
  for (const auto& c : cases) {
    gInstalls = 0;
    testing::internal::CaptureStderr();
    EXPECT_TRUE(backends.Install(c.setting));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.warning) << c.setting;
    EXPECT_EQ(gInstalls, c.devInstalls) << c.setting;
  }
  EXPECT_FALSE(tv::DeviceBackends().Install("auto"));
}

TEST(DeviceBackends, DeviceNodesAndTheSimulatorRegisterThemselves) {
  EXPECT_EQ(tv::DeviceBackends::Process().Names(), (std::vector<std::string>{"dev", "sim"}));
}

}  // namespace
