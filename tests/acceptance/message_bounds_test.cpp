// What the library posts is bounded even when nobody reads it: errors of a camera without an
// application window go to the calling thread's queue, which keeps only the newest.
#include <gtest/gtest.h>

#include <cstdint>

#include "tavro/tavro518qx.h"

namespace {

constexpr int kPosts = 1000000;
// At least this much room is left to the application before old messages go.
constexpr uint64_t kSmallestQueue = 1000;

// Every message waiting in the calling thread's queue.
uint64_t DrainThreadQueue() {
  uint64_t count = 0;
  TvMessage message{};
  while (TvPeekMessage(&message, nullptr)) ++count;
  return count;
}

TEST(MessageBounds, ErrorsNobodyReadsKeepTheNewestAndCountTheRest) {
  const uint32_t handle = Tavro_Initialize(nullptr);
  ASSERT_NE(handle, 0u);
  DrainThreadQueue();
  const uint64_t droppedBefore = TvGetDroppedMessageCount(nullptr);

  // A refused auto-iris mode is posted, not recorded, so the history stays empty throughout.
  for (int i = 0; i < kPosts; ++i) ASSERT_EQ(Tavro_SetAutoIris(handle, 3), 0);
  EXPECT_EQ(Tavro_GetLastError(handle), 0);
  ASSERT_EQ(Tavro_Fps(handle), 0);  // "not supported", posted only: the newest message

  const uint64_t dropped = TvGetDroppedMessageCount(nullptr) - droppedBefore;
  TvMessage message{};
  uint64_t kept = 0;
  intptr_t newest = 0;
  while (TvPeekMessage(&message, nullptr)) {
    EXPECT_EQ(message.message, static_cast<uint32_t>(TAVRO_MSG_ERROR));
    newest = message.lParam;
    ++kept;
  }
  EXPECT_EQ(kept + dropped, static_cast<uint64_t>(kPosts) + 1);
  EXPECT_GE(kept, kSmallestQueue);
  EXPECT_LT(kept, static_cast<uint64_t>(kPosts) / 100) << "the queue is bounded";
  EXPECT_EQ(newest, ErrNotSupported);
  EXPECT_EQ(Tavro_Release(handle), 1);
  DrainThreadQueue();
}

}  // namespace
