#pragma once
#include <cstddef>
#include <cstdint>

// The AVX2 path of the conversions that take each 16-bit word of a packed row to one byte,
// (word >> 2) & 0xFF (format_conversions.h): bit for bit the plain loop. Only called when
// ActiveSimdPath() is kAvx2.
namespace imaging::avx2 {

// Converts the first words of in into out, a multiple of 32, and returns how many; the caller
// does the rest.
size_t TopBytesOfTenBits(uint8_t* out, const uint8_t* in, size_t words);

}  // namespace imaging::avx2
