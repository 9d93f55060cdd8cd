#include "imaging/format_conversions_avx2.h"

#if defined(__x86_64__)
#include <immintrin.h>

namespace imaging::avx2 {

// Only this function uses AVX2, and it runs only on a processor that has it.
__attribute__((target("avx2"))) size_t TopBytesOfTenBits(uint8_t* out, const uint8_t* in,
                                                         size_t words) {
  const __m256i low = _mm256_set1_epi16(0xFF);
  size_t i = 0;
  for (; i + 32 <= words; i += 32) {
    const auto* source = reinterpret_cast<const __m256i*>(in + 2 * i);
    const __m256i first = _mm256_and_si256(_mm256_srli_epi16(_mm256_loadu_si256(source), 2), low);
    const __m256i second =
        _mm256_and_si256(_mm256_srli_epi16(_mm256_loadu_si256(source + 1), 2), low);
    // Packing mixes the 128-bit lanes of the two halves; the permutation puts them in order.
    const __m256i bytes = _mm256_permute4x64_epi64(_mm256_packus_epi16(first, second), 0xD8);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), bytes);
  }
  return i;
}

}  // namespace imaging::avx2

#endif  // __x86_64__
