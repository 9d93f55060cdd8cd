/*
 * Checks how simulated cameras are attached to device slots, kept apart from each other and set up
 * from a Config or from environment variables. Reconfigure attaches a new set of cameras, after
 * which CameraLink opens a driver-side handle on a slot and Camera inspects the same camera from
 * inside. Handles and inspection objects stay with the camera they were taken from, so they must
 * be taken again after Reconfigure. One test shares a camera between threads, which count failures
 * in atomics that are checked after the join.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "camsim_test_link.h"
#include "scoped_env.h"

namespace camsim_test {
namespace {

using tv::camsim::Config;
using tv::camsim::Rate;
using tv::camsim::Scene;

class DevicesTest : public SimulatorTest {};

TEST_F(DevicesTest, CamerasAppearOnTheirSlotsOnly) {
  Reconfigure(Config{{0, 22, 31}, Rate::kMax, {}, 0});
  for (int slot = 0; slot < tv::kDeviceSlots; ++slot) {
    const bool attached = slot == 0 || slot == 22 || slot == 31;
    EXPECT_EQ(CameraLink(slot).IsOpen(), attached) << tv::CameraDeviceName(slot);
  }
  EXPECT_NE(tv::OpenDevice("\\\\.\\Tvro518QXRQT-N"), nullptr);
  EXPECT_EQ(tv::OpenDevice("\\\\.\\Tvro518QXRQT-M"), nullptr) << "slot 23 has no camera";
  EXPECT_THROW(Camera(23), std::out_of_range);
}

TEST_F(DevicesTest, EachCameraKeepsItsOwnState) {
  Reconfigure(Config{{3, 4}, Rate::kMax, {}, 0});
  CameraLink three(3), four(4);
  ASSERT_TRUE(three.SendAll({PortWrite(7, 0x33), SensorWrite(35, 3)}));
  ASSERT_TRUE(four.SendAll({PortWrite(7, 0x44)}));
  // The fault stays on, but for slot 4 alone; the same write must still pass on slot 3.
  Camera(4).InjectFault(tv::camsim::Fault::kRefuseCommand, tv::camsim::kAlways);
  EXPECT_TRUE(three.Send(PortWrite(8, 1)));
  EXPECT_FALSE(four.Send(PortWrite(8, 1)));
  EXPECT_EQ(Camera(3).Port(7), 0x33);
  EXPECT_EQ(Camera(4).Port(7), 0x44);
  EXPECT_EQ(Camera(3).Register(35), 3u);
  EXPECT_EQ(Camera(4).Register(35), 0u);
  // Two packets from SendAll and one from Send; nothing sent to slot 4 may appear in this log.
  EXPECT_EQ(Camera(3).Commands().size(), 3u);
}

TEST_F(DevicesTest, ReconfiguringDetachesOldCamerasAndHandles) {
  CameraLink old;
  // Keeps looking at the camera that is about to be replaced: at the end port 7 is 1 in the new
  // camera and still 0 in this one.
  auto oldCamera = Camera();
  Reconfigure(Config{{0}, Rate::kMax, Scene::Uniform(5), 0});
  EXPECT_FALSE(old.Send(PortWrite(7, 1)));
  EXPECT_FALSE(oldCamera.Plugged());
  CameraLink fresh;
  EXPECT_TRUE(fresh.Send(PortWrite(7, 1)));
  EXPECT_EQ(Camera().Port(7), 1);
  EXPECT_EQ(oldCamera.Port(7), 0);
}

TEST_F(DevicesTest, ConfigurationIsKeptAndBadOnesAreRefused) {
  const Config config{{1, 2}, Rate::kSensor, Scene::StillBars(), 40};
  Reconfigure(config);
  const Config now = tv::camsim::CurrentConfig();
  EXPECT_EQ(now.slots, config.slots);
  EXPECT_EQ(now.rate, Rate::kSensor);
  EXPECT_EQ(now.scene.kind, Scene::Kind::kStillBars);
  EXPECT_EQ(now.triggerPeriodMs, 40);

  // Slots run from 0 to 31, so 32 and -1 are just outside; the last entry has a good slot and
  // fails on its negative trigger period.
  const Config bad[] = {
      {{32}, Rate::kMax, {}, 0},
      {{-1}, Rate::kMax, {}, 0},
      {{0}, Rate::kMax, {}, -5},
  };
  for (const Config& c : bad) EXPECT_THROW(tv::camsim::Configure(c), std::invalid_argument);
  EXPECT_EQ(tv::camsim::CurrentConfig().slots, config.slots)
      << "a refused configuration changes nothing";
  // The attached cameras must survive the refusal too, not only the stored configuration.
  EXPECT_TRUE(CameraLink(2).IsOpen());
}

TEST_F(DevicesTest, InspectionOutsideTheCameraThrows) {
  // Each index is one step outside its range: registers 0 to 1023, ports 0 to 255, ROM bytes 0 to
  // 8191.
  EXPECT_THROW(Camera().Register(1024), std::out_of_range);
  EXPECT_THROW(Camera().Port(256), std::out_of_range);
  EXPECT_THROW(Camera().SromByte(8192), std::out_of_range);
  EXPECT_THROW(Camera().SetSromByte(-1, 0), std::out_of_range);
}

TEST_F(DevicesTest, OpenHandlesAreCounted) {
  EXPECT_EQ(Camera().OpenHandles(), 0);
  {
    CameraLink a, b;
    EXPECT_EQ(Camera().OpenHandles(), 2);
  }
  EXPECT_EQ(Camera().OpenHandles(), 0);
}

// A transfer thread keeps one handle reading frames while other threads open, use and close
// handles of their own on the same camera.
TEST_F(DevicesTest, ConcurrentOpensOfOneCamera) {
  CameraLink transfer;
  // With port 14 at 1 a sample takes two bytes, so 16384 samples make the 32768 bytes asked for
  // below.
  ASSERT_TRUE(transfer.SendAll({FrameSize(16384), PortWrite(14, 1)}));
  std::atomic<bool> stop{false};
  std::atomic<int> frames{0}, badReads{0};
  std::thread reader([&] {
    std::vector<uint8_t> frame;
    // Runs at least until one frame came, however the threads are scheduled.
    while ((!stop || frames == 0) && badReads == 0) {
      uint32_t returned = 0;
      if (transfer.RequestFrame(&frame, 32768, &returned) && returned == 32768)
        ++frames;
      else
        ++badReads;
    }
  });
  std::vector<std::thread> users;
  std::atomic<int> failures{0};
  for (int t = 0; t < 4; ++t) {
    users.emplace_back([&, t] {
      for (int i = 0; i < 100; ++i) {
        CameraLink own;
        // Each thread writes a register of its own, so its last value, 99, does not depend on how
        // the threads interleave.
        if (!own.IsOpen() || !own.Send(SensorWrite(400 + t, uint32_t(i)))) ++failures;
      }
    });
  }
  for (auto& u : users) u.join();
  // Set only after the user threads are done, so that reading goes on during their opens and
  // closes.
  stop = true;
  reader.join();
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(badReads, 0);
  EXPECT_GT(frames, 0);
  for (int t = 0; t < 4; ++t) EXPECT_EQ(Camera().Register(400 + t), 99u);
  // Only transfer is still open; the 400 handles of the user threads must be gone.
  EXPECT_EQ(Camera().OpenHandles(), 1);
}

// One set of variables and the Config it must give. A null string leaves the variable unset, which
// differs from an empty one: unset devices give slot 0, an empty list gives no camera.
struct EnvCase {
  const char* devices;
  const char* rate;
  const char* scene;
  const char* trigger;
  std::vector<int> slots;
  Rate expectedRate;
  Scene::Kind kind;
  int period;
};

TEST(SimulatorEnvironment, ConfigurationComesFromTheEnvironment) {
  // In the last row x is no number and 40 and -2 are no slots, so 1 and 3 remain; the unknown rate
  // and the negative period give the same values as unset variables.
  const EnvCase cases[] = {
      {nullptr, nullptr, nullptr, nullptr, {0}, Rate::kSensor, Scene::Kind::kMovingBars, 0},
      {"", "max", "bars", "33", {}, Rate::kMax, Scene::Kind::kMovingBars, 33},
      {"0, 22,5",
       "sensor",
       "/tmp/x.png",
       nullptr,
       {0, 22, 5},
       Rate::kSensor,
       Scene::Kind::kPicture,
       0},
      {"1,x,40,-2,3", "fast", nullptr, "-4", {1, 3}, Rate::kSensor, Scene::Kind::kMovingBars, 0},
  };
  for (const EnvCase& c : cases) {
    // A std::string cannot be built from a null pointer, so null becomes nullopt.
    auto opt = [](const char* v) { return v ? std::optional<std::string>(v) : std::nullopt; };
    tavro::test::ScopedEnv devices("TAVRO_SIM_DEVICES", opt(c.devices));
    tavro::test::ScopedEnv rate("TAVRO_SIM_RATE", opt(c.rate));
    tavro::test::ScopedEnv scene("TAVRO_SIM_SCENE", opt(c.scene));
    tavro::test::ScopedEnv trigger("TAVRO_SIM_TRIGGER_MS", opt(c.trigger));
    const Config config = tv::camsim::ConfigFromEnvironment();
    EXPECT_EQ(config.slots, c.slots) << (c.devices ? c.devices : "(unset)");
    EXPECT_EQ(config.rate, c.expectedRate);
    EXPECT_EQ(config.scene.kind, c.kind);
    // Some rows have a null scene, which must not be compared with a std::string; the picture row
    // has a path.
    if (c.kind == Scene::Kind::kPicture) {
      EXPECT_EQ(config.scene.path, c.scene);
    }
    EXPECT_EQ(config.triggerPeriodMs, c.period);
  }
}

}  // namespace
}  // namespace camsim_test
