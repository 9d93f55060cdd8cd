#pragma once
#include <cstddef>
#include <cstdint>

#include "tavro/platform.h"

class CSharedMemory;

namespace camera {

// One slot of the shared device table, little-endian, as every process that loads the library
// sees it.
struct DEVICESLOT {
  uint64_t qwOwner;        // application window of the camera holding the device (may be 0)
  uint64_t qwOwnerModule;  // process id of the holder, 0 when free: the claim itself
  uint64_t qwReserved;     // written 0; a slot with anything else here is never released
  char szModule[128];      // kHeldModuleName while held, empty when released
};
static_assert(sizeof(DEVICESLOT) == 152);

// The table of devices in use, shared by cooperating processes through a named section. This
// model's 32 devices use slots kFirstSlot .. kFirstSlot + 31; the rest belongs to other models.
class CDeviceTable {
 public:
  static constexpr const char* kSectionName = "HALVERN_USBCAMERA";
  static constexpr std::size_t kSectionSize = 0x4C0000;
  static constexpr std::size_t kClearedBytes = 32768;  // zeroed by the process that opens it anew
  static constexpr int kFirstSlot = 13504;
  static constexpr int kDeviceCount = 32;
  static constexpr const char* kHeldModuleName = "TavroSdk_518QX_RQT.dll";

  // Maps the table, creating it when no process has it yet. 0 when there is no view.
  static int Open(CSharedMemory& memory);

  explicit CDeviceTable(const CSharedMemory& memory);

  // Without a view, or for a device outside 0..31, these do nothing, Claim and Held are false.
  //
  // A claim is one compare-and-swap of the holder's process id into a slot that is free or whose
  // holder has ended, so of any number of claimants in any processes exactly one gets the slot,
  // whatever their windows. The other fields are written after it and cleared before the release
  // gives it up. true when this call took the slot.
  bool Claim(int device, HWND owner);
  // Only the holder (same window, same process, reserved 0) frees a slot.
  void Release(int device, HWND owner);
  // A slot counts as held while the process that claimed it still runs.
  bool Held(int device) const;

 private:
  DEVICESLOT* Slot(int device) const;

  uint8_t* m_pView;
  std::size_t m_nViewSize;
};

}  // namespace camera
