#include "camera/device_selection.h"

#include <cstdio>

#include "device/tavro518qx_sdk.h"
#include "platform/text/text.h"

namespace camera {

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

// The driver's constants are 16-bit quantities.
int32_t Widened(int value) { return static_cast<uint16_t>(value); }

}  // namespace

DeviceSelection::DeviceSelection(CameraDevice& device, StoredSettings& settings,
                                 ErrorReporter& errors)
    : m_device(device), m_settings(settings), m_errors(errors) {}

// The attached cameras numbered by their place in the list. probeEachSlot runs the driver's
// probe again before each slot is looked at (which also resets its selected index to 0);
// otherwise the presence flags of the last probe are reported.
template <typename Char>
int DeviceSelection::ListDevices(Char (*entries)[kListEntryChars], bool probeEachSlot) {
  if (!m_device.HasDriverElseReport()) return 0;
  if (entries == nullptr) {
    m_errors.Report(ErrParameter);
    return 0;
  }
  CTavro518QXRQTSdk& driver = *m_device.Driver();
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
int DeviceSelection::NameDevice(int32_t index, Char* buffer, int32_t length) {
  if (!m_device.HasDriverElseReport()) return 0;
  CTavro518QXRQTSdk& driver = *m_device.Driver();
  if (buffer == nullptr || length < kDeviceNameChars || index < 0 ||
      index >= driver.GetMaxDevices()) {
    m_errors.Report(ErrParameter);
    return 0;
  }
  if (!driver.IsDevicePresent(index)) {
    m_errors.Report(ErrDeviceUnavailable);
    return 0;
  }
  FormatDeviceName(index + 1, buffer, static_cast<std::size_t>(length));
  return 1;
}

int DeviceSelection::EnumDevice(char (*entries)[256]) { return ListDevices(entries, true); }

int DeviceSelection::EnumDeviceW(char16_t (*entries)[256]) { return ListDevices(entries, false); }

int DeviceSelection::GetDeviceName(int32_t index, char* buffer, int32_t length) {
  return NameDevice(index, buffer, length);
}

int DeviceSelection::GetDeviceNameW(int32_t index, char16_t* buffer, int32_t length) {
  return NameDevice(index, buffer, length);
}

int DeviceSelection::SetDeviceNumber(int32_t index, bool sensorBusy) {
  if (!m_device.HasDriverElseReport()) return 0;
  // Selecting a device resets the driver's transfer state and frame buffers, which a running
  // acquisition is using.
  if (sensorBusy) {
    m_errors.Report(ErrDeviceUnavailable);
    return 0;
  }
  CTavro518QXRQTSdk& driver = *m_device.Driver();
  // The settings go to the device they belong to before it is known whether the new one can be
  // selected.
  m_settings.SaveDeviceSettings(driver.GetDeviceIndex());
  if (!driver.IsDevicePresent(index) || driver.SelectCamera(index) != device::kOk) {
    m_errors.Report(ErrDeviceUnavailable);
    return 0;
  }
  // The driver brought the new camera to its default state; this loads the camera's settings
  // for it and sends them.
  m_settings.LoadDeviceSettings(index);
  uint8_t variant = 0;
  if (driver.ReadSromAddress(kVariantRomAddress, &variant)) {
    if (variant == kRomVariantA) driver.SetVariant(0);
    if (variant == kRomVariantB) driver.SetVariant(1);
  }
  m_nCameraNo = index;
  return 1;
}

int DeviceSelection::GetCameraInfo(CAMERAINFO* info) {
  if (!m_device.HasDriverElseReport()) return 0;
  if (info == nullptr) {
    m_errors.Report(ErrParameter);
    return 0;
  }
  if (info->nSize < static_cast<int32_t>(sizeof(CAMERAINFO))) {
    m_errors.Report(ErrResource);
    return 0;
  }
  const CTavro518QXRQTSdk& driver = *m_device.Driver();
  info->nSensorWidth = CTavro518QXRQTSdk::kSensorWidth;
  info->nSensorHeight = CTavro518QXRQTSdk::kSensorHeight;
  info->nMinGlobalGain = 0;
  info->nMaxGlobalGain = Widened(driver.GetMaxGlobalGain());
  info->nReserved1 = 0;
  info->nReserved2 = 0;
  info->nMinExposure = Widened(driver.GetMinExposure());
  info->nMaxExposure = Widened(driver.GetMaxExposure());
  return 1;
}

}  // namespace camera
