// Listing, naming and selecting the attached cameras.
#include <cstdio>

#include "camera/tavro.h"
#include "device/tavro518qx_sdk.h"
#include "platform/text/text.h"

namespace {

constexpr char kDeviceNameBase[] = "Tavro518QX-RQT";
// "Tavro518QX-RQT_NN" with its terminator.
constexpr int32_t kDeviceNameChars = sizeof kDeviceNameBase + 3;
// Entries of a device list; a list always fills at least kMinListEntries of them.
constexpr int kListEntryChars = 256;
constexpr int kMinListEntries = 10;
// The serial ROM byte that tells which board variant the camera is, and the driver variant each
// known value selects.
constexpr uint16_t kVariantRomAddress = 0x1EB0;
constexpr uint8_t kRomVariantA = 1;
constexpr uint8_t kRomVariantB = 2;

// "Tavro518QX-RQT_NN" for number into out; false when it does not fit.
bool FormatDeviceName(int number, char* out, std::size_t size) {
  const int written = std::snprintf(out, size, "%s_%02d", kDeviceNameBase, number);
  return written >= 0 && static_cast<std::size_t>(written) < size;
}

bool FormatDeviceName(int number, char16_t* out, std::size_t size) {
  char name[kDeviceNameChars];
  return FormatDeviceName(number, name, sizeof name) && tv::Utf8ToUtf16(name, out, size);
}

// The attached cameras numbered by their place in the list. probeEachSlot runs the driver's
// probe again before each slot is looked at (which also resets its selected index to 0);
// otherwise the presence flags of the last probe are reported.
template <typename Char>
int ListDevices(CTavro& camera, Char (*entries)[kListEntryChars], bool probeEachSlot) {
  if (!camera.HasDriverElseReport()) return 0;
  if (entries == nullptr) {
    camera.ReportError(ErrParameter);
    return 0;
  }
  CTavro518QXRQTSdk& driver = *camera.Driver();
  int found = 0;
  for (int index = 0; index < driver.GetMaxDevices(); ++index) {
    if (probeEachSlot) driver.EnumerateDevices();
    if (driver.IsDevicePresent(index)) {
      FormatDeviceName(found + 1, entries[found], kListEntryChars);
      ++found;
    }
  }
  for (int entry = found; entry < kMinListEntries; ++entry) entries[entry][0] = Char{};
  return found;
}

template <typename Char>
int NameDevice(CTavro& camera, int32_t index, Char* buffer, int32_t length) {
  if (!camera.HasDriverElseReport()) return 0;
  if (buffer == nullptr || length < kDeviceNameChars || index < 0 ||
      index >= camera.Driver()->GetMaxDevices()) {
    camera.ReportError(ErrParameter);
    return 0;
  }
  if (!camera.Driver()->IsDevicePresent(index)) {
    camera.ReportError(ErrDeviceUnavailable);
    return 0;
  }
  FormatDeviceName(index + 1, buffer, static_cast<std::size_t>(length));
  return 1;
}

}  // namespace

int CTavro::EnumDevice(char (*entries)[256]) { return ListDevices(*this, entries, true); }

int CTavro::EnumDeviceW(char16_t (*entries)[256]) { return ListDevices(*this, entries, false); }

int CTavro::GetDeviceName(int32_t index, char* buffer, int32_t length) {
  return NameDevice(*this, index, buffer, length);
}

int CTavro::GetDeviceNameW(int32_t index, char16_t* buffer, int32_t length) {
  return NameDevice(*this, index, buffer, length);
}

int CTavro::SetDeviceNumber(int32_t index) {
  if (!HasDriverElseReport()) return 0;
  // Selecting a device resets the driver's transfer state and frame buffers, which a running
  // acquisition is using.
  if (AcquisitionRunning()) {
    ReportError(ErrDeviceUnavailable);
    return 0;
  }
  // The settings go to the device they belong to before it is known whether the new one can be
  // selected.
  SaveDeviceSettings(Driver()->GetDeviceIndex());
  if (!Driver()->IsDevicePresent(index) || Driver()->SelectCamera(index) != klv::kOk) {
    ReportError(ErrDeviceUnavailable);
    return 0;
  }
  // The driver brought the new camera to its default state; this loads the camera's settings
  // for it and sends them.
  LoadDeviceSettings(index);
  uint8_t variant = 0;
  if (Driver()->ReadSromAddress(kVariantRomAddress, &variant)) {
    if (variant == kRomVariantA) Driver()->SetVariant(0);
    if (variant == kRomVariantB) Driver()->SetVariant(1);
  }
  m_nCameraNo = index;
  return 1;
}
