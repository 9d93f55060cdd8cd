/*
 * Builds a camera slot's node name from the slot table, and its full device name from that.
 */
#include "platform/device/device_names.h"

#include <stdexcept>

namespace tv {

std::string CameraNodeName(int slot) {
  if (slot < 0 || slot >= kDeviceSlots) throw std::out_of_range("device slot");
  return std::string(kCameraDeviceBase) + "-" + kSlotCharacters[slot];
}

std::string CameraDeviceName(int slot) { return "\\\\.\\" + CameraNodeName(slot); }

}  // namespace tv
