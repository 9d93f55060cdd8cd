/*
 * Checks a camera model driver against simulated cameras by comparing three views of the same
 * call: the result and fields of the driver, the registers and ports the camera ends up holding,
 * and the packets it received in order. The fixture builds the driver on two cameras, lets the
 * constructor run its whole start-up, and then empties the packet log, so a test sees just its own
 * traffic on top of the default state. Parameterised suites derive from that fixture and add a
 * table of cases. Tests that look at the construction itself, or run without a camera, configure
 * the simulator first, because the constructor already talks to the device.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "device/sensor_startup_table.h"
#include "driver_probe.h"

namespace devtest {
namespace {

using tv::camsim::CameraAt;
using tv::camsim::Fault;

class ModelDriver : public ::testing::Test {
 protected:
  // The driver member has sent its start-up packets by the time this runs. Clearing empties the
  // log but not the registers, so tests can count packets from zero and still rely on the default
  // values.
  void SetUp() override { CameraAt(0).ClearCommands(); }

  // The value of a sensor register as the camera holds it.
  static uint32_t Reg(int address) { return CameraAt(0).Register(address); }

  // Must stay declared before the driver: members are built in order and destroyed in reverse, so
  // the cameras exist when the driver's constructor sends to them and outlive the driver.
  SimulatedCameras cameras{{0, 1}};
  ModelProbe driver;
};

TEST_F(ModelDriver, ConstructionLeavesCameraZeroAtItsDefaults) {
  EXPECT_STREQ(driver.m_szDeviceBase, "Tvro518QXRQT");
  EXPECT_STREQ(driver.m_szPath, "\\\\.\\Tvro518QXRQT-0");
  EXPECT_TRUE(driver.IsDevicePresent(0));
  EXPECT_TRUE(driver.IsDevicePresent(1));
  EXPECT_FALSE(driver.IsDevicePresent(2));
  EXPECT_EQ(driver.m_bNeedInit, 0);
  // Gain 512 is 8 x 64 + 0, which is why register 6 holds 0 and register 7 holds 8 below. Exposure
  // 64 is 1 x 64 + 0, giving 0 in registers 158 and 161 and 1 in 159 and 162.
  EXPECT_EQ(driver.GetGlobalGain(), 512);
  EXPECT_EQ(driver.GetExposure(), 64);
  EXPECT_EQ(Reg(6), 0u);
  EXPECT_EQ(Reg(7), 8u);
  EXPECT_EQ(Reg(158), 0u);
  EXPECT_EQ(Reg(159), 1u);
  EXPECT_EQ(Reg(161), 0u);
  EXPECT_EQ(Reg(162), 1u);
  EXPECT_EQ(Reg(8), 0u);
  EXPECT_EQ(Reg(32), 11u | 0x10);  // end of start-up, then free-running
  EXPECT_EQ(Reg(33), 1u);
  // 1600 x 1200 is exactly 1875 blocks of 1024 samples, so the full frame needs no rounding up.
  EXPECT_EQ(CameraAt(0).FrameSamples(), 1920000u);
  EXPECT_EQ(driver.m_bLargeTransfer.load(), 0);  // full frame, 8-bit samples
  EXPECT_FALSE(CameraAt(0).SixteenBitSamples());
  EXPECT_FALSE(CameraAt(0).TriggerMode());
  EXPECT_EQ(driver.GetMirrorV(), 0);
  EXPECT_EQ(driver.m_nCopyWidth, 1600);
  EXPECT_EQ(driver.m_nCopyHeight, 1200);
  EXPECT_EQ(CameraAt(0).OpenHandles(), 0);
}

// The packet of a sensor register write as the bank format puts it on the wire.
Packet SensorPacket(int address, int value) {
  // The address selects the value's width: 6 bits below 192, 16 bits below 384 and 22 bits from
  // there on. The valid bit count is that width plus the 10 address bits, hence 16, 26 and 32.
  const uint32_t mask = address < 192 ? 0x3F : address < 384 ? 0xFFFF : 0x3FFFFF;
  const uint8_t validBits = address < 192 ? 16 : address < 384 ? 26 : 32;
  // The value sits above the ten address bits and the word goes out low byte first. Value 8 for
  // address 7 gives (8 << 10) + 7 = 0x2007, sent as 07 20 00 00 with 16 valid bits.
  const uint32_t word = ((static_cast<uint32_t>(value) & mask) << 10) + address;
  return Wire({CMD_SENSOR_WRITE, validBits, uint8_t(word), uint8_t(word >> 8), uint8_t(word >> 16),
               uint8_t(word >> 24)});
}

// Every packet of the construction, in order: sample width, sensor reset and start-up with the
// clock pulse, the full frame with its sample count on the ports, trigger mode off, then gain,
// exposure and register 8.
TEST(ModelConstruction, SendsTheDefaultStateInOrder) {
  // Has to come before the driver is built, since the packets under test are sent by its
  // constructor.
  ConfigureSimulator({0});
  const ModelProbe driver;
  std::vector<Packet> expected = {Wire({0x0A, 1}), Wire({0x25, 14, 0}), Wire({0x25, 6, 17}),
                                  Wire({0x25, 6, 0})};
  for (const device::SensorRegisterWrite& w : device::SensorStartupTable()) {
    expected.push_back(SensorPacket(w.address, w.value));
  }
  // The clock mode is read from port 15 between the table and the pulse, because the first pulse
  // value depends on it; 32 in the next list belongs to a port that reads 0.
  expected.push_back(Wire({0x26, 15}));
  for (auto [address, value] : {std::pair{25, 32}, {26, 1}, {25, 0}, {26, 0}, {32, 11}}) {
    expected.push_back(SensorPacket(address, value));
  }
  // 1,920,000 samples = 0x001D4C00
  for (const Packet& p :
       {SensorPacket(54, 0), Wire({0x09, 0x00, 0x4C, 0x1D, 0x00}), Wire({0x25, 0, 0x00}),
        Wire({0x25, 1, 0x4C}), Wire({0x25, 2, 0x1D}), Wire({0x25, 3, 0x02}), Wire({0x25, 3, 0x00}),
        Wire({0x25, 11, 0}), SensorPacket(32, 11 | 0x10), SensorPacket(33, 1), SensorPacket(6, 0),
        SensorPacket(7, 8), SensorPacket(158, 0), SensorPacket(159, 1), SensorPacket(161, 0),
        SensorPacket(162, 1), SensorPacket(8, 0)}) {
    expected.push_back(p);
  }
  const std::vector<Packet> sent = CameraAt(0).Commands();
  // Stops the test on a different length, so the loop can index both lists without running past
  // the shorter one.
  ASSERT_EQ(sent.size(), expected.size());
  for (std::size_t i = 0; i < sent.size(); ++i) ASSERT_EQ(sent[i], expected[i]) << "packet " << i;
}

// With no camera the setters return 0 and gain and exposure read 0 instead of the defaults 512 and
// 64, as a value is recorded only once its writes succeed. InitializeSensor still returns 1, so
// its result does not tell whether a camera answered.
TEST(ModelWithoutCamera, ConstructsAndReportsTheFailedWrites) {
  ConfigureSimulator({});
  ModelProbe driver;
  EXPECT_FALSE(driver.IsDevicePresent(0));
  EXPECT_EQ(driver.GetGlobalGain(), 0);
  EXPECT_EQ(driver.GetExposure(), 0);
  EXPECT_EQ(driver.SetGlobalGain(100), 0);
  EXPECT_EQ(driver.SetExposure(100), 0);
  EXPECT_EQ(driver.SetTriggerMode(1), 0);
  EXPECT_EQ(driver.SetClockMode(1), 0);
  // An arbitrary start value that shows the output is left untouched when the read fails.
  uint8_t mode = 9;
  EXPECT_EQ(driver.GetClockMode(&mode), 0);
  EXPECT_EQ(mode, 9);
  EXPECT_EQ(driver.InitializeSensor(), 1);
}

TEST_F(ModelDriver, StartUpSendsTheTableThenTheClockPulse) {
  // Construction has cleared this flag, and with it clear InitializeSensor returns 1 without
  // sending anything, as the end of the test shows. Setting it makes the start-up run again.
  driver.m_bNeedInit = 1;
  ASSERT_EQ(driver.InitializeSensor(), 1);
  EXPECT_EQ(driver.m_bNeedInit, 0);
  const std::vector<std::pair<int, int>> ports = PortWrites(CameraAt(0));
  ASSERT_EQ(ports.size(), 2u);
  EXPECT_EQ(ports[0], std::make_pair(6, 17));
  EXPECT_EQ(ports[1], std::make_pair(6, 0));

  const std::vector<SensorWrite> writes = SensorWrites(CameraAt(0));
  // The 685 table entries plus the five writes of the clock pulse.
  ASSERT_EQ(writes.size(), 690u);
  const auto table = device::SensorStartupTable();
  for (std::size_t i = 0; i < table.size(); ++i) {
    const int a = table[i].address;
    // The packet carries only as many value bits as the address range allows, so a table value is
    // cut to the same width before it is compared with what the camera received.
    const uint32_t mask = a < 192 ? 0x3F : a < 384 ? 0xFFFF : 0x3FFFFF;
    ASSERT_EQ(writes[i], (SensorWrite{table[i].address, table[i].value & mask})) << i;
  }
  const std::vector<SensorWrite> pulse(writes.end() - 5, writes.end());
  EXPECT_EQ(pulse, (std::vector<SensorWrite>{{25, 32}, {26, 1}, {25, 0}, {26, 0}, {32, 11}}));
  EXPECT_EQ(CommandsWithCode(CameraAt(0), CMD_PORT_READ).size(), 1u);  // the clock mode

  CameraAt(0).ClearCommands();
  EXPECT_EQ(driver.InitializeSensor(), 1);  // nothing more to do
  EXPECT_TRUE(CameraAt(0).Commands().empty());
}

// Pairs what port 15 reads at start-up with the first value the clock pulse then writes to
// register 25.
struct ClockCase {
  int port15;  // -1: the port read fails
  uint32_t pulse;
};

class StartUpClock : public ModelDriver, public ::testing::WithParamInterface<ClockCase> {};

TEST_P(StartUpClock, PulseFollowsTheClockMode) {
  const ClockCase& c = GetParam();
  if (c.port15 >= 0) {
    ASSERT_EQ(driver.WritePort(15, c.port15), 1);
  } else {
    CameraAt(0).InjectFault(Fault::kFailPortRead);
  }
  // Drops the port write made above, so that the writes counted below come from the start-up
  // alone.
  CameraAt(0).ClearCommands();
  driver.m_bNeedInit = 1;
  ASSERT_EQ(driver.InitializeSensor(), 1);
  const std::vector<SensorWrite> writes = SensorWrites(CameraAt(0));
  ASSERT_EQ(writes.size(), 690u);
  // Index 685 is the first write after the table and so the start of the pulse.
  EXPECT_EQ(writes[685], (SensorWrite{25, c.pulse}));
}

// A failed port read does not stop the start-up: it gives 32, the same pulse as a port that reads
// 0.
INSTANTIATE_TEST_SUITE_P(Modes, StartUpClock,
                         ::testing::Values(ClockCase{0, 32}, ClockCase{1, 24}, ClockCase{3, 40},
                                           ClockCase{-1, 32}));

TEST_F(ModelDriver, ClockModeTwoIsThreeOnThePort) {
  // Mode 2 is stored as 3 on the port and turned back into 2 when read; mode 1 passes through
  // unchanged both ways. Here 0x102 is cut to its low byte, 2, and so puts 3 on the port.
  ASSERT_EQ(driver.SetClockMode(0x102), 1);  // the low byte counts
  EXPECT_EQ(CameraAt(0).Port(15), 3);
  const std::vector<SensorWrite> writes = SensorWrites(CameraAt(0));
  ASSERT_EQ(writes.size(), 691u);  // register 32 cleared, then the whole start-up
  EXPECT_EQ(writes[0], (SensorWrite{32, 0}));
  // The leading write that clears register 32 moves everything by one, so the pulse starts at 686
  // instead of 685. Its value is already 40, which shows that the port is set before the start-up
  // reads it.
  EXPECT_EQ(writes[686], (SensorWrite{25, 40}));
  EXPECT_EQ(writes.back(), (SensorWrite{32, 11}));
  uint8_t mode = 0;
  ASSERT_EQ(driver.GetClockMode(&mode), 1);
  EXPECT_EQ(mode, 2);

  ASSERT_EQ(driver.SetClockMode(1), 1);
  ASSERT_EQ(driver.GetClockMode(&mode), 1);
  EXPECT_EQ(mode, 1);
  EXPECT_EQ(driver.GetClockMode(nullptr), 0);

  CameraAt(0).InjectFault(Fault::kFailPortRead);
  mode = 7;
  EXPECT_EQ(driver.GetClockMode(&mode), 0);
  EXPECT_EQ(mode, 7);
}

TEST_F(ModelDriver, FullFrameProgramsTheSampleCountAndPicksTheRequestSize) {
  // Beware of the two result conventions: SetFrameGeometry returns 0 for success and 1 for
  // refusal, while setters such as SetSampleWidth return 1 for success.
  ASSERT_EQ(driver.SetFrameGeometry(0, 0, 1600, 1200, 0), 0);
  const std::vector<std::pair<int, int>> expected = {
      {0, 0x00}, {1, 0x4C}, {2, 0x1D}, {3, 0x02}, {3, 0x00}};
  EXPECT_EQ(PortWrites(CameraAt(0)), expected);
  EXPECT_EQ(Reg(54), 0u);
  EXPECT_EQ(driver.m_nTransferPixels, 1920000);
  EXPECT_EQ(driver.m_bLargeTransfer.load(), 0);

  ASSERT_EQ(driver.SetSampleWidth(1), 1);
  // The geometry is set again after the width, and the request size is checked only then: two
  // bytes for each of 1,920,000 samples make 3,840,000 bytes, enough for large requests.
  ASSERT_EQ(driver.SetFrameGeometry(0, 0, 1600, 1200, 0), 0);
  EXPECT_EQ(driver.m_bLargeTransfer.load(), 1);
}

struct LargeCase {
  int height;
  int sixteenBit;
  int large;
};

class LargeSwitch : public ModelDriver, public ::testing::WithParamInterface<LargeCase> {};

// The width is set before the geometry, so the byte count compared with the limit already reflects
// the sample size.
TEST_P(LargeSwitch, LargeRequestsFromThreeMillionBytes) {
  const LargeCase& c = GetParam();
  ASSERT_EQ(driver.SetSampleWidth(c.sixteenBit), 1);
  ASSERT_EQ(driver.SetFrameGeometry(0, 0, 1600, c.height, 0), 0);
  EXPECT_EQ(driver.m_bLargeTransfer.load(), c.large);
}

// The cases close in on the limit from both sides. 960 lines give 3,072,000 bytes and switch to
// large requests; 959 lines are 1,534,400 samples, rounded up to 1499 blocks, and their 3,069,952
// bytes do not.
INSTANTIATE_TEST_SUITE_P(
    Sizes, LargeSwitch,
    ::testing::Values(LargeCase{960, 1, 1},  // 1,536,000 samples: exactly 3,072,000 bytes
                      LargeCase{959, 1, 0},  // 1,534,976 samples after rounding
                      LargeCase{1200, 0, 0},
                      LargeCase{1200, 2, 0}));  // only a flag of exactly 1 doubles the count

TEST_F(ModelDriver, RefusedGeometriesChangeNothing) {
  // Each row is x, y, width, height and sampling. The rows cover a window reaching one column or
  // one line past the sensor, a width of 3 and a height of 2 as too small, negative origins, and
  // sampling values outside 0 to 3.
  const int refused[][5] = {
      {1, 0, 1600, 1200, 0}, {0, 0, 3, 100, 0},    {0, 0, 100, 2, 0},   {0, 1, 1600, 1200, 0},
      {-1, 0, 100, 100, 0},  {0, -1, 100, 100, 0}, {0, 0, 100, 100, 4}, {0, 0, 100, 100, -1},
      {0, 0, 100, 3, 2}};  // a quarter of three lines is none
  for (const auto& g : refused) {
    EXPECT_EQ(driver.SetFrameGeometry(g[0], g[1], g[2], g[3], g[4]), 1)
        << g[0] << "," << g[1] << " " << g[2] << "x" << g[3] << " sampling " << g[4];
  }
  // A refusal has to come before the first command, otherwise the camera and the driver could
  // disagree about the frame.
  EXPECT_TRUE(CameraAt(0).Commands().empty());
  EXPECT_EQ(driver.m_nTransferPixels, 1920000);
}

// The sensor and the ports are told a new sample count only together with frame buffers of
// that size; while a transfer runs the buffers stay as they are, and so does the camera's count.
TEST_F(ModelDriver, GeometryWhoseBuffersCannotBeMadeIsReportedAndLeavesTheSampleCount) {
  ASSERT_EQ(driver.SetFrameGeometry(0, 0, 64, 48, 0), 0);  // 48 sensor lines: 76,800 samples
  CameraAt(0).ClearCommands();
  ASSERT_EQ(driver.StartTransfer(), device::kOk);
  EXPECT_EQ(driver.SetFrameGeometry(0, 0, 1600, 1200, 0), 1);
  EXPECT_EQ(driver.StopTransfer(), device::kOk);
  // Looked at after the stop, so this also covers that starting and stopping a transfer leave the
  // ports and the frame size alone.
  EXPECT_TRUE(PortWrites(CameraAt(0)).empty());
  EXPECT_TRUE(CommandsWithCode(CameraAt(0), CMD_SET_FRAME_SIZE).empty());
  EXPECT_EQ(CameraAt(0).FrameSamples(), 76800u);
  EXPECT_EQ(driver.m_nTransferPixels, 76800);
}

TEST_F(ModelDriver, SamplingTwoTransfersAQuarterOfTheLines) {
  ASSERT_EQ(driver.SetFrameGeometry(0, 0, 1600, 1200, 2), 0);
  EXPECT_EQ(Reg(54), 9u);
  EXPECT_EQ(driver.m_nCopyWidth, 1600);
  EXPECT_EQ(driver.m_nCopyHeight, 300);
  EXPECT_EQ(driver.m_nRawLines, 300);
  EXPECT_EQ(driver.m_nTransferPixels, 480256);  // 480,000 rounded up to 1024-sample blocks

  // A window below the first line starts a quarter as far down in the read-out lines.
  ASSERT_EQ(driver.SetFrameGeometry(8, 40, 640, 480, 2), 0);
  EXPECT_EQ(driver.m_nCropY, 10);
  EXPECT_EQ(driver.m_nCopyHeight, 120);
  EXPECT_EQ(driver.m_nRawLines, 130);

  // Sampling 1 and 3 are accepted but act like 0: register 54 stays 0 and the lines are not
  // divided, leaving 4 + 480 = 484 to read.
  for (int sampling : {1, 3}) {
    ASSERT_EQ(driver.SetFrameGeometry(8, 4, 640, 480, sampling), 0);
    EXPECT_EQ(Reg(54), 0u);
    EXPECT_EQ(driver.m_nCopyHeight, 480);
    EXPECT_EQ(driver.m_nRawLines, 484);
  }
}

// The camera sends whole sensor lines from its first line; a window is every line down to its
// last, and the copy-out cuts the window's columns and lines out of them.
struct WindowCase {
  int x, y, width, height;
  int32_t transferPixels;  // 1600 x (y + height), rounded up to 1024-sample blocks
  // The port writes expected in order: the low three bytes of the sample count on ports 0 to 2,
  // lowest first, then 2 and 0 on port 3. For 0x15FC00 the bytes are 00, FC and 15.
  std::vector<std::pair<int, int>> ports;
};

class WindowGeometry : public ModelDriver, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(WindowGeometry, TransfersWholeLinesDownToTheWindowsLastAndCropsTheWindow) {
  const WindowCase& c = GetParam();
  ASSERT_EQ(driver.SetFrameGeometry(c.x, c.y, c.width, c.height, 0), 0);
  EXPECT_EQ(driver.m_nRawWidth, 1600);
  EXPECT_EQ(driver.m_nRawLines, c.y + c.height);
  EXPECT_EQ(driver.m_nCropX, c.x);
  EXPECT_EQ(driver.m_nCropY, c.y);
  EXPECT_EQ(driver.m_nCopyWidth, c.width);
  EXPECT_EQ(driver.m_nCopyHeight, c.height);
  EXPECT_EQ(driver.CropX(), c.x);
  EXPECT_EQ(driver.CropY(), c.y);
  EXPECT_EQ(driver.m_nTransferPixels, c.transferPixels);
  EXPECT_EQ(CameraAt(0).FrameSamples(), static_cast<uint32_t>(c.transferPixels));
  EXPECT_EQ(PortWrites(CameraAt(0)), c.ports);
  // The copied frame holds the window alone, without the lines above it or the block rounding: 800
  // x 600 gives 480,000 bytes at one byte per sample, against 1,440,768 samples transferred.
  EXPECT_EQ(driver.FrameCopyBytes(), static_cast<size_t>(c.width) * c.height);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, WindowGeometry,
    ::testing::Values(
        // 1600 x 900 = 1,440,000 samples, 1407 blocks = 1,440,768 = 0x15FC00
        WindowCase{400, 300, 800, 600, 1440768, {{0, 0x00}, {1, 0xFC}, {2, 0x15}, {3, 2}, {3, 0}}},
        // 1600 x 102 = 163,200 samples, 160 blocks = 163,840 = 0x028000
        WindowCase{1, 1, 171, 101, 163840, {{0, 0x00}, {1, 0x80}, {2, 0x02}, {3, 2}, {3, 0}}},
        // The last lines need the whole frame: 1,920,000 = 0x1D4C00
        WindowCase{0, 1197, 1600, 3, 1920000, {{0, 0x00}, {1, 0x4C}, {2, 0x1D}, {3, 2}, {3, 0}}},
        // 1600 x 300 from the first line: a quarter of the full frame's samples
        WindowCase{0, 0, 1600, 300, 480256, {{0, 0x00}, {1, 0x54}, {2, 0x07}, {3, 2}, {3, 0}}}));

// A value the driver records and splits into a low and a high register part.
struct SplitCase {
  // Cast to 16 bits for the call, so a case must lie between 0 and 65535 to reach the driver
  // unchanged.
  int given;
  int recorded;
  uint32_t low, high;
};

class Exposure : public ModelDriver, public ::testing::WithParamInterface<SplitCase> {};

// The value is limited to 2 to 1252, then its low six bits go to registers 158 and 161 and the
// rest to 159 and 162. For 5000 that is 1252 = 19 x 64 + 36, so 36 and 19.
TEST_P(Exposure, IsClampedAndSplitOverBothPairs) {
  const SplitCase& c = GetParam();
  ASSERT_EQ(driver.SetExposure(static_cast<uint16_t>(c.given)), 1);
  EXPECT_EQ(driver.GetExposure(), c.recorded);
  EXPECT_EQ(Reg(158), c.low);
  EXPECT_EQ(Reg(161), c.low);
  EXPECT_EQ(Reg(159), c.high);
  EXPECT_EQ(Reg(162), c.high);
}

INSTANTIATE_TEST_SUITE_P(Values, Exposure,
                         ::testing::Values(SplitCase{0, 2, 2, 0}, SplitCase{5000, 1252, 36, 19},
                                           SplitCase{100, 100, 36, 1},
                                           SplitCase{1252, 1252, 36, 19}));

TEST_F(ModelDriver, ExposureFailureKeepsTheRecordedValue) {
  CameraAt(0).InjectFault(Fault::kRefuseCommand);
  // One refused write among the four is enough for the call to return 0 and keep the old exposure.
  EXPECT_EQ(driver.SetExposure(300), 0);
  EXPECT_EQ(driver.GetExposure(), 64);
  EXPECT_EQ(SensorWrites(CameraAt(0)).size(), 3u);  // the other writes are still made
}

class Gain : public ModelDriver, public ::testing::WithParamInterface<SplitCase> {};

// Unlike exposure, gain is not limited but cut to ten bits, so 1024 becomes 0 rather than 1023.
// 0x5555 becomes 0x155 = 5 x 64 + 21, which puts 0x15 in register 6 and 5 in register 7.
TEST_P(Gain, DropsTheBitsAboveNine) {
  const SplitCase& c = GetParam();
  ASSERT_EQ(driver.SetGlobalGain(static_cast<uint16_t>(c.given)), 1);
  EXPECT_EQ(driver.GetGlobalGain(), c.recorded);
  EXPECT_EQ(Reg(6), c.low);
  EXPECT_EQ(Reg(7), c.high);
}

INSTANTIATE_TEST_SUITE_P(Values, Gain,
                         ::testing::Values(SplitCase{1024, 0, 0, 0}, SplitCase{1023, 1023, 63, 15},
                                           SplitCase{0x5555, 0x155, 0x15, 0x5},
                                           SplitCase{0, 0, 0, 0}));

TEST_F(ModelDriver, GainFailureKeepsTheRecordedValue) {
  CameraAt(0).InjectFault(Fault::kRefuseCommand);
  EXPECT_EQ(driver.SetGlobalGain(100), 0);
  EXPECT_EQ(driver.GetGlobalGain(), 512);
  // A gain takes two writes; the refused one is absent from the log and the other is still sent.
  EXPECT_EQ(SensorWrites(CameraAt(0)).size(), 1u);
}

TEST_F(ModelDriver, TriggerModeSetTwiceKeepsTwentyEight) {
  // The second pass starts with 28 already in register 33 instead of the default 1, so a setter
  // that merely added to the old value would fail here.
  for (int pass = 0; pass < 2; ++pass) {
    ASSERT_EQ(driver.SetTriggerMode(1), 1);
    EXPECT_TRUE(CameraAt(0).TriggerMode());
    EXPECT_EQ(Reg(33) & 0x1F, 28u) << pass;
    // Bit 0x10 of register 32 is set while the camera runs freely and cleared in trigger mode; the
    // other bits keep the 11 from the start-up, so the register moves between 27 and 11.
    EXPECT_EQ(Reg(32) & 0x10, 0u);
    EXPECT_EQ(Reg(32), 11u);
  }
  ASSERT_EQ(driver.SetTriggerMode(0), 1);
  EXPECT_FALSE(CameraAt(0).TriggerMode());
  EXPECT_EQ(Reg(33), 1u);
  EXPECT_EQ(Reg(32), 11u | 0x10);

  // Any non-zero value switches the port, but only 1 sets the sensor's trigger readout.
  ASSERT_EQ(driver.SetTriggerMode(2), 1);
  EXPECT_TRUE(CameraAt(0).TriggerMode());
  EXPECT_EQ(Reg(33), 1u);
}

TEST_F(ModelDriver, SampleWidthCommandAlwaysCarriesOneAndPortFourteenDecides) {
  for (int flag : {3, 0}) {
    CameraAt(0).ClearCommands();
    ASSERT_EQ(driver.SetSampleWidth(flag), 1);
    // The flag is recorded as given, while port 14 receives just 0 or 1. The raw value matters
    // because the byte count for the request size doubles only for a flag of exactly 1.
    EXPECT_EQ(driver.m_bSixteenBit, flag);
    const auto sent = CameraAt(0).Commands();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], Wire({0x0A, 1}));
    EXPECT_EQ(sent[1], Wire({0x25, 14, flag != 0}));
    EXPECT_EQ(CameraAt(0).SixteenBitSamples(), flag != 0);
  }
}

TEST_F(ModelDriver, MirrorsAreRecordedOnly) {
  // The return value 0 means success here, and any non-zero setting, negative ones included, is
  // recorded as 1.
  EXPECT_EQ(driver.SetMirrorH(5), 0);
  EXPECT_EQ(driver.SetMirrorV(-1), 0);
  EXPECT_EQ(driver.GetMirrorH(), 1);
  EXPECT_EQ(driver.GetMirrorV(), 1);
  EXPECT_EQ(driver.SetMirrorH(0), 0);
  EXPECT_EQ(driver.GetMirrorH(), 0);
  EXPECT_TRUE(CameraAt(0).Commands().empty());
}

TEST_F(ModelDriver, SelectingAnotherCameraStartsItAndKeepsTheSettings) {
  ASSERT_EQ(driver.SetGlobalGain(700), 1);
  ASSERT_EQ(driver.SetMirrorV(1), 0);
  ASSERT_EQ(driver.WriteSensorRegister(63, 5), 1);  // a register the start-up leaves alone
  driver.SetTriggerWait(1234);
  ASSERT_EQ(driver.SelectCamera(1), 0);
  EXPECT_STREQ(driver.m_szPath, "\\\\.\\Tvro518QXRQT-1");
  EXPECT_EQ(driver.GetDeviceIndex(), 1);
  EXPECT_EQ(SensorWrites(CameraAt(1)).size(), 690u + 1 + 2);  // start-up, sampling, trigger mode
  EXPECT_EQ(CameraAt(1).FrameSamples(), 1920000u);
  EXPECT_EQ(driver.GetGlobalGain(), 700);  // the camera object sends it again itself
  // Gain survives the change of camera, but the mirror setting and the trigger wait go back to
  // their defaults, 0 and 3000.
  EXPECT_EQ(driver.GetMirrorV(), 0);
  EXPECT_EQ(driver.m_nTriggerWaitMs, 3000);
  // The 5 was written to camera 0, yet it is read back with camera 1 selected: sensor registers
  // are read from the driver's own copy, which a change of camera does not clear.
  int shadow = 0;
  ASSERT_EQ(driver.ReadSensorRegister(63, &shadow), 1);
  EXPECT_EQ(shadow, 5);
}

TEST_F(ModelDriver, SelectingASlotOutsideTheTableFails) {
  // Both ends of the slot range are tried. A refused index leaves the path on the camera selected
  // before.
  EXPECT_EQ(driver.SelectCamera(32), device::kBadDeviceIndex);
  EXPECT_EQ(driver.SelectCamera(-1), device::kBadDeviceIndex);
  EXPECT_STREQ(driver.m_szPath, "\\\\.\\Tvro518QXRQT-0");
}

TEST(ModelConstants, RangesOfGainAndExposure) {
  // No camera is needed, as these limits are constants. They match the clamping and the ten-bit
  // cut that the Exposure and Gain suites check.
  ConfigureSimulator({});
  const CTavro518QXRQTSdk driver;
  EXPECT_EQ(driver.GetDefaultGlobalGain(), 512);
  EXPECT_EQ(driver.GetMaxGlobalGain(), 1023);
  EXPECT_EQ(driver.GetMinExposure(), 2);
  EXPECT_EQ(driver.GetMaxExposure(), 1252);
  EXPECT_EQ(CTavro518QXRQTSdk::kSensorWidth, 1600);
  EXPECT_EQ(CTavro518QXRQTSdk::kSensorHeight, 1200);
}

}  // namespace
}  // namespace devtest
