// A previewing camera delivers frame after frame without allocating: once the first frames have
// gone through, the road of a frame (transfer, copy-out, processing, copy to the caller, frame
// message) reuses what it has. Every allocation of this test process is counted through the
// replaceable global allocation functions; the sanitizers bring their own, so there the test
// does not run.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "acquisition_fixture.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TAVRO_COUNTS_ALLOCATIONS 0
#else
#define TAVRO_COUNTS_ALLOCATIONS 1
#endif

namespace {

std::atomic<long> g_allocations{0};

}  // namespace

#if TAVRO_COUNTS_ALLOCATIONS
void* operator new(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* memory = std::malloc(size != 0 ? size : 1)) return memory;
  throw std::bad_alloc();
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
#endif

namespace {

using acquisition_test::FrameBytes;
using acquisition_test::OpenedCamera;

class SteadyPreview : public OpenedCamera, public testing::WithParamInterface<int32_t> {};

TEST_P(SteadyPreview, DeliversFramesWithoutAllocating) {
  if (!TAVRO_COUNTS_ALLOCATIONS) GTEST_SKIP() << "the sanitizer's allocator is in place";
  const int32_t bits = GetParam();
  buffer.resize(static_cast<size_t>(FrameBytes(bits / 8)));
  ASSERT_EQ(Tavro_SetColorMode(handle, bits), 1);
  ASSERT_EQ(Tavro_SetWaitTime(handle, 0), 1);
  ASSERT_EQ(Tavro_CallBackPreview(handle, frameWindow, buffer.data(),
                                  static_cast<int32_t>(buffer.size()), 1),
            1);
  for (int frame = 0; frame < 5; ++frame) ASSERT_NE(NextFrameReady(), nullptr);
  const long before = g_allocations.load();
  constexpr int kFrames = 30;
  for (int frame = 0; frame < kFrames; ++frame) ASSERT_NE(NextFrameReady(), nullptr);
  const long allocations = g_allocations.load() - before;
  ASSERT_EQ(Tavro_StopPreview(handle), 1);
  EXPECT_EQ(allocations, 0) << "over " << kFrames << " frames";
  // The counter sees allocations at all: starting a preview makes the worker and its buffers.
  const long beforeStart = g_allocations.load();
  ASSERT_EQ(Tavro_CallBackPreview(handle, frameWindow, nullptr, 0, 1), 1);
  EXPECT_GT(g_allocations.load(), beforeStart);
  ASSERT_EQ(Tavro_StopPreview(handle), 1);
}

INSTANTIATE_TEST_SUITE_P(EveryDepth, SteadyPreview, testing::Values(8, 16, 24, 32, 48, 64),
                         [](const testing::TestParamInfo<int32_t>& info) {
                           return std::to_string(info.param) + "bits";
                         });

}  // namespace
