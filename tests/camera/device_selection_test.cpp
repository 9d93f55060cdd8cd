/*
 * Checks what becomes of the settings when a camera object moves from one simulated device to
 * another. Tests seed the settings blocks in memory or a device's registry keys, call
 * SetDeviceNumber, then compare registry, blocks, driver and sensor registers. On a successful
 * switch the old device's blocks go to its keys, and the new device's stored values, or the
 * defaults, fill the blocks and reach the sensor. Further tests cover enumeration, refused
 * selections and the driver variant taken from serial ROM.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "simulated_camera.h"

namespace {

using tavro::test::SimulatedCamera;
using tv::camsim::CameraAt;

using Entry = char[256];

// The start value 0xDEAD keeps a failed read from passing for a stored setting. EXPECT_TRUE does
// not stop the test, so the caller still receives that value and compares it.
uint32_t Stored(int device, const char* group, const char* name) {
  const auto key = tv::RegKey::Open(settings::CameraSubkey(device, group));
  uint32_t value = 0xDEAD;
  EXPECT_TRUE(key && key->QueryDword(name, &value)) << group << "\\" << name;
  return value;
}

// ASSERT_TRUE ends just this helper, not the test that called it, so a failed store shows up again
// in the caller's later comparisons.
void Store(int device, const char* group, const char* name, uint32_t value) {
  const auto key = tv::RegKey::Create(settings::CameraSubkey(device, group));
  ASSERT_TRUE(key && key->SetDword(name, value) && key->Close());
}

// The exposure value and global gain as the simulated sensor on slot holds them.
uint32_t SensorExposure(int slot) {
  // The low six bits sit in register 158 and the rest in 159: 900 is held as 4 and 14, since 14 *
  // 64 + 4 = 900.
  return CameraAt(slot).Register(158) | CameraAt(slot).Register(159) << 6;
}
uint32_t SensorGain(int slot) {
  return CameraAt(slot).Register(6) | CameraAt(slot).Register(7) << 6;
}

class DeviceSelection : public testing::Test, public SimulatedCamera {
 protected:
  // Slots 0 and 3 leave a gap, so the device count of 2 cannot be mistaken for a device number.
  DeviceSelection() : SimulatedCamera({0, 3}) {}
};

TEST_F(DeviceSelection, SavesTheOldDevicesSettingsAndAppliesTheNewOnes) {
  // The values go by field order; the registry checks below find 700 as Global, 500 as Exposure
  // and the last 2 as AutoIris.
  camera::FramePipelineTestPeer::Analog(camera) = {700, 1, 2, 3, 4, 500, 1, 1, 2};
  camera::FramePipelineTestPeer::Filter(camera).nGamma = 150;
  camera::FramePipelineTestPeer::Filter(camera).nGrayGainR = 77;
  Store(3, "Gain", "Global", 300);
  Store(3, "Gain", "Exposure", 900);
  // The two flags differ, so swapped axes would show in the mirror checks at the end.
  Store(3, "Gain", "V_Mirror", 0);
  Store(3, "Gain", "H_Mirror", 1);
  Store(3, "Filter", "Gamma", 80);
  Store(3, "Gray", "GainR1", 200);

  EXPECT_EQ(camera.SetDeviceNumber(3), 1);
  EXPECT_TRUE(Codes().empty());
  EXPECT_EQ(CTavroTestPeer::Selection(camera).CameraNumber(), 3);
  EXPECT_EQ(camera.Driver()->GetDeviceIndex(), 3);

  EXPECT_EQ(Stored(0, "Gain", "Global"), 700u);
  EXPECT_EQ(Stored(0, "Gain", "Exposure"), 500u);
  EXPECT_EQ(Stored(0, "Gain", "AutoIris"), 2u);
  EXPECT_EQ(Stored(0, "Filter", "Gamma"), 150u);
  EXPECT_EQ(Stored(0, "Gray", "GainR1"), 77u);

  EXPECT_EQ(camera::FramePipelineTestPeer::Analog(camera).nGlobalGain, 300);
  EXPECT_EQ(camera::FramePipelineTestPeer::Analog(camera).nExposure, 900);
  EXPECT_EQ(camera::FramePipelineTestPeer::Filter(camera).nGamma, 80);
  EXPECT_EQ(camera::FramePipelineTestPeer::Filter(camera).nGrayGainR, 200);
  // The registers prove that the loaded values were sent to the new sensor and not merely copied
  // into the blocks.
  EXPECT_EQ(SensorGain(3), 300u);
  EXPECT_EQ(SensorExposure(3), 900u);
  EXPECT_EQ(camera.Driver()->GetMirrorV(), 0);
  EXPECT_EQ(camera.Driver()->GetMirrorH(), 1);
}

TEST_F(DeviceSelection, ADeviceWithoutStoredSettingsGetsTheDefaults) {
  // Nothing is stored for device 3 here, so a 700 or 500 found later would be a leftover of device
  // 0.
  camera::FramePipelineTestPeer::Analog(camera) = {700, 1, 2, 3, 4, 500, 1, 1, 2};
  EXPECT_EQ(camera.SetDeviceNumber(3), 1);
  EXPECT_EQ(camera::FramePipelineTestPeer::Analog(camera).nGlobalGain, 512);
  EXPECT_EQ(camera::FramePipelineTestPeer::Analog(camera).nExposure, 2);
  EXPECT_EQ(camera::FramePipelineTestPeer::Analog(camera).nAutoIris, 0);
  EXPECT_EQ(SensorGain(3), 512u);
  EXPECT_EQ(SensorExposure(3), 2u);
  EXPECT_EQ(camera::FramePipelineTestPeer::Filter(camera).nBayerMode, 3);
  EXPECT_EQ(camera::FramePipelineTestPeer::Filter(camera).nGrayGainG2, 128);
}

// The probe behind EnumDevice resets the driver's selected index, although the driver goes on
// talking to the device it selected.
TEST_F(DeviceSelection, EnumDeviceResetsTheDriversIndexButNotItsDevice) {
  ASSERT_EQ(camera.SetDeviceNumber(3), 1);
  Entry entries[10];
  EXPECT_EQ(camera.EnumDevice(entries), 2);
  // From here on the driver's index and the camera's own selection disagree, so the index does not
  // tell which device receives the next command.
  EXPECT_EQ(camera.Driver()->GetDeviceIndex(), 0);
  EXPECT_EQ(CTavroTestPeer::Selection(camera).CameraNumber(), 3);
  ASSERT_EQ(camera.WriteRegister(35, 22), 1);
  EXPECT_EQ(CameraAt(3).Register(35), 22u);
  EXPECT_NE(CameraAt(0).Register(35), 22u);
}

TEST_F(DeviceSelection, EnumDeviceWReportsTheLastProbeWithoutProbing) {
  Entry entries[10];
  char16_t wide[10][256];
  ASSERT_EQ(camera.EnumDevice(entries), 2);
  ASSERT_EQ(camera.SetDeviceNumber(3), 1);
  // Device 0 leaves after the probe. A new probe would count one device and reset the index to 0;
  // the answers 2 and 3 below show that EnumDeviceW did neither.
  CameraAt(0).Unplug();

  EXPECT_EQ(camera.EnumDeviceW(wide), 2);
  EXPECT_EQ(camera.Driver()->GetDeviceIndex(), 3);
  EXPECT_EQ(camera.EnumDevice(entries), 1);
  EXPECT_EQ(camera.EnumDeviceW(wide), 1);
  EXPECT_EQ(std::u16string(wide[0]), u"Tavro518QX-RQT_01");
  // The earlier call reported two devices into this same array, so the entry past the new count
  // has to come back empty.
  EXPECT_EQ(std::u16string(wide[1]), u"");
}

TEST_F(DeviceSelection, AnAbsentDeviceKeepsTheOldOneAfterSavingItsSettings) {
  camera::FramePipelineTestPeer::Analog(camera).nGlobalGain = 700;
  // Slot 5 has no camera, while -1 and 32 lie just outside the device numbers 0 to 31.
  for (const int32_t device : {5, -1, 32}) {
    SCOPED_TRACE(device);
    EXPECT_EQ(camera.SetDeviceNumber(device), 0);
    EXPECT_EQ(Codes(), std::vector<int32_t>{ErrDeviceUnavailable});
    EXPECT_EQ(camera.Driver()->GetDeviceIndex(), 0);
    EXPECT_EQ(CTavroTestPeer::Selection(camera).CameraNumber(), 0);
    EXPECT_EQ(camera::FramePipelineTestPeer::Analog(camera).nGlobalGain, 700);
    // The save comes before the new device is found missing, so the old settings are in the
    // registry although the selection failed.
    EXPECT_EQ(Stored(0, "Gain", "Global"), 700u);
  }
}

class DeviceSelectionWhileAcquiring : public DeviceSelection,
                                      public testing::WithParamInterface<int32_t> {};

// Selecting resets the driver's transfer state and frame buffers under the running acquisition;
// nothing is saved, sent or changed.
TEST_P(DeviceSelectionWhileAcquiring, IsRefusedWithTwo) {
  // No acquisition is started; the mode value alone has to bring about the refusal.
  camera::AcquisitionTestPeer::Mode(camera) = GetParam();
  CameraAt(0).ClearCommands();
  CameraAt(3).ClearCommands();

  EXPECT_EQ(camera.SetDeviceNumber(3), 0);
  EXPECT_EQ(Codes(), std::vector<int32_t>{ErrDeviceUnavailable});
  EXPECT_EQ(camera.Driver()->GetDeviceIndex(), 0);
  EXPECT_EQ(CTavroTestPeer::Selection(camera).CameraNumber(), 0);
  // A missing key shows that the refusal comes before the save, unlike the selection of an absent
  // device.
  EXPECT_EQ(tv::RegKey::Open(settings::CameraSubkey(0, "Gain")), nullptr);
  EXPECT_TRUE(CameraAt(0).Commands().empty());
  EXPECT_TRUE(CameraAt(3).Commands().empty());
}

INSTANTIATE_TEST_SUITE_P(Modes, DeviceSelectionWhileAcquiring,
                         testing::Values(CTavro::kModePreview, CTavro::kModeCapture,
                                         CTavro::kModeTrigger));

// The driver, recording the variants it is told through its virtual operation.
class VariantDriver : public CTavro518QXRQTSdk {
 public:
  // Records the call and then passes it on, so the driver's variant changes as it would without
  // the recording.
  int SetVariant(int v) override {
    told.push_back(v);
    return CTavro518QXRQTSdk::SetVariant(v);
  }
  // Read apart from the recorded calls, because selecting a device can change the variant without
  // calling SetVariant.
  int Variant() const { return m_nVariant; }
  std::vector<int> told;
};

struct VariantCase {
  uint8_t romByte;
  std::vector<int> told;
  int variant;
};

class DeviceSelectionVariant : public DeviceSelection,
                               public testing::WithParamInterface<VariantCase> {};

// Serial ROM byte 0x1EB0 of the selected camera names its board: 1 and 2 select driver variants
// 0 and 1; with any other value the variant stays at the selection's default.
TEST_P(DeviceSelectionVariant, FollowsTheSerialRomByte) {
  auto driver = std::make_unique<VariantDriver>();
  // The reference is taken before ownership moves to the camera, and it is valid as long as the
  // camera keeps this driver.
  VariantDriver& probe = *driver;
  CTavroTestPeer::SetDriver(camera, std::move(driver));
  // No case expects 2, so a final 0 must come from the selection. Clearing the list then removes
  // this preparing call from the record.
  probe.SetVariant(2);
  probe.told.clear();
  CameraAt(3).SetSromByte(0x1EB0, GetParam().romByte);

  EXPECT_EQ(camera.SetDeviceNumber(3), 1);
  EXPECT_EQ(probe.told, GetParam().told);
  EXPECT_EQ(probe.Variant(), GetParam().variant);
}

// Bytes 0 and 3 expect no call and yet variant 0: the selection replaces the preset 2 by its
// default without going through SetVariant.
INSTANTIATE_TEST_SUITE_P(Bytes, DeviceSelectionVariant,
                         testing::Values(VariantCase{1, {0}, 0}, VariantCase{2, {1}, 1},
                                         VariantCase{0, {}, 0}, VariantCase{3, {}, 0}));

// Unplugged after the probe, the camera still counts as present; nothing can be read from it.
TEST_F(DeviceSelection, AFailedSerialRomReadLeavesTheVariant) {
  auto driver = std::make_unique<VariantDriver>();
  VariantDriver& probe = *driver;
  CTavroTestPeer::SetDriver(camera, std::move(driver));
  // A readable 2 would lead to SetVariant(1), so an empty record shows that the failed read
  // supplied no value.
  CameraAt(3).SetSromByte(0x1EB0, 2);
  CameraAt(3).Unplug();

  EXPECT_EQ(camera.SetDeviceNumber(3), 1);
  EXPECT_TRUE(probe.told.empty());
}

TEST_F(DeviceSelection, NoEntriesOrBufferIsRefusedWithNine) {
  EXPECT_EQ(camera.EnumDevice(nullptr), 0);
  EXPECT_EQ(camera.EnumDeviceW(nullptr), 0);
  EXPECT_EQ(camera.GetDeviceName(0, nullptr, 64), 0);
  EXPECT_EQ(camera.GetDeviceNameW(0, nullptr, 64), 0);
  // Parentheses make this four copies of the code, one for each refused call; braces would make a
  // list of two numbers.
  EXPECT_EQ(Codes(), (std::vector<int32_t>(4, ErrParameter)));
}

TEST(DeviceSelectionWithoutDriver, EveryOperationReportsOne) {
  CTavro camera;
  Entry entries[10];
  char16_t wide[10][256];
  char name[32];
  char16_t wideName[32];
  EXPECT_EQ(camera.EnumDevice(entries), 0);
  EXPECT_EQ(camera.EnumDeviceW(wide), 0);
  EXPECT_EQ(camera.GetDeviceName(0, name, 32), 0);
  EXPECT_EQ(camera.GetDeviceNameW(0, wideName, 32), 0);
  EXPECT_EQ(camera.SetDeviceNumber(0), 0);
  // Five failed calls leave five codes, and the 0 after them shows that none of the calls reported
  // twice.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(camera.TakeLastError(), ErrNotAvailable);
  EXPECT_EQ(camera.TakeLastError(), 0);
}

}  // namespace
