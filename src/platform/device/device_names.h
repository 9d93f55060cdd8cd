#pragma once
#include <string>

// Names of the camera's device objects: "\\.\Tvro518QXRQT-<c>", c the slot's character.
namespace tv {

constexpr const char* kCameraDeviceBase = "Tvro518QXRQT";
// Slot i is named with character i of this table. N comes before M on purpose: the driver's
// device objects are named this way. Only the first kDeviceSlots characters name a slot.
constexpr char kSlotCharacters[] = "0123456789ABCDEFGHIJKLNMOPQRSTUVWXYZ";
constexpr int kDeviceSlots = 32;
static_assert(kDeviceSlots < static_cast<int>(sizeof kSlotCharacters));

// The object name of a slot 0..31 without the "\\.\" prefix, e.g. "Tvro518QXRQT-N" for slot 22.
std::string CameraNodeName(int slot);
// The full device name of a slot, e.g. "\\.\Tvro518QXRQT-0".
std::string CameraDeviceName(int slot);

}  // namespace tv
