/*
 * Tests the shared memory table that records which process holds which camera device. Claims,
 * releases and queries go through CDeviceTable, while SlotOf reads the same slots directly to
 * check what was written. Child processes open the table themselves, which shows that claims are
 * seen across processes and lapse when the holder ends. The process id decides whether a slot is
 * held; the window matters when it is released.
 */
#include <gtest/gtest.h>

#include <pthread.h>
#include <sys/mman.h>

#include <cstring>
#include <new>
#include <vector>

#include "camera/device_table.h"
#include "camera/shared_memory.h"
#include "platform/child_process.h"
#include "platform/process/process.h"
#include "settings/processes_together.h"

namespace {

using tavro::test::RunInChild;

// Makes a distinguishable handle out of a number; no real window stands behind it.
HWND FakeWindow(uintptr_t value) { return reinterpret_cast<HWND>(value); }

// Slots form an array in the view, with device 0 at index kFirstSlot. The reference points into
// the shared memory itself, so it shows later claims and releases without being fetched again. The
// device number is not checked here.
camera::DEVICESLOT& SlotOf(CSharedMemory& memory, int device) {
  auto* view = static_cast<uint8_t*>(memory.m_pView);
  return *reinterpret_cast<camera::DEVICESLOT*>(view + (camera::CDeviceTable::kFirstSlot + device) *
                                                           sizeof(camera::DEVICESLOT));
}

class DeviceTable : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(camera::CDeviceTable::Open(memory), 1); }
  CSharedMemory memory;
};

TEST_F(DeviceTable, IsCreatedAtItsFullSize) {
  // 0x4C0000 is 4,980,736 bytes.
  EXPECT_EQ(memory.ViewSize(), 0x4C0000u);
  EXPECT_FALSE(camera::CDeviceTable(memory).Held(0));
}

TEST_F(DeviceTable, ClaimWritesTheSlotAndReleaseClearsIt) {
  camera::CDeviceTable table(memory);
  EXPECT_TRUE(table.Claim(3, FakeWindow(0x1234)));
  const camera::DEVICESLOT& slot = SlotOf(memory, 3);
  // qwOwner takes the window, and qwOwnerModule takes the process id in spite of its name.
  EXPECT_EQ(slot.qwOwner, 0x1234u);
  EXPECT_EQ(slot.qwOwnerModule, tv::CurrentProcessId());
  EXPECT_EQ(slot.qwReserved, 0u);
  EXPECT_STREQ(slot.szModule, "TavroSdk_518QX_RQT.dll");
  EXPECT_TRUE(table.Held(3));
  EXPECT_FALSE(table.Held(2));
  EXPECT_FALSE(table.Held(4));

  table.Release(3, FakeWindow(0x1234));
  EXPECT_FALSE(table.Held(3));
  EXPECT_EQ(slot.qwOwner, 0u);
  EXPECT_EQ(slot.qwOwnerModule, 0u);
  EXPECT_STREQ(slot.szModule, "");
}

// The claim is the holder's process id, not its window: a camera without application window
// holds its device as firmly as one with.
TEST_F(DeviceTable, AHeldSlotIsNotClaimedAgainWhateverTheWindows) {
  camera::CDeviceTable table(memory);
  ASSERT_TRUE(table.Claim(4, nullptr));
  EXPECT_TRUE(table.Held(4));
  // The null window equals the one that made the claim, so not even the holder can claim its slot
  // a second time.
  for (HWND other : {FakeWindow(0), FakeWindow(0x10)}) EXPECT_FALSE(table.Claim(4, other));
  EXPECT_EQ(SlotOf(memory, 4).qwOwner, 0u);

  // The child has a process id of its own. Its result names the step that failed: 1 for opening, 2
  // for a claim it cannot see, 3 for a claim it should not get.
  const int result = RunInChild([] {
    CSharedMemory other;
    if (camera::CDeviceTable::Open(other) != 1) return 1;
    if (!camera::CDeviceTable(other).Held(4)) return 2;
    return camera::CDeviceTable(other).Claim(4, FakeWindow(0x10)) ? 3 : 0;
  });
  EXPECT_EQ(result, 0);
  table.Release(4, nullptr);
  EXPECT_FALSE(table.Held(4));
  EXPECT_TRUE(table.Claim(4, FakeWindow(0x10)));
}

// Many claimants in several processes at once: each slot goes to exactly one of them.
TEST_F(DeviceTable, OfClaimantsInManyProcessesAtOnceOneGetsEachSlot) {
  constexpr int kClaimants = 6;
  constexpr int kSlots = camera::CDeviceTable::kDeviceCount;
  // Shared with the children: a claimant that ended would leave its slots free for the others, so
  // each stays until all have tried.
  struct Shared {
    pthread_barrier_t done;
    int winners[kSlots];
  };
  // Hides the fixture's member of the same name. MAP_SHARED is needed because with a private
  // mapping each child would count winners in its own copy.
  void* memory =
      mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(memory, MAP_FAILED);
  // The braces set all winner counts to zero before a child starts.
  auto* shared = new (memory) Shared{};
  pthread_barrierattr_t attr;
  pthread_barrierattr_init(&attr);
  // By default a barrier serves the threads of a single process; waiting across processes needs
  // this attribute.
  pthread_barrierattr_setpshared(&attr, PTHREAD_PROCESS_SHARED);
  ASSERT_EQ(pthread_barrier_init(&shared->done, &attr, kClaimants), 0);
  pthread_barrierattr_destroy(&attr);

  const std::vector<int> results = tavro::test::RunTogether(kClaimants, [shared](int) {
    CSharedMemory other;
    const bool opened = camera::CDeviceTable::Open(other) == 1;
    camera::CDeviceTable table(other);
    // A child that could not open the table skips the loop instead of returning, because the
    // barrier waits for all six and the others would hang without it.
    for (int device = 0; opened && device < kSlots; ++device) {
      // Several processes may raise the counters at the same moment, hence the atomic addition; a
      // plain one could lose a second winner.
      if (table.Claim(device, nullptr))
        __atomic_add_fetch(&shared->winners[device], 1, __ATOMIC_SEQ_CST);
    }
    pthread_barrier_wait(&shared->done);
    return opened ? 0 : 1;
  });
  EXPECT_EQ(results, std::vector<int>(kClaimants, 0));
  // A count of 0 would mean that nobody got the slot, and 2 or more that it was given out twice.
  EXPECT_EQ(std::vector<int>(shared->winners, shared->winners + kSlots),
            std::vector<int>(kSlots, 1));
  pthread_barrier_destroy(&shared->done);
  munmap(memory, sizeof(Shared));
}

TEST_F(DeviceTable, OnlyTheHolderReleases) {
  camera::CDeviceTable table(memory);
  table.Claim(5, FakeWindow(0x10));
  // The process is the right one but the window is not, so the claim stays.
  table.Release(5, FakeWindow(0x20));
  EXPECT_TRUE(table.Held(5));

  // A nonzero qwReserved blocks the release even for the window that made the claim.
  SlotOf(memory, 5).qwReserved = 1;
  table.Release(5, FakeWindow(0x10));
  EXPECT_TRUE(table.Held(5));
}

TEST_F(DeviceTable, DevicesOutsideTheModelRangeAreIgnored) {
  camera::CDeviceTable table(memory);
  // The whole view is copied so that a stray write anywhere in it is noticed; as a slot index, 1
  // << 20 would lead far past its end.
  std::vector<uint8_t> before(static_cast<uint8_t*>(memory.m_pView),
                              static_cast<uint8_t*>(memory.m_pView) + memory.ViewSize());
  for (int device : {-1, 32, 1 << 20}) {
    EXPECT_FALSE(table.Claim(device, FakeWindow(0x10)));
    EXPECT_FALSE(table.Held(device));
  }
  EXPECT_EQ(std::memcmp(before.data(), memory.m_pView, before.size()), 0);
}

TEST(DeviceTableWithoutView, DoesNothing) {
  // This object is never opened, so the table has no view to work on.
  CSharedMemory none;
  camera::CDeviceTable table(none);
  EXPECT_FALSE(table.Claim(0, FakeWindow(0x10)));
  table.Release(0, FakeWindow(0x10));
  EXPECT_FALSE(table.Held(0));
}

TEST_F(DeviceTable, ASecondProcessFindsTheTableAndDoesNotClearIt) {
  auto* view = static_cast<uint8_t*>(memory.m_pView);
  view[100] = 0x5A;  // inside the part that a fresh table gets cleared
  camera::CDeviceTable(memory).Claim(1, FakeWindow(0x77));

  const int result = RunInChild([] {
    CSharedMemory other;
    if (camera::CDeviceTable::Open(other) != 1) return 1;
    if (static_cast<uint8_t*>(other.m_pView)[100] != 0x5A) return 2;
    if (!camera::CDeviceTable(other).Held(1)) return 3;
    return 0;
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(view[100], 0x5A);
  EXPECT_TRUE(camera::CDeviceTable(memory).Held(1));
}

TEST_F(DeviceTable, ASlotHeldByAProcessThatHasEndedIsFree) {
  // The child ends without releasing its claim, as a crashed program would. Result 0 says that it
  // did hold the slot before it ended.
  const int result = RunInChild([] {
    CSharedMemory other;
    if (camera::CDeviceTable::Open(other) != 1) return 1;
    camera::CDeviceTable(other).Claim(2, FakeWindow(0x99));
    return camera::CDeviceTable(other).Held(2) ? 0 : 2;
  });
  ASSERT_EQ(result, 0);
  const camera::DEVICESLOT& slot = SlotOf(memory, 2);
  EXPECT_EQ(slot.qwOwner, 0x99u);  // the claim is still written ...
  camera::CDeviceTable table(memory);
  EXPECT_FALSE(table.Held(2));  // ... but its process is gone

  // A claim left by an ended process is overwritten directly, with no release in between.
  EXPECT_TRUE(table.Claim(2, FakeWindow(0x44)));
  EXPECT_EQ(slot.qwOwner, 0x44u);
  EXPECT_EQ(slot.qwOwnerModule, tv::CurrentProcessId());
  EXPECT_TRUE(table.Held(2));
}

}  // namespace
