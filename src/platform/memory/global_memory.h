#pragma once
#include <cstddef>

namespace tv {

// Zero-filled, 64-byte aligned memory (the stand-in for fixed, zero-initialised global memory).
// Returns null when the memory cannot be had; GlobalFree accepts null.
void* GlobalAllocZeroed(std::size_t bytes);
void GlobalFree(void* block);

}  // namespace tv
