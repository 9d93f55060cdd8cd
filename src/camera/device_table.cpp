/*
 * Keeps one slot per device in a named section shared between processes; a nonzero process id in
 * qwOwnerModule is the claim, and the other fields describe its holder. Claim wins that word by an
 * atomic exchange before filling in the rest, and Release clears the rest before giving up the
 * word. A holder whose process has ended counts as free. The object copies the view's address and
 * size, so the mapping must outlive it.
 */
#include "camera/device_table.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "camera/shared_memory.h"
#include "platform/process/process.h"

namespace camera {

namespace {

uint64_t WindowValue(HWND window) { return reinterpret_cast<uintptr_t>(window); }

// The claim word, shared with other processes: slots are 8-byte aligned in a page-aligned view.
std::atomic_ref<uint64_t> Holder(DEVICESLOT& slot) {
  return std::atomic_ref<uint64_t>(slot.qwOwnerModule);
}
// A lock-based fallback would keep its lock inside one process and exclude no other.
static_assert(std::atomic_ref<uint64_t>::is_always_lock_free);
static_assert(sizeof(DEVICESLOT) % alignof(uint64_t) == 0);

}  // namespace

int CDeviceTable::Open(CSharedMemory& memory) {
  // A section that already exists skips the clearing, which would wipe the claims of running
  // cameras.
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

bool CDeviceTable::Claim(int device, HWND owner) {
  DEVICESLOT* slot = Slot(device);
  if (slot == nullptr) return false;
  const uint64_t self = tv::CurrentProcessId();
  uint64_t holder = Holder(*slot).load();
  // A failed exchange reloads the holder: another claimant won, or recovered the same dead one.
  for (;;) {
    // This process counts as alive too, so a second claim from within it is refused as well.
    if (holder != 0 && tv::IsProcessAlive(holder)) return false;
    // If the word was read as 0 and process 1234 gets in first, the exchange fails, holder becomes
    // 1234 and the loop tests that process.
    if (Holder(*slot).compare_exchange_strong(holder, self)) break;
  }
  slot->qwOwner = WindowValue(owner);
  slot->qwReserved = 0;
  std::memset(slot->szModule, 0, sizeof(slot->szModule));
  std::strcpy(slot->szModule, kHeldModuleName);
  return true;
}

void CDeviceTable::Release(int device, HWND owner) {
  DEVICESLOT* slot = Slot(device);
  // The process id alone can't tell two cameras of one process apart, so the window must match
  // too.
  if (slot == nullptr || Holder(*slot).load() != tv::CurrentProcessId() ||
      slot->qwOwner != WindowValue(owner) || slot->qwReserved != 0) {
    return;
  }
  slot->qwOwner = 0;
  slot->qwReserved = 0;
  slot->szModule[0] = '\0';
  // Last, because another process may claim the slot from here on and its fields must not be
  // overwritten.
  Holder(*slot).store(0);
}

bool CDeviceTable::Held(int device) const {
  DEVICESLOT* slot = Slot(device);
  if (slot == nullptr) return false;
  const uint64_t holder = Holder(*slot).load();
  return holder != 0 && tv::IsProcessAlive(holder);
}

}  // namespace camera
