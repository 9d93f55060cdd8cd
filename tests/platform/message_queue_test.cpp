// Bounded message queues: the capacity with drop-oldest, replacement and withdrawal by tag,
// the drop count, and posters on several threads.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>
#include <vector>

#include "platform/window/message_queue.h"
#include "platform/window/message_ring.h"
#include "platform/window/window.h"

namespace {

using tv::MessageQueue;
using tv::MessageRing;
using tv::QueuedMessage;

constexpr std::size_t kCapacity = MessageQueue::kCapacity;
constexpr uint32_t kPlain = 0x8003;
constexpr uint32_t kAnnouncement = 0x8002;

// Destroys the window when the test ends.
struct WindowGuard {
  HWND handle = TvCreateMessageWindow();
  ~WindowGuard() { tv::DestroyWindow(handle); }
};

// What a reader finds in the queue now, oldest first: the lParam of every message.
std::vector<intptr_t> Drain(HWND window) {
  std::vector<intptr_t> found;
  for (TvMessage msg{}; TvPeekMessage(&msg, window) == 1;) found.push_back(msg.lParam);
  return found;
}

std::vector<intptr_t> Drain(MessageRing& ring) {
  std::vector<intptr_t> found;
  while (ring.Size() > 0) found.push_back(ring.PopFront().msg.lParam);
  return found;
}

QueuedMessage Entry(intptr_t lParam, const void* tag = nullptr) {
  return QueuedMessage{TvMessage{nullptr, kPlain, 0, lParam}, tag};
}

TEST(MessageRing, KeepsOrderWhileGrowingAroundTheEnd) {
  MessageRing ring(40);
  for (intptr_t i = 0; i < 10; ++i) ring.PushBack(Entry(i));
  for (int i = 0; i < 6; ++i) ring.PopFront();
  // The oldest message is no longer at the start of the buffer when it grows (16, 32, then 40).
  for (intptr_t i = 10; i < 46; ++i) ring.PushBack(Entry(i));
  EXPECT_TRUE(ring.Full());
  std::vector<intptr_t> expected;
  for (intptr_t i = 6; i < 46; ++i) expected.push_back(i);
  EXPECT_EQ(Drain(ring), expected);
}

TEST(MessageRing, RemovesTaggedMessagesAcrossTheEnd) {
  const int tag = 0;
  MessageRing ring(4);
  ring.PushBack(Entry(1));
  ring.PushBack(Entry(2));
  ring.PopFront();
  ring.PopFront();
  // Slots 2, 3, 0, 1 now hold 3, 4, 5, 6.
  ring.PushBack(Entry(3, &tag));
  ring.PushBack(Entry(4));
  ring.PushBack(Entry(5, &tag));
  ring.PushBack(Entry(6));
  EXPECT_EQ(ring.RemoveTagged(&tag), 2u);
  EXPECT_EQ(ring.RemoveTagged(&tag), 0u);
  ring.PushBack(Entry(7));
  EXPECT_EQ(Drain(ring), (std::vector<intptr_t>{4, 6, 7}));
}

TEST(MessageQueueBound, AFullQueueDropsItsOldestAndCountsIt) {
  WindowGuard window;
  WindowGuard other;
  for (std::size_t i = 0; i < kCapacity + 3; ++i)
    ASSERT_TRUE(tv::PostMessage(window.handle, kPlain, 0, static_cast<intptr_t>(i)));
  EXPECT_EQ(TvGetDroppedMessageCount(window.handle), 3u);
  EXPECT_EQ(TvGetDroppedMessageCount(other.handle), 0u);

  const std::vector<intptr_t> found = Drain(window.handle);
  ASSERT_EQ(found.size(), kCapacity);
  for (std::size_t i = 0; i < found.size(); ++i) ASSERT_EQ(found[i], static_cast<intptr_t>(i + 3));
  // Reading does not change the count, and an empty queue takes messages again.
  EXPECT_EQ(TvGetDroppedMessageCount(window.handle), 3u);
  ASSERT_TRUE(tv::PostMessage(window.handle, kPlain, 0, 99));
  EXPECT_EQ(Drain(window.handle), std::vector<intptr_t>{99});
}

TEST(MessageQueueBound, AThreadQueueStaysAtItsCapacity) {
  constexpr std::size_t kPosted = 1'000'000;
  // A fresh thread, so the queue starts empty and uncounted.
  auto poster = std::async(std::launch::async, [] {
    for (std::size_t i = 0; i < kPosted; ++i)
      EXPECT_TRUE(tv::PostMessage(nullptr, kPlain, 0, static_cast<intptr_t>(i)));
    EXPECT_EQ(TvGetDroppedMessageCount(nullptr), kPosted - kCapacity);
    return Drain(nullptr);
  });
  const std::vector<intptr_t> found = poster.get();
  ASSERT_EQ(found.size(), kCapacity);
  EXPECT_EQ(found.front(), static_cast<intptr_t>(kPosted - kCapacity));
  EXPECT_EQ(found.back(), static_cast<intptr_t>(kPosted - 1));
}

// One step of a posting sequence: the lParam and the tag (0: none, else tag number).
struct Post {
  intptr_t lParam;
  int tag;
};

struct CoalescingCase {
  const char* name;
  std::vector<Post> posts;
  std::vector<intptr_t> unread;
  uint64_t dropped;
};

TEST(MessageQueueCoalescing, KeepsOnlyTheNewestOfATagAndTheRestInOrder) {
  const int tags[3] = {};
  const std::vector<CoalescingCase> cases = {
      {"one tag", {{1, 0}, {2, 1}, {3, 0}, {4, 1}, {5, 0}}, {1, 3, 4, 5}, 1},
      {"two tags apart", {{1, 1}, {2, 2}, {3, 1}, {4, 2}, {5, 1}}, {4, 5}, 3},
      {"untagged never replaced", {{1, 0}, {2, 0}, {3, 0}}, {1, 2, 3}, 0},
      {"newest tagged last", {{1, 2}, {2, 0}, {3, 2}, {4, 0}, {5, 2}}, {2, 4, 5}, 2},
  };
  for (const CoalescingCase& c : cases) {
    SCOPED_TRACE(c.name);
    WindowGuard window;
    for (const Post& post : c.posts) {
      const void* tag = post.tag ? &tags[post.tag] : nullptr;
      ASSERT_TRUE(tv::PostMessage(window.handle, kAnnouncement, 0, post.lParam, tag));
    }
    EXPECT_EQ(TvGetDroppedMessageCount(window.handle), c.dropped);
    EXPECT_EQ(Drain(window.handle), c.unread);
  }
}

TEST(MessageQueueCoalescing, AReplacedMessageMakesRoomInAFullQueue) {
  const int tag = 0;
  WindowGuard window;
  ASSERT_TRUE(tv::PostMessage(window.handle, kAnnouncement, 0, -1, &tag));
  for (std::size_t i = 1; i < kCapacity; ++i)
    ASSERT_TRUE(tv::PostMessage(window.handle, kPlain, 0, static_cast<intptr_t>(i)));
  // Full: the new announcement replaces the old one and pushes out nothing else.
  ASSERT_TRUE(tv::PostMessage(window.handle, kAnnouncement, 0, -2, &tag));
  EXPECT_EQ(TvGetDroppedMessageCount(window.handle), 1u);
  const std::vector<intptr_t> found = Drain(window.handle);
  ASSERT_EQ(found.size(), kCapacity);
  EXPECT_EQ(found.front(), 1);
  EXPECT_EQ(found.back(), -2);
}

TEST(MessageQueueWithdrawal, RemovesOnlyThatTagAndCountsNothing) {
  const int first = 0, second = 0;
  WindowGuard window;
  ASSERT_TRUE(tv::PostMessage(window.handle, kPlain, 0, 1));
  ASSERT_TRUE(tv::PostMessage(window.handle, kAnnouncement, 0, 2, &first));
  ASSERT_TRUE(tv::PostMessage(window.handle, kPlain, 0, 3));
  ASSERT_TRUE(tv::PostMessage(window.handle, kAnnouncement, 0, 4, &second));

  EXPECT_EQ(tv::WithdrawMessages(window.handle, &first), 1u);
  EXPECT_EQ(tv::WithdrawMessages(window.handle, &first), 0u);
  EXPECT_EQ(tv::WithdrawMessages(window.handle, nullptr), 0u);  // untagged messages stay
  EXPECT_EQ(TvGetDroppedMessageCount(window.handle), 0u);
  EXPECT_EQ(Drain(window.handle), (std::vector<intptr_t>{1, 3, 4}));
}

TEST(MessageQueueWithdrawal, ReachesTheThreadQueueAndIgnoresUnknownWindows) {
  const int tag = 0;
  const HWND gone = TvCreateMessageWindow();
  ASSERT_TRUE(tv::PostMessage(gone, kAnnouncement, 0, 1, &tag));
  ASSERT_EQ(TvDestroyWindow(gone), 1);
  EXPECT_EQ(tv::WithdrawMessages(gone, &tag), 0u);
  EXPECT_EQ(TvGetDroppedMessageCount(gone), 0u);

  auto own = std::async(std::launch::async, [&tag] {
    tv::PostMessage(nullptr, kAnnouncement, 0, 1, &tag);
    tv::PostMessage(nullptr, kPlain, 0, 2);
    const std::size_t withdrawn = tv::WithdrawMessages(nullptr, &tag);
    return std::make_pair(withdrawn, Drain(nullptr));
  });
  const auto [withdrawn, left] = own.get();
  EXPECT_EQ(withdrawn, 1u);
  EXPECT_EQ(left, std::vector<intptr_t>{2});
}

// Posters on their own threads, each with plain messages and announcements under a tag of its
// own, and one reader: every message is either read or counted as dropped, and each poster's
// messages arrive in the order it posted them.
TEST(MessageQueueThreads, ConcurrentPostersAndAReaderLoseNothingUncounted) {
  constexpr int kPosters = 4;
  constexpr intptr_t kPerPoster = 20'000;
  WindowGuard window;
  std::atomic<bool> postingDone{false};

  auto reader = std::async(std::launch::async, [&] {
    std::vector<std::vector<intptr_t>> seen(kPosters);
    for (;;) {
      const bool finished = postingDone.load();
      TvMessage msg{};
      if (TvGetMessage(&msg, window.handle, 10) == 1) {
        seen[msg.wParam].push_back(msg.lParam);
      } else if (finished) {
        return seen;
      }
    }
  });
  std::vector<std::thread> posters;
  const int tags[kPosters] = {};
  for (int p = 0; p < kPosters; ++p) {
    posters.emplace_back([&, p] {
      for (intptr_t i = 0; i < kPerPoster; ++i) {
        const bool announce = i % 3 == 0;
        tv::PostMessage(window.handle, announce ? kAnnouncement : kPlain, p, i,
                        announce ? &tags[p] : nullptr);
      }
    });
  }
  for (std::thread& poster : posters) poster.join();
  postingDone = true;
  const std::vector<std::vector<intptr_t>> seen = reader.get();

  uint64_t read = 0;
  for (const std::vector<intptr_t>& own : seen) {
    read += own.size();
    for (std::size_t i = 1; i < own.size(); ++i) ASSERT_LT(own[i - 1], own[i]);
  }
  EXPECT_EQ(read + TvGetDroppedMessageCount(window.handle), uint64_t{kPosters} * kPerPoster);
}

}  // namespace
