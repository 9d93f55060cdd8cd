#include "platform/memory/global_memory.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace tv {
namespace {
constexpr std::size_t kAlignment = 64;
}

void* GlobalAllocZeroed(std::size_t bytes) {
  // aligned_alloc wants a multiple of the alignment; a zero-byte request still gets a block of its
  // own, as the global allocator gives one.
  if (bytes > SIZE_MAX - (kAlignment - 1)) return nullptr;
  const std::size_t rounded =
      bytes == 0 ? kAlignment : (bytes + kAlignment - 1) / kAlignment * kAlignment;
  void* block = std::aligned_alloc(kAlignment, rounded);
  if (block != nullptr) std::memset(block, 0, rounded);
  return block;
}

void GlobalFree(void* block) { std::free(block); }

}  // namespace tv
