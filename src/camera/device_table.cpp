#include "camera/device_table.h"

#include <algorithm>
#include <cstring>

#include "camera/shared_memory.h"
#include "platform/process/process.h"

namespace camera {

namespace {

uint64_t WindowValue(HWND window) { return reinterpret_cast<uintptr_t>(window); }

}  // namespace

int CDeviceTable::Open(CSharedMemory& memory) {
  if (!memory.Open(kSectionName) && memory.OpenOrCreate(kSectionName, kSectionSize) &&
      memory.m_pView != nullptr) {
    std::memset(memory.m_pView, 0, std::min(kClearedBytes, memory.ViewSize()));
  }
  return memory.m_pView != nullptr ? 1 : 0;
}

CDeviceTable::CDeviceTable(const CSharedMemory& memory)
    : m_pView(static_cast<uint8_t*>(memory.m_pView)), m_nViewSize(memory.ViewSize()) {}

DEVICESLOT* CDeviceTable::Slot(int device) const {
  if (m_pView == nullptr || device < 0 || device >= kDeviceCount) return nullptr;
  const std::size_t offset = static_cast<std::size_t>(kFirstSlot + device) * sizeof(DEVICESLOT);
  // A section made by someone else may be shorter than ours.
  if (offset + sizeof(DEVICESLOT) > m_nViewSize) return nullptr;
  return reinterpret_cast<DEVICESLOT*>(m_pView + offset);
}

void CDeviceTable::Claim(int device, HWND owner) {
  DEVICESLOT* slot = Slot(device);
  if (slot == nullptr) return;
  slot->qwOwner = WindowValue(owner);
  slot->qwOwnerModule = tv::CurrentProcessId();
  slot->qwReserved = 0;
  std::memset(slot->szModule, 0, sizeof(slot->szModule));
  std::strcpy(slot->szModule, kHeldModuleName);
}

void CDeviceTable::Release(int device, HWND owner) {
  DEVICESLOT* slot = Slot(device);
  if (slot == nullptr || slot->qwOwner != WindowValue(owner) ||
      slot->qwOwnerModule != tv::CurrentProcessId() || slot->qwReserved != 0) {
    return;
  }
  slot->qwOwner = 0;
  slot->qwOwnerModule = 0;
  slot->qwReserved = 0;
  slot->szModule[0] = '\0';
}

bool CDeviceTable::Held(int device) const {
  const DEVICESLOT* slot = Slot(device);
  return slot != nullptr && slot->qwOwner != 0 && tv::IsProcessAlive(slot->qwOwnerModule);
}

}  // namespace camera
