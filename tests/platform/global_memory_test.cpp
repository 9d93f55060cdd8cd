/*
 * Checks that zeroed blocks come back non-null, zero-filled and on a 64-byte boundary for sizes
 * from 0 to 3840000, and that sizes close to SIZE_MAX give null.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "platform/memory/global_memory.h"

namespace {

class GlobalMemoryTest : public testing::TestWithParam<std::size_t> {};

TEST_P(GlobalMemoryTest, BlockIsZeroedAlignedAndWritable) {
  const std::size_t bytes = GetParam();
  auto* block = static_cast<unsigned char*>(tv::GlobalAllocZeroed(bytes));
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 64, 0u);
  std::size_t nonZero = 0;
  for (std::size_t i = 0; i < bytes; ++i) nonZero += block[i] != 0;
  EXPECT_EQ(nonZero, 0u);
  std::memset(block, 0xA5, bytes);  // the sanitizer build reports a block shorter than asked for
  tv::GlobalFree(block);
}

// 63, 64 and 65 surround the 64-byte alignment, and even size 0 must give a non-null block.
INSTANTIATE_TEST_SUITE_P(Sizes, GlobalMemoryTest, testing::Values(0, 1, 63, 64, 65, 4097, 3840000));

TEST(GlobalMemoryEdgeTest, ImpossibleSizeGivesNullAndNullFreesHarmlessly) {
  EXPECT_EQ(tv::GlobalAllocZeroed(SIZE_MAX), nullptr);
  EXPECT_EQ(tv::GlobalAllocZeroed(SIZE_MAX - 10), nullptr);
  tv::GlobalFree(nullptr);
}

}  // namespace
