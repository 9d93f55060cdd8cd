// Listing, naming and selecting cameras through the exports, with simulated cameras at chosen
// slots.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "capture_fixture.h"

namespace {

using capture_test::OpenCamera;

using Entry = char[256];
using WideEntry = char16_t[256];

// ASCII text widened character by character, as the names are.
std::u16string Widened(const char* text) { return std::u16string(text, text + std::strlen(text)); }

// Cameras at device slots 3 and 7, none at 0.
class TwoCameras : public OpenCamera {
 protected:
  // With slot 0 empty, a camera's place in the list and its slot number differ, so a test that
  // mixes up the two numberings fails.
  TwoCameras() : OpenCamera({3, 7}) {}
};

// Here the number in the name is the place in the list plus one: slot 3 comes first and gets _01,
// slot 7 gets _02. Tavro_GetDeviceName names the same cameras _04 and _08.
TEST_F(TwoCameras, EnumDeviceNumbersThemByTheirPlaceInTheList) {
  // Twelve entries marked, to show which ones the call writes.
  std::vector<Entry> entries(12);
  for (Entry& entry : entries) std::strcpy(entry, "marked");

  EXPECT_EQ(Tavro_EnumDevice(handle, entries.data()), 2);
  EXPECT_STREQ(entries[0], "Tavro518QX-RQT_01");
  EXPECT_STREQ(entries[1], "Tavro518QX-RQT_02");
  // Entries past the last camera are emptied up to the tenth, so a caller must always provide ten
  // entries of 256 characters, however few cameras are connected.
  for (int i = 2; i < 10; ++i) EXPECT_STREQ(entries[i], "") << "entry " << i;
  EXPECT_STREQ(entries[10], "marked");
  EXPECT_STREQ(entries[11], "marked");
  EXPECT_TRUE(Codes().empty());
}

TEST_F(TwoCameras, EnumDeviceWGivesTheSameNamesInUtf16) {
  std::vector<Entry> narrow(10);
  std::vector<WideEntry> wide(10);
  // Without this fill, entries 2 to 9 could compare equal to the empty narrow names although the
  // call had never written a terminator there.
  for (WideEntry& entry : wide) std::fill(std::begin(entry), std::end(entry), u'x');

  ASSERT_EQ(Tavro_EnumDevice(handle, narrow.data()), 2);
  EXPECT_EQ(Tavro_EnumDeviceW(handle, wide.data()), 2);
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(std::u16string(wide[i]), Widened(narrow[i])) << "entry " << i;
  }
  EXPECT_TRUE(Codes().empty());
}

// The number in the name is the slot plus one: 7 gives _08 and 3 gives _04. The narrow form takes
// its size in bytes, the wide form in characters, hence 32 and not sizeof for the second buffer.
TEST_F(TwoCameras, GetDeviceNameUsesTheSlotNumber) {
  char name[32] = {};
  EXPECT_EQ(Tavro_GetDeviceName(handle, 7, name, sizeof name), 1);
  EXPECT_STREQ(name, "Tavro518QX-RQT_08");
  char16_t wide[32] = {};
  EXPECT_EQ(Tavro_GetDeviceNameW(handle, 3, wide, 32), 1);
  EXPECT_EQ(std::u16string(wide), u"Tavro518QX-RQT_04");
  EXPECT_TRUE(Codes().empty());
}

// The name has 17 characters, so 17 is one short and 18 is the smallest size accepted. A short
// buffer is refused outright instead of receiving a truncated name.
TEST_F(TwoCameras, GetDeviceNameNeedsRoomForTheNameAndItsTerminator) {
  char name[18];
  std::memset(name, '#', sizeof name);
  EXPECT_EQ(Tavro_GetDeviceName(handle, 7, name, 17), 0);
  EXPECT_EQ(name[0], '#');
  EXPECT_EQ(Codes(), std::vector<int32_t>{ErrParameter});
  EXPECT_EQ(Tavro_GetDeviceName(handle, 7, name, 18), 1);
  EXPECT_STREQ(name, "Tavro518QX-RQT_08");

  char16_t wide[18];
  EXPECT_EQ(Tavro_GetDeviceNameW(handle, 7, wide, 17), 0);
  // Codes() was emptied by the check above, so this single code belongs to the wide call alone.
  EXPECT_EQ(Codes(), std::vector<int32_t>{ErrParameter});
  EXPECT_EQ(Tavro_GetDeviceNameW(handle, 7, wide, 18), 1);
  EXPECT_EQ(std::u16string(wide), u"Tavro518QX-RQT_08");
}

// Each case runs through both the narrow and the wide export, and code is what each of them must
// record.
struct NameRefusal {
  const char* name;
  int32_t device;
  bool nullBuffer;
  int32_t code;
};

class TwoCamerasNameRefusal : public TwoCameras, public testing::WithParamInterface<NameRefusal> {};

TEST_P(TwoCamerasNameRefusal, ReportsTheReason) {
  const NameRefusal& c = GetParam();
  char name[64] = "untouched";
  char16_t wide[64] = u"untouched";
  EXPECT_EQ(Tavro_GetDeviceName(handle, c.device, c.nullBuffer ? nullptr : name, 64), 0);
  EXPECT_EQ(Tavro_GetDeviceNameW(handle, c.device, c.nullBuffer ? nullptr : wide, 64), 0);
  EXPECT_EQ(Codes(), (std::vector<int32_t>{c.code, c.code}));
  EXPECT_STREQ(name, "untouched");
  EXPECT_EQ(std::u16string(wide), u"untouched");
}

// Slots run from 0 to 31. Slot 0 is a valid number without a camera, which gives
// ErrDeviceUnavailable, while -1 and 32 are no slots and give ErrParameter. The null buffer case
// uses the occupied slot 7, so the pointer is the sole reason for its refusal.
const NameRefusal kNameRefusals[] = {
    {"AbsentDevice", 0, false, ErrDeviceUnavailable},
    {"NegativeNumber", -1, false, ErrParameter},
    {"NumberPastTheLastSlot", 32, false, ErrParameter},
    {"NullBuffer", 7, true, ErrParameter},
};

// The case name becomes part of the test name, so it must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, TwoCamerasNameRefusal, testing::ValuesIn(kNameRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

// Unlike the name exports, selection does not tell an empty slot (5) from a number out of range
// (32): both record ErrDeviceUnavailable. A refusal does not prevent a later valid selection.
TEST_F(TwoCameras, SelectingAnAbsentDeviceReportsTwo) {
  EXPECT_EQ(Tavro_SetDeviceNumber(handle, 5), 0);
  EXPECT_EQ(Tavro_SetDeviceNumber(handle, 32), 0);
  EXPECT_EQ(Codes(), (std::vector<int32_t>{ErrDeviceUnavailable, ErrDeviceUnavailable}));
  EXPECT_EQ(Tavro_SetDeviceNumber(handle, 7), 1);
  EXPECT_TRUE(Codes().empty());
}

// After selecting slot 3 the camera talks to the camera there.
TEST_F(TwoCameras, SelectedDeviceReceivesTheRequests) {
  ASSERT_EQ(Tavro_SetDeviceNumber(handle, 3), 1);
  ASSERT_EQ(Tavro_WriteRegister(handle, 35, 21), 1);
  EXPECT_EQ(tv::camsim::CameraAt(3).Register(35), 21u);
  EXPECT_NE(tv::camsim::CameraAt(7).Register(35), 21u);
}

// Cameras at device slots 0 and 1.
class SwitchingCameras : public OpenCamera {
 protected:
  SwitchingCameras() : OpenCamera({0, 1}) {}
  static uint32_t Stored(int camera, const char* group, const char* name) {
    char key[128];
    std::snprintf(key, sizeof key, "Software\\Halvern\\Tavro518QXRQTSdk\\Camera_%02d\\%s", camera,
                  group);
    // Starts at a value that no test expects, so a read that leaves it alone cannot pass for a
    // stored setting.
    uint32_t value = 0xDEAD;
    EXPECT_EQ(TvRegGetDword(key, name, &value), 1) << key << "\\" << name;
    return value;
  }
};

// Each device's settings end up under its own number: device 0's when it was left, device 1's
// when the camera was released.
TEST_F(SwitchingCameras, EachDeviceKeepsItsOwnSettings) {
  // The two devices get different gains and mirror flags, so settings saved under the wrong number
  // show up below.
  ASSERT_EQ(Tavro_SetGlobalGain(handle, 300), 1);
  ASSERT_EQ(Tavro_SetMirrorH(handle, 1), 1);
  ASSERT_EQ(Tavro_SetDeviceNumber(handle, 1), 1);
  // Nothing is stored for device 1 yet: the sensor's default gain, the driver's mirror flags.
  int32_t ok = 0;
  EXPECT_EQ(Tavro_GetGlobalGain(handle, &ok), 512);
  EXPECT_EQ(Tavro_GetMirrorH(handle), 1);
  ASSERT_EQ(Tavro_SetMirrorH(handle, 0), 1);
  ASSERT_EQ(Tavro_SetGlobalGain(handle, 800), 1);
  ASSERT_EQ(Tavro_SetRealExposureTime(handle, 1000), 1);
  // Device 1's settings are written by the release, so it has to come before the reads of
  // Camera_01.
  ASSERT_EQ(Tavro_Release(handle), 1);
  // TearDown would otherwise release the handle a second time and expect 1.
  handle = 0;

  EXPECT_EQ(Stored(0, "Gain", "Global"), 300u);
  EXPECT_EQ(Stored(0, "Gain", "H_Mirror"), 1u);
  EXPECT_EQ(Stored(0, "Gain", "Exposure"), 2u);
  EXPECT_EQ(Stored(1, "Gain", "Global"), 800u);
  EXPECT_EQ(Stored(1, "Gain", "H_Mirror"), 0u);
  // The stored exposure is the sensor's value, not microseconds: 1234 is what a request for 1000
  // microseconds programs. Device 0 got no exposure request and has 2.
  EXPECT_EQ(Stored(1, "Gain", "Exposure"), 1234u);
  // Settings that the test never touched are stored as well.
  EXPECT_EQ(Stored(1, "Filter", "Gamma"), 100u);
  EXPECT_EQ(Stored(1, "Gray", "GainR1"), 128u);
}

TEST(CaptureDevicesInvalidHandle, EveryExportGivesZero) {
  const uint32_t unknown = 0x5EED5EED;
  Entry entries[10];
  WideEntry wide[10];
  char name[32];
  char16_t wideName[32];
  CAMERAINFO info{};
  // A correct size leaves the unknown handle as the only ground for refusing the record.
  info.nSize = sizeof info;
  int32_t value = 0;
  EXPECT_EQ(Tavro_EnumDevice(unknown, entries), 0);
  EXPECT_EQ(Tavro_EnumDeviceW(unknown, wide), 0);
  EXPECT_EQ(Tavro_SetDeviceNumber(unknown, 0), 0);
  EXPECT_EQ(Tavro_GetDeviceName(unknown, 0, name, 32), 0);
  EXPECT_EQ(Tavro_GetDeviceNameW(unknown, 0, wideName, 32), 0);
  EXPECT_EQ(Tavro_GetCameraInfo(unknown, &info), 0);
  EXPECT_EQ(Tavro_SetCaptureWindow(unknown, 1600, 1200), 0);
  EXPECT_EQ(Tavro_SetCaptureWindowEx(unknown, 1600, 0, 1600, 1200, 0, 1200), 0);
  EXPECT_EQ(Tavro_GetCaptureWindowEx(unknown, &value, &value, &value, &value, &value, &value), 0);
  EXPECT_EQ(Tavro_SetRealExposureTime(unknown, 1000), 0);
  EXPECT_EQ(Tavro_GetRealExposureTime(unknown, &value), 0);
  EXPECT_EQ(value, 0);
  EXPECT_EQ(info.nSensorWidth, 0);
  TvMessage message{};
  // The refused calls must not post a notification either.
  EXPECT_EQ(TvPeekMessage(&message, nullptr), 0);
}

}  // namespace
