/*
 * Converts rectangles of pixels between sample widths, channel orders and row orders. Each
 * exported kernel picks a per-pixel closure and fixed pixel sizes at compile time, then hands them
 * to MapPixels or, where words shrink to bytes, to TopBytesOfWords. That template runs packed rows
 * as one flat loop, with AVX2 for the bulk where the processor has it, and falls back to MapPixels
 * for other pixel sizes. FlipRows alone uses no closure and moves whole runs of bytes. The kernels
 * keep no state between calls.
 */
#include "imaging/format_conversions.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "imaging/format_conversions_avx2.h"
#include "imaging/pixel_rows.h"
#include "imaging/row_bands.h"
#include "imaging/simd_path.h"

namespace imaging {
namespace {

// What one pixel becomes, shared by the kernels that differ only in row order or pixel size.
// Closures rather than functions, so each kernel's loop has its operation inlined.

inline uint8_t TopByteOfTenBits(const uint8_t* word) {
  // Drops the two lowest of ten bits, so 1023 gives 255 and 512 gives 128. The mask discards bits
  // above the tenth: 1024 gives 0, not a saturated 255.
  return static_cast<uint8_t>((LoadWord(word) >> 2) & 0xFF);
}

// Words first .. end - 1 of a packed row, each to its top byte of ten bits. A function of its own,
// so that the loop's values are its locals (a byte store may alias anything behind a reference).
void ConvertWords(uint8_t* out, const uint8_t* in, size_t first, size_t end) {
  // Input advances two bytes for each byte written. When first equals end, as after a vector pass
  // that took the whole row, nothing is written.
  for (size_t k = first; k < end; ++k) out[k] = TopByteOfTenBits(in + 2 * k);
}

// Moves ten bits to the top of a word: 1 becomes 64 and 1023 becomes 65472, not 65535. The cast
// cuts off whatever the shift pushes past bit 15.
inline uint16_t Spread(const uint8_t* word) { return static_cast<uint16_t>(LoadWord(word) << 6); }

// Rows whose words each become one byte, packed on both sides (16-bit grey into 8 bits, 48-bit
// colour into 24), run as one flat loop over the row's words; anything else pixel by pixel.
template <int32_t DestBytes, int32_t SourceBytes, RowOrder order, typename Op>
int32_t TopBytesOfWords(uint8_t* dest, const uint8_t* source, const RECT* rect, int32_t x,
                        int32_t y, uint16_t destBytesPerPixel, uint16_t sourceBytesPerPixel,
                        int32_t destStride, int32_t sourceStride, Op pixelOp) {
  // The flat loop turns every source word into exactly one destination byte, so it is only right
  // for pixel types with this size ratio.
  static_assert(SourceBytes == 2 * DestBytes);
  // Only exact sizes make a row an unbroken run of words. With a 32-bit destination, for instance,
  // the flat loop would write into the fourth bytes and shift every later pixel, so such cases go
  // through pixelOp one pixel at a time.
  if (destBytesPerPixel != DestBytes || sourceBytesPerPixel != SourceBytes) {
    return MapPixels<DestBytes, SourceBytes, order>(dest, source, rect, x, y, destBytesPerPixel,
                                                    sourceBytesPerPixel, destStride, sourceStride,
                                                    pixelOp);
  }
  // Counts words, not pixels: a colour row 100 pixels wide has 300 words and yields 300 bytes.
  const size_t words = static_cast<size_t>(rect->right - rect->left) * DestBytes;
  // Asked once, before the bands start, so every row of the call takes the same path. The
  // attribute is needed because targets other than x86-64 never read the value.
  [[maybe_unused]] const bool vector = ActiveSimdPath() == SimdPath::kAvx2;
  const int32_t height = rect->bottom - rect->top;
  // Each row finds its addresses from i alone, so a band needs nothing from the bands before it.
  ForEachRowBand(height, static_cast<int64_t>(words), [&](int32_t first, int32_t end) {
    for (int32_t i = first; i < end; ++i) {
      // Turned over, a rectangle with top 10 and bottom 14 reads rows 13, 12, 11, 10 for i = 0 to
      // 3, while the destination still runs downwards from y.
      const int32_t sourceRow = order == RowOrder::kKept ? rect->top + i : rect->bottom - 1 - i;
      uint8_t* out = dest + Offset(y + i, destStride, x, DestBytes);
      const uint8_t* in = source + Offset(sourceRow, sourceStride, rect->left, SourceBytes);
      // Stays 0 when no vector code runs, which leaves the whole row to ConvertWords.
      size_t done = 0;
#if defined(__x86_64__)
      // Handles full groups of 32 words only: of 300 words it converts 288, and ConvertWords
      // finishes the last 12.
      if (vector) done = avx2::TopBytesOfTenBits(out, in, words);
#endif
      ConvertWords(out, in, done, words);
    }
  });
  return 1;
}

// Reached only through the MapPixels fallback. It shares TopByteOfTenBits with the flat loop, so a
// pixel's value does not depend on which path ran.
constexpr auto kGray16ToByte = [](uint8_t* out, const uint8_t* in) {
  out[0] = TopByteOfTenBits(in);
};

// Writes three bytes from the words at byte offsets 0, 2 and 4, keeping their order. A fourth
// source word is not read, and a fourth destination byte is not written.
constexpr auto kRgb48ToBytes = [](uint8_t* out, const uint8_t* in) {
  out[0] = TopByteOfTenBits(in);
  out[1] = TopByteOfTenBits(in + 2);
  out[2] = TopByteOfTenBits(in + 4);
};

// Blue, green, red, optionally written red first. Read before writing: destination and source
// may be the same pixel.
template <bool redFirst>
constexpr auto kCopyThreeBytes = [](uint8_t* out, const uint8_t* in) {
  // With redFirst, the bytes 10, 20, 30 become 30, 20, 10. Done in place without these locals, the
  // first store would destroy the 10 that the third store still needs.
  const uint8_t blue = in[0], green = in[1], red = in[2];
  out[0] = redFirst ? red : blue;
  out[1] = green;
  out[2] = redFirst ? blue : red;
};

// Blue, green, red words shifted by 6, optionally written red first, optionally followed by an
// opaque fourth word.
template <bool redFirst, bool fourthWord>
constexpr auto kSpreadRgbWords = [](uint8_t* out, const uint8_t* in) {
  // All three words are loaded before the first store, so the exchange of red and blue also works
  // when out and in are the same pixel.
  const uint16_t blue = Spread(in), green = Spread(in + 2), red = Spread(in + 4);
  StoreWord(out, redFirst ? red : blue);
  StoreWord(out + 2, green);
  StoreWord(out + 4, redFirst ? blue : red);
  // Compiled in only for 8-byte destination pixels; in the 6-byte variants these two bytes would
  // belong to the next pixel.
  if constexpr (fourthWord) StoreWord(out + 6, 0xFFFF);
};

}  // namespace

int32_t Gray16To8(uint8_t* dest, const uint8_t* source, const RECT* rect, int32_t x, int32_t y,
                  uint16_t destBytesPerPixel, uint16_t sourceBytesPerPixel, int32_t destStride,
                  int32_t sourceStride, void*, void*) {
  return TopBytesOfWords<1, 2, RowOrder::kKept>(dest, source, rect, x, y, destBytesPerPixel,
                                                sourceBytesPerPixel, destStride, sourceStride,
                                                kGray16ToByte);
}

// Takes the flat loop only for 48-bit to 24-bit. A 64-bit source or a 32-bit destination is
// stepped pixel by pixel.
int32_t Rgb48To24(uint8_t* dest, const uint8_t* source, const RECT* rect, int32_t x, int32_t y,
                  uint16_t destBytesPerPixel, uint16_t sourceBytesPerPixel, int32_t destStride,
                  int32_t sourceStride, void*, void*) {
  return TopBytesOfWords<3, 6, RowOrder::kKept>(dest, source, rect, x, y, destBytesPerPixel,
                                                sourceBytesPerPixel, destStride, sourceStride,
                                                kRgb48ToBytes);
}

int32_t RgbCopy3(uint8_t* dest, const uint8_t* source, const RECT* rect, int32_t x, int32_t y,
                 uint16_t destBytesPerPixel, uint16_t sourceBytesPerPixel, int32_t destStride,
                 int32_t sourceStride, void*, void*) {
  return MapPixels<3, 3, RowOrder::kKept>(dest, source, rect, x, y, destBytesPerPixel,
                                          sourceBytesPerPixel, destStride, sourceStride,
                                          kCopyThreeBytes<false>);
}

// The rectangle supplies the rows and the left column, but its right edge plays no part: the
// length of each copy comes from the strides.
int32_t FlipRows(uint8_t* dest, const uint8_t* source, const RECT* rect, int32_t x, int32_t y,
                 uint16_t destBytesPerPixel, uint16_t sourceBytesPerPixel, int32_t destStride,
                 int32_t sourceStride, void*, void*) {
  // The whole stride of each row when the rectangle starts at column 0 on both sides; otherwise
  // only what both rows hold from the first pixel on, so no row is written past its end.
  const ptrdiff_t bytes =
      std::min(static_cast<ptrdiff_t>(destStride) - static_cast<ptrdiff_t>(x) * destBytesPerPixel,
               static_cast<ptrdiff_t>(sourceStride) -
                   static_cast<ptrdiff_t>(rect->left) * sourceBytesPerPixel);
  // The result is zero or negative when the first pixel lies at or past the end of a row, as with
  // stride 300, x = 100 and 3 bytes per pixel. It must be caught here, since the cast to size_t
  // would turn a negative length into a huge one.
  if (bytes <= 0) return 1;
  ForEachRowBand(rect->bottom - rect->top, bytes, [&](int32_t first, int32_t end) {
    for (int32_t i = first; i < end; ++i) {
      // Overlap is allowed within one copy, but not between rows of a turned-over image. In place
      // with four rows, row 0 would already hold row 3 by the time the last step reads it.
      std::memmove(
          dest + Offset(y + i, destStride, x, destBytesPerPixel),
          source + Offset(rect->bottom - 1 - i, sourceStride, rect->left, sourceBytesPerPixel),
          static_cast<size_t>(bytes));
    }
  });
  return 1;
}

int32_t Gray16To8Flip(uint8_t* dest, const uint8_t* source, const RECT* rect, int32_t x, int32_t y,
                      uint16_t destBytesPerPixel, uint16_t sourceBytesPerPixel, int32_t destStride,
                      int32_t sourceStride, void*, void*) {
  return TopBytesOfWords<1, 2, RowOrder::kTurnedOver>(dest, source, rect, x, y, destBytesPerPixel,
                                                      sourceBytesPerPixel, destStride, sourceStride,
                                                      kGray16ToByte);
}

int32_t Gray16Shift6(uint8_t* dest, const uint8_t* source, const RECT* rect, int32_t x, int32_t y,
                     uint16_t destBytesPerPixel, uint16_t sourceBytesPerPixel, int32_t destStride,
                     int32_t sourceStride, void*, void*) {
  // The word is loaded in full before it is stored, so source and destination may be the same
  // pixel.
  return MapPixels<2, 2, RowOrder::kKept>(
      dest, source, rect, x, y, destBytesPerPixel, sourceBytesPerPixel, destStride, sourceStride,
      [](uint8_t* out, const uint8_t* in) { StoreWord(out, Spread(in)); });
}

int32_t Rgb48Shift6(uint8_t* dest, const uint8_t* source, const RECT* rect, int32_t x, int32_t y,
                    uint16_t destBytesPerPixel, uint16_t sourceBytesPerPixel, int32_t destStride,
                    int32_t sourceStride, void*, void*) {
  return MapPixels<6, 6, RowOrder::kKept>(dest, source, rect, x, y, destBytesPerPixel,
                                          sourceBytesPerPixel, destStride, sourceStride,
                                          kSpreadRgbWords<false, false>);
}

int32_t Rgb48Shift6Swap(uint8_t* dest, const uint8_t* source, const RECT* rect, int32_t x,
                        int32_t y, uint16_t destBytesPerPixel, uint16_t sourceBytesPerPixel,
                        int32_t destStride, int32_t sourceStride, void*, void*) {
  return MapPixels<6, 6, RowOrder::kKept>(dest, source, rect, x, y, destBytesPerPixel,
                                          sourceBytesPerPixel, destStride, sourceStride,
                                          kSpreadRgbWords<true, false>);
}

int32_t Rgb48To64Shift6(uint8_t* dest, const uint8_t* source, const RECT* rect, int32_t x,
                        int32_t y, uint16_t destBytesPerPixel, uint16_t sourceBytesPerPixel,
                        int32_t destStride, int32_t sourceStride, void*, void*) {
  // Output pixels are 8 bytes and input pixels may be 6, so pixel k can be written at 8k but read
  // from 6k. The two positions drift apart along the row, unlike in the 48-bit to 48-bit kernels.
  return MapPixels<8, 6, RowOrder::kKept>(dest, source, rect, x, y, destBytesPerPixel,
                                          sourceBytesPerPixel, destStride, sourceStride,
                                          kSpreadRgbWords<false, true>);
}

int32_t Rgb48To64Shift6Swap(uint8_t* dest, const uint8_t* source, const RECT* rect, int32_t x,
                            int32_t y, uint16_t destBytesPerPixel, uint16_t sourceBytesPerPixel,
                            int32_t destStride, int32_t sourceStride, void*, void*) {
  return MapPixels<8, 6, RowOrder::kKept>(dest, source, rect, x, y, destBytesPerPixel,
                                          sourceBytesPerPixel, destStride, sourceStride,
                                          kSpreadRgbWords<true, true>);
}

int32_t Rgb48To24Flip(uint8_t* dest, const uint8_t* source, const RECT* rect, int32_t x, int32_t y,
                      uint16_t destBytesPerPixel, uint16_t sourceBytesPerPixel, int32_t destStride,
                      int32_t sourceStride, void*, void*) {
  // Differs from Rgb48To24 only in the row order argument, so a change to the shared template or
  // closure affects both.
  return TopBytesOfWords<3, 6, RowOrder::kTurnedOver>(dest, source, rect, x, y, destBytesPerPixel,
                                                      sourceBytesPerPixel, destStride, sourceStride,
                                                      kRgb48ToBytes);
}

int32_t RgbCopy3Flip(uint8_t* dest, const uint8_t* source, const RECT* rect, int32_t x, int32_t y,
                     uint16_t destBytesPerPixel, uint16_t sourceBytesPerPixel, int32_t destStride,
                     int32_t sourceStride, void*, void*) {
  return MapPixels<3, 3, RowOrder::kTurnedOver>(dest, source, rect, x, y, destBytesPerPixel,
                                                sourceBytesPerPixel, destStride, sourceStride,
                                                kCopyThreeBytes<false>);
}

int32_t SwapRedBlue(uint8_t* dest, const uint8_t* source, const RECT* rect, int32_t x, int32_t y,
                    uint16_t destBytesPerPixel, uint16_t sourceBytesPerPixel, int32_t destStride,
                    int32_t sourceStride, void*, void*) {
  return MapPixels<3, 3, RowOrder::kKept>(dest, source, rect, x, y, destBytesPerPixel,
                                          sourceBytesPerPixel, destStride, sourceStride,
                                          kCopyThreeBytes<true>);
}

int32_t CopyInvertFourth32(uint8_t* dest, const uint8_t* source, const RECT* rect, int32_t x,
                           int32_t y, uint16_t destBytesPerPixel, uint16_t sourceBytesPerPixel,
                           int32_t destStride, int32_t sourceStride, void*, void*) {
  // Both sizes are 4 because the closure reads and writes a fourth byte, which a 24-bit pixel does
  // not have.
  return MapPixels<4, 4, RowOrder::kKept>(dest, source, rect, x, y, destBytesPerPixel,
                                          sourceBytesPerPixel, destStride, sourceStride,
                                          [](uint8_t* out, const uint8_t* in) {
                                            kCopyThreeBytes<false>(out, in);
                                            // The complement is computed as an int, and the cast
                                            // brings it back to a byte: 0 becomes 255 and 200
                                            // becomes 55. The three stores before it do not touch
                                            // in[3], so this also works in place.
                                            out[3] = static_cast<uint8_t>(~in[3]);
                                          });
}

int32_t RgbToGray8(uint8_t* dest, const uint8_t* source, const RECT* rect, int32_t x, int32_t y,
                   uint16_t destBytesPerPixel, uint16_t sourceBytesPerPixel, int32_t destStride,
                   int32_t sourceStride, void*, void*) {
  // Bytes are stored blue first, so the weight 30 goes with in[2]. Red 200, green 100, blue 50
  // gives 12450 / 100 = 124, the remainder dropped.
  return MapPixels<1, 3, RowOrder::kKept>(
      dest, source, rect, x, y, destBytesPerPixel, sourceBytesPerPixel, destStride, sourceStride,
      [](uint8_t* out, const uint8_t* in) {
        // At most (30 + 59 + 11) x 255 / 100 = 255: always fits in a byte.
        out[0] = static_cast<uint8_t>((30 * in[2] + 59 * in[1] + 11 * in[0]) / 100);
      });
}

}  // namespace imaging
