/*
 * Tests CDibImage: creating, copying the format, freeing, palettes, blits and the two operations
 * that run kernels on its pixels. Recording kernels take the place of real ones; they store their
 * arguments in a struct reached through the first caller parameter and return 7 or 3, while a
 * refused call gives 0. Apply and BlitFrom take picture coordinates, counted from the top,
 * although the last picture row is stored first; ApplyScaled hands its rectangles on unchanged. A
 * lowered GDI handle quota provokes the failures of the last tests.
 */
#include "imaging/dib_image.h"

#include <gtest/gtest.h>

#include <cstdint>

#include <cstring>
#include <vector>

namespace {

// What a kernel saw; the test hands its address through the first caller parameter.
struct KernelCall {
  // Carried over from one record to the next, so it counts the calls made with this struct. The
  // kernel fills the struct by position, so the order of the fields must match its brace list.
  int calls = 0;
  uint8_t* dest = nullptr;
  const uint8_t* source = nullptr;
  RECT rect{};
  int32_t x = 0, y = 0;
  uint16_t destBytes = 0, sourceBytes = 0;
  int32_t destStride = 0, sourceStride = 0;
  void* param2 = nullptr;
};

// param1 must point to a KernelCall. The rectangle is copied by value, because the pointer need
// not stay valid once the kernel has returned.
int32_t RecordingKernel(uint8_t* dest, const uint8_t* source, const RECT* rect, int32_t x,
                        int32_t y, uint16_t destBytes, uint16_t sourceBytes, int32_t destStride,
                        int32_t sourceStride, void* param1, void* param2) {
  auto* call = static_cast<KernelCall*>(param1);
  *call = KernelCall{call->calls + 1, dest,        source,     *rect,        x,     y,
                     destBytes,       sourceBytes, destStride, sourceStride, param2};
  // Any value but 0 would do: it shows that Apply passes on the kernel's own result.
  return 7;
}

// Filled by position in the scaler below, so fields must be added or moved in both places.
struct ScaledCall {
  int calls = 0;
  RECT destRect{}, sourceRect{};
  SIZE destSize{}, sourceSize{};
  uint16_t destBytes = 0, sourceBytes = 0;
  int32_t destStride = 0, sourceStride = 0;
};

// Does for ApplyScaled what RecordingKernel does for Apply; the two pixel pointers and the second
// caller parameter are ignored.
int32_t RecordingScaler(uint8_t*, const uint8_t*, const RECT* destRect, const RECT* sourceRect,
                        SIZE destSize, SIZE sourceSize, uint16_t destBytes, uint16_t sourceBytes,
                        int32_t destStride, int32_t sourceStride, void* param1, void*) {
  auto* call = static_cast<ScaledCall*>(param1);
  *call = ScaledCall{call->calls + 1, *destRect,   *sourceRect, destSize,    sourceSize,
                     destBytes,       sourceBytes, destStride,  sourceStride};
  return 3;
}

// Returns an AssertionResult instead of a bool so that a failing EXPECT_TRUE prints both
// rectangles.
testing::AssertionResult SameRect(const RECT& seen, const RECT& expected) {
  if (seen.left == expected.left && seen.top == expected.top && seen.right == expected.right &&
      seen.bottom == expected.bottom) {
    return testing::AssertionSuccess();
  }
  return testing::AssertionFailure()
         << "(" << seen.left << ", " << seen.top << ", " << seen.right << ", " << seen.bottom
         << ") instead of (" << expected.left << ", " << expected.top << ", " << expected.right
         << ", " << expected.bottom << ")";
}

// Covers the row padding too, as PixelBytes is height times stride. The image must have a buffer.
bool AllZero(const CDibImage& image) {
  const std::vector<uint8_t> zeros(static_cast<size_t>(image.PixelBytes()), 0);
  return std::memcmp(image.Bits(), zeros.data(), zeros.size()) == 0;
}

// Entry i must be the grey (i, i, i) with a reserved byte of 0; the table needs 256 entries.
bool HasGreyRamp(const tv::RgbQuad* table) {
  for (int i = 0; i < 256; ++i) {
    const tv::RgbQuad& q = table[i];
    if (q.rgbBlue != i || q.rgbGreen != i || q.rgbRed != i || q.rgbReserved != 0) return false;
  }
  return true;
}

// In an empty image the header's biSize of 40 is the one non-zero value: handles, pointer, sizes
// and the colour table are all zero.
bool IsEmpty(const CDibImage& image) {
  tv::BitmapInfo empty{};
  empty.bmiHeader.biSize = 40;
  return image.m_hDC == nullptr && image.m_hBitmap == nullptr && image.m_pBits == nullptr &&
         image.m_nWidth == 0 && image.m_nHeight == 0 && image.m_nStride == 0 &&
         image.m_nBitCount == 0 && image.m_hOldBitmap == nullptr &&
         std::memcmp(&image.m_info, &empty, sizeof(empty)) == 0;
}

// Restores the process's GDI quota when a test that lowered it ends.
struct QuotaGuard {
  // SetGdiHandleQuota hands back the quota it replaces, which the destructor sets again. The quota
  // applies to the process, so without this a lowered value would reach the tests that run later.
  explicit QuotaGuard(int quota) : previous(tv::SetGdiHandleQuota(quota)) {}
  ~QuotaGuard() { tv::SetGdiHandleQuota(previous); }
  int previous;
};

TEST(DibImage, StartsEmpty) {
  CDibImage image;
  EXPECT_TRUE(IsEmpty(image));
}

// The stride is the row's bytes rounded up to a multiple of 4: 10 pixels of 24 bits take 30 bytes
// and get 32, 5 pixels of 16 bits take 10 and get 12.
TEST(DibImage, CreateSizesTheBufferWithPaddedRows) {
  struct Case {
    int width, height;
    uint16_t bitCount;
    int stride;
  };
  for (const Case& c : {Case{10, 10, 8, 12}, Case{10, 10, 24, 32}, Case{5, 1, 16, 12},
                        Case{1600, 1200, 48, 9600}, Case{3, 2, 32, 12}, Case{3, 2, 64, 24}}) {
    CDibImage image;
    ASSERT_EQ(image.Create(c.width, c.height, c.bitCount), 1) << c.bitCount;
    EXPECT_EQ(image.Stride(), c.stride) << c.width << "x" << c.height << "x" << c.bitCount;
    EXPECT_EQ(image.Width(), c.width);
    EXPECT_EQ(image.Height(), c.height);
    EXPECT_EQ(image.BitCount(), c.bitCount);
    EXPECT_EQ(image.BytesPerPixel(), c.bitCount / 8);
    EXPECT_EQ(image.PixelBytes(), int64_t{c.height} * c.stride);
    const tv::BitmapInfoHeader& h = image.m_info.bmiHeader;
    EXPECT_EQ(h.biSize, 40u);
    EXPECT_EQ(h.biWidth, c.width);
    // A positive height marks a bottom-up bitmap: the first stored row is the lowest row of the
    // picture.
    EXPECT_EQ(h.biHeight, c.height);
    EXPECT_EQ(h.biPlanes, 1);
    EXPECT_EQ(h.biBitCount, c.bitCount);
    EXPECT_EQ(h.biCompression, 0u);
    EXPECT_EQ(
        h.biSizeImage + h.biXPelsPerMeter + h.biYPelsPerMeter + h.biClrUsed + h.biClrImportant, 0u);
    EXPECT_NE(image.DC(), nullptr);
    EXPECT_NE(image.m_hBitmap, nullptr);
    // The bitmap that was in the context before the section was selected into it.
    EXPECT_NE(image.m_hOldBitmap, nullptr);
    ASSERT_NE(image.Bits(), nullptr);
    EXPECT_TRUE(AllZero(image));
  }
}

TEST(DibImage, EightBitBufferGetsTheGreyTable) {
  CDibImage image;
  ASSERT_EQ(image.Create(10, 10, 8), 1);
  // The grey table exists twice, in m_info and in the section behind the context. Both are
  // checked, since drawing through the context uses the section's table.
  EXPECT_TRUE(HasGreyRamp(image.m_info.bmiColors));
  tv::RgbQuad section[256];
  ASSERT_EQ(tv::GetDIBColorTable(image.DC(), 0, 256, section), 256);
  EXPECT_TRUE(HasGreyRamp(section));
}

// A refusal must come before the old buffer is given up, so pointer, sizes and the marked first
// byte are compared after each attempt. 16001 x 16000 is just over the limit, while 60000 x 60000
// and INT32_MAX x 2 do not even fit a signed 32-bit pixel count.
TEST(DibImage, RefusedCreateKeepsTheBuffer) {
  CDibImage image;
  ASSERT_EQ(image.Create(8, 4, 24), 1);
  image.Bits()[0] = 42;
  const uint8_t* bits = image.Bits();
  struct Case {
    int width, height;
    uint16_t bitCount;
  };
  // More than 256 megapixels are refused before any memory is taken.
  for (const Case& c : {Case{0, 10, 8}, Case{10, 0, 8}, Case{-1, 10, 8}, Case{10, 10, 0},
                        Case{16001, 16000, 8}, Case{60000, 60000, 24}, Case{INT32_MAX, 2, 8}}) {
    EXPECT_EQ(image.Create(c.width, c.height, c.bitCount), 0);
    EXPECT_EQ(image.Bits(), bits);
    EXPECT_EQ(image.Width(), 8);
    EXPECT_EQ(image.Height(), 4);
    EXPECT_EQ(image.BitCount(), 24);
    EXPECT_EQ(image.Bits()[0], 42);
  }
}

TEST(DibImage, CreateDiscardsTheOldPixels) {
  CDibImage image;
  ASSERT_EQ(image.Create(4, 4, 8), 1);
  image.Bits()[0] = 9;
  ASSERT_EQ(image.Create(6, 2, 24), 1);
  EXPECT_EQ(image.Width(), 6);
  // The pointer is not compared with the old one, as a new buffer may well be placed at the same
  // address.
  EXPECT_TRUE(AllZero(image));
}

// The source gets non-zero pixels and a red entry in both of its colour tables. The copy must take
// over neither, so a copied table would break the grey ramp and copied pixels the zero check.
TEST(DibImage, CopyFormatGivesAZeroedGreyBufferOfTheSameFormat) {
  CDibImage source;
  ASSERT_EQ(source.Create(10, 6, 8), 1);
  std::memset(source.Bits(), 0x5A, static_cast<size_t>(source.PixelBytes()));
  const tv::RgbQuad red{0, 0, 255, 0};
  source.m_info.bmiColors[3] = red;
  // Changes entry 0 of the section's table, whereas the line above changed entry 3 of m_info.
  source.SetPalette(2, &red, 0, 1);

  CDibImage copy;
  // Gives the copy a buffer of another size and depth, so CopyFormat has to replace it and not
  // just fill an empty image.
  ASSERT_EQ(copy.Create(2, 2, 24), 1);
  ASSERT_EQ(copy.CopyFormat(&source), 1);
  EXPECT_EQ(std::memcmp(&copy.m_info.bmiHeader, &source.m_info.bmiHeader, 40), 0);
  EXPECT_EQ(copy.Width(), 10);
  EXPECT_EQ(copy.Height(), 6);
  EXPECT_EQ(copy.Stride(), source.Stride());
  EXPECT_EQ(copy.BitCount(), 8);
  EXPECT_NE(copy.Bits(), source.Bits());
  EXPECT_TRUE(AllZero(copy));
  EXPECT_TRUE(HasGreyRamp(copy.m_info.bmiColors));
  tv::RgbQuad section[256];
  ASSERT_EQ(tv::GetDIBColorTable(copy.DC(), 0, 256, section), 256);
  EXPECT_TRUE(HasGreyRamp(section));
}

// A null source and a source without a buffer are both refused, and the existing buffer survives.
TEST(DibImage, RefusedCopyFormatKeepsTheBuffer) {
  CDibImage image, empty;
  ASSERT_EQ(image.Create(4, 4, 24), 1);
  const uint8_t* bits = image.Bits();
  EXPECT_EQ(image.CopyFormat(nullptr), 0);
  EXPECT_EQ(image.CopyFormat(&empty), 0);
  EXPECT_EQ(image.Bits(), bits);
  EXPECT_EQ(image.Width(), 4);
}

// The format has to be read before the old buffer is released; otherwise the image would read back
// its own cleared sizes. 5 pixels of 24 bits take 15 bytes, hence the stride of 16.
TEST(DibImage, CopyFormatOfItselfStartsAfresh) {
  CDibImage image;
  ASSERT_EQ(image.Create(5, 3, 24), 1);
  image.Bits()[0] = 1;
  ASSERT_EQ(image.CopyFormat(&image), 1);
  EXPECT_EQ(image.Width(), 5);
  EXPECT_EQ(image.Height(), 3);
  EXPECT_EQ(image.Stride(), 16);
  EXPECT_EQ(image.m_info.bmiHeader.biBitCount, 24);
  EXPECT_TRUE(AllZero(image));
}

TEST(DibImage, FreeReleasesEverything) {
  const int before = tv::GdiHandleCount();
  {
    CDibImage image;
    ASSERT_EQ(image.Create(16, 16, 8), 1);
    EXPECT_EQ(tv::GdiHandleCount(), before + 2);  // the section and its context
    image.Free();
    EXPECT_TRUE(IsEmpty(image));
    EXPECT_EQ(tv::GdiHandleCount(), before);
    // Leaves the image holding handles at the end of the block, so the count below depends on the
    // destructor.
    ASSERT_EQ(image.Create(16, 16, 24), 1);
  }
  EXPECT_EQ(tv::GdiHandleCount(), before);  // the destructor frees too
}

// The arguments are the mode, the colours, the first entry and the number of entries. Mode 2
// writes the section's table, and mode 0 puts the grey ramp back whatever else is passed.
TEST(DibImage, SetPaletteLoadsTheSectionTable) {
  CDibImage image;
  ASSERT_EQ(image.Create(4, 4, 8), 1);
  const tv::RgbQuad colors[2] = {{1, 2, 3, 0}, {4, 5, 6, 0}};
  EXPECT_EQ(image.SetPalette(2, colors, 100, 2), 1);
  tv::RgbQuad section[256];
  ASSERT_EQ(tv::GetDIBColorTable(image.DC(), 0, 256, section), 256);
  // The second colour goes to entry 100 + 1; the fields run blue, green, red, so its red is 6.
  // Entry 99, just before the range, keeps its grey.
  EXPECT_EQ(section[101].rgbRed, 6);
  EXPECT_EQ(section[99].rgbRed, 99);
  EXPECT_TRUE(HasGreyRamp(image.m_info.bmiColors));  // mode 2 leaves m_info alone

  EXPECT_EQ(image.SetPalette(1, colors, 0, 2), 1);  // other modes do nothing
  ASSERT_EQ(tv::GetDIBColorTable(image.DC(), 0, 256, section), 256);
  // The first colour has a red of 3, so a 0 here proves that mode 1 loaded nothing although it
  // returned 1.
  EXPECT_EQ(section[0].rgbRed, 0);

  EXPECT_EQ(image.SetPalette(0, nullptr, 0, 0), 1);
  ASSERT_EQ(tv::GetDIBColorTable(image.DC(), 0, 256, section), 256);
  EXPECT_TRUE(HasGreyRamp(section));

  CDibImage empty;
  // Without a context there is no section table to load, yet mode 0 still fills the table in
  // m_info, and both modes report 1.
  EXPECT_EQ(empty.SetPalette(0, nullptr, 0, 0), 1);
  EXPECT_TRUE(HasGreyRamp(empty.m_info.bmiColors));
  EXPECT_EQ(empty.SetPalette(2, colors, 0, 2), 1);
}

TEST(DibImage, BlitFromCopiesPictureCoordinates) {
  CDibImage source, dest;
  ASSERT_EQ(source.Create(4, 3, 24), 1);
  ASSERT_EQ(dest.Create(4, 3, 24), 1);
  // The buffer is 3 rows of 12 bytes, so the values run from 1 to 36: none repeats and none equals
  // the 0 of an untouched destination.
  for (int64_t i = 0; i < source.PixelBytes(); ++i) source.Bits()[i] = uint8_t(i + 1);

  ASSERT_EQ(dest.BlitFrom(&source, nullptr, 0, 0), 1);
  EXPECT_EQ(std::memcmp(dest.Bits(), source.Bits(), static_cast<size_t>(source.PixelBytes())), 0);

  // Picture row 0 is the last stored row: columns 1..2 of it land at columns 0..1 of the
  // destination's last stored row.
  CDibImage part;
  ASSERT_EQ(part.Create(4, 3, 24), 1);
  const RECT rect{1, 0, 3, 1};
  ASSERT_EQ(part.BlitFrom(&source, &rect, 0, 0), 1);
  // Stored row 2, column 1 is byte 2 * 12 + 3 = 27, so the six bytes compared are 28 to 33.
  const uint8_t* from = source.Bits() + 2 * source.Stride() + 3;
  EXPECT_EQ(std::memcmp(part.Bits() + 2 * part.Stride(), from, 6), 0);
  // The byte right after the two copied pixels, followed by the first stored row: neither may be
  // touched.
  EXPECT_EQ(part.Bits()[2 * part.Stride() + 6], 0);
  EXPECT_EQ(part.Bits()[0], 0);

  EXPECT_EQ(dest.BlitFrom(nullptr, nullptr, 0, 0), 0);
  CDibImage empty;
  EXPECT_EQ(empty.BlitFrom(&source, nullptr, 0, 0), 0);
}

// Apply between buffers of the given sizes; the recorded call (calls == 0: not called).
struct ApplyCase {
  const char* what;
  int destWidth, destHeight, sourceWidth, sourceHeight;
  // When false, a null rectangle is passed, which stands for the whole source, and rect is
  // ignored.
  bool hasRect;
  RECT rect;
  int x, y;
  // 7 when the kernel ran and 0 when nothing was left to do; with 0 the seen fields below are not
  // looked at.
  int result;
  // In stored rows, unlike rect, x and y, which are in picture rows.
  RECT seenRect;
  int seenX, seenY;
};

// Clipping comes first, then rows are counted from the other end. The rectangle (0, 0, 30, 20) at
// (-10, -5) is cut to (10, 5, 30, 20) at (0, 0); in 100 stored rows that is 100 - 20 = 80 to 100 -
// 5 = 95, and its 15 rows land at 100 - 0 - 15 = 85. The extreme case needs sums wider than 32
// bits, or they would wrap round and look valid.
TEST(DibImageApply, ClipsAndConvertsToStoredRows) {
  // Laid out by hand: a case to a line, not a field to a line.
  // clang-format off
  const ApplyCase cases[] = {
      {"whole equal buffers", 100, 50, 100, 50, false, {}, 0, 0, 7, {0, 0, 100, 50}, 0, 0},
      {"inner rectangle", 100, 100, 100, 100, true, {10, 10, 20, 20}, 10, 10, 7,
       {10, 80, 20, 90}, 10, 80},
      {"runs off the right edge", 100, 10, 100, 10, false, {}, 90, 0, 7, {0, 0, 10, 10}, 90, 0},
      {"starts left of and above the destination", 100, 100, 100, 100, true, {0, 0, 30, 20},
       -10, -5, 7, {10, 80, 30, 95}, 0, 85},
      {"source rectangle partly outside the source", 50, 50, 20, 20, true, {-5, 15, 10, 30}, 0,
       0, 7, {0, 0, 10, 5}, 5, 45},
      {"caller row 0 reaches the last stored rows", 8, 8, 8, 8, true, {0, 0, 8, 1}, 0, 0, 7,
       {0, 7, 8, 8}, 0, 7},
      {"rectangle entirely outside the source", 100, 100, 100, 100, true, {100, 0, 110, 10}, 0,
       0, 0, {}, 0, 0},
      {"rectangle above the source", 100, 100, 100, 100, true, {0, -20, 10, -10}, 0, 0, 0, {}, 0,
       0},
      {"position at the destination's width", 100, 100, 100, 100, false, {}, 100, 0, 0, {}, 0, 0},
      {"position beyond the destination's height", 100, 100, 100, 100, false, {}, 0, 150, 0, {},
       0, 0},
      {"position far left", 100, 100, 100, 100, false, {}, -100, 0, 0, {}, 0, 0},
      {"inverted rectangle", 100, 100, 100, 100, true, {20, 20, 10, 10}, 0, 0, 0, {}, 0, 0},
      {"extreme coordinates", 100, 100, 100, 100, true, {INT32_MIN, INT32_MIN, INT32_MAX,
       INT32_MAX}, INT32_MAX, INT32_MAX, 0, {}, 0, 0},
  };
  // clang-format on
  for (const ApplyCase& c : cases) {
    CDibImage dest, source;
    // The depths differ so that swapped byte counts or strides would show up below.
    ASSERT_EQ(dest.Create(c.destWidth, c.destHeight, 24), 1);
    ASSERT_EQ(source.Create(c.sourceWidth, c.sourceHeight, 8), 1);
    KernelCall call;
    // Only its address matters: it must reach the kernel unchanged as the second parameter.
    int marker = 0;
    const int result = dest.Apply(RecordingKernel, &source, c.hasRect ? &c.rect : nullptr, c.x, c.y,
                                  &call, &marker);
    EXPECT_EQ(result, c.result) << c.what;
    if (c.result == 0) {
      EXPECT_EQ(call.calls, 0) << c.what;
      continue;
    }
    ASSERT_EQ(call.calls, 1) << c.what;
    EXPECT_TRUE(SameRect(call.rect, c.seenRect)) << c.what;
    EXPECT_EQ(call.x, c.seenX) << c.what;
    EXPECT_EQ(call.y, c.seenY) << c.what;
    EXPECT_EQ(call.dest, dest.Bits());
    EXPECT_EQ(call.source, source.Bits());
    EXPECT_EQ(call.destBytes, 3);
    EXPECT_EQ(call.sourceBytes, 1);
    EXPECT_EQ(call.destStride, dest.Stride());
    EXPECT_EQ(call.sourceStride, source.Stride());
    EXPECT_EQ(call.param2, &marker);
  }
}

// The source rectangle and the position are turned over separately, yet must meet again at stored
// row 80 when both name the same place.
TEST(DibImageApply, OneBufferAsSourceAndDestination) {
  CDibImage image;
  ASSERT_EQ(image.Create(100, 100, 24), 1);
  KernelCall call;
  const RECT rect{10, 10, 20, 20};
  ASSERT_EQ(image.Apply(RecordingKernel, &image, &rect, 10, 10, &call, nullptr), 7);
  EXPECT_EQ(call.dest, call.source);
  EXPECT_TRUE(SameRect(call.rect, RECT{10, 80, 20, 90}));
  EXPECT_EQ(call.x, 10);
  EXPECT_EQ(call.y, 80);
}

// An image without a buffer is refused in either role, and the one call counter must still be 0
// after all the attempts.
TEST(DibImageApply, NullKernelOrSourceCallsNothing) {
  CDibImage dest, source;
  ASSERT_EQ(dest.Create(4, 4, 8), 1);
  ASSERT_EQ(source.Create(4, 4, 8), 1);
  EXPECT_EQ(dest.Apply(nullptr, &source, nullptr, 0, 0, nullptr, nullptr), 0);
  KernelCall call;
  EXPECT_EQ(dest.Apply(RecordingKernel, nullptr, nullptr, 0, 0, &call, nullptr), 0);
  CDibImage empty;
  EXPECT_EQ(dest.Apply(RecordingKernel, &empty, nullptr, 0, 0, &call, nullptr), 0);
  EXPECT_EQ(empty.Apply(RecordingKernel, &source, nullptr, 0, 0, &call, nullptr), 0);
  EXPECT_EQ(call.calls, 0);
}

// Null rectangles stand for the whole source and the whole destination. Given ones arrive as they
// are, without Apply's conversion to stored rows: 200 to 800 stays 200 to 800.
TEST(DibImageApplyScaled, PassesTheRectanglesAsGiven) {
  CDibImage dest, source;
  ASSERT_EQ(dest.Create(320, 240, 24), 1);
  ASSERT_EQ(source.Create(1600, 1200, 8), 1);
  ScaledCall call;
  ASSERT_EQ(dest.ApplyScaled(RecordingScaler, &source, nullptr, nullptr, &call, nullptr), 3);
  EXPECT_TRUE(SameRect(call.destRect, RECT{0, 0, 320, 240}));
  EXPECT_TRUE(SameRect(call.sourceRect, RECT{0, 0, 1600, 1200}));
  EXPECT_EQ(call.destSize.cx, 320);
  EXPECT_EQ(call.destSize.cy, 240);
  EXPECT_EQ(call.sourceSize.cx, 1600);
  EXPECT_EQ(call.sourceSize.cy, 1200);
  EXPECT_EQ(call.destBytes, 3);
  EXPECT_EQ(call.sourceBytes, 1);
  EXPECT_EQ(call.destStride, 960);
  EXPECT_EQ(call.sourceStride, 1600);

  const RECT from{100, 200, 900, 800}, to{10, 20, 30, 40};
  ASSERT_EQ(dest.ApplyScaled(RecordingScaler, &source, &from, &to, &call, nullptr), 3);
  EXPECT_TRUE(SameRect(call.sourceRect, from));
  EXPECT_TRUE(SameRect(call.destRect, to));
  // The scaler raises the old count while replacing the record, so 2 means that each ApplyScaled
  // call ran it once.
  EXPECT_EQ(call.calls, 2);
}

// Where Apply clips, ApplyScaled refuses: a source rectangle one column too wide, a destination
// starting at -1 and a rectangle without width each give 0 with no call.
TEST(DibImageApplyScaled, RefusesWhatTheKernelCouldNotSafelyRun) {
  CDibImage dest, source, empty;
  ASSERT_EQ(dest.Create(32, 24, 24), 1);
  ASSERT_EQ(source.Create(64, 48, 24), 1);
  ScaledCall call;
  const RECT outsideSource{0, 0, 65, 48}, negative{-1, 0, 10, 10}, emptyRect{5, 5, 5, 10};
  EXPECT_EQ(dest.ApplyScaled(nullptr, &source, nullptr, nullptr, &call, nullptr), 0);
  EXPECT_EQ(dest.ApplyScaled(RecordingScaler, nullptr, nullptr, nullptr, &call, nullptr), 0);
  EXPECT_EQ(dest.ApplyScaled(RecordingScaler, &empty, nullptr, nullptr, &call, nullptr), 0);
  EXPECT_EQ(empty.ApplyScaled(RecordingScaler, &source, nullptr, nullptr, &call, nullptr), 0);
  EXPECT_EQ(dest.ApplyScaled(RecordingScaler, &source, &outsideSource, nullptr, &call, nullptr), 0);
  EXPECT_EQ(dest.ApplyScaled(RecordingScaler, &source, nullptr, &negative, &call, nullptr), 0);
  EXPECT_EQ(dest.ApplyScaled(RecordingScaler, &source, &emptyRect, nullptr, &call, nullptr), 0);
  EXPECT_EQ(call.calls, 0);
}

// If the section cannot be made, Create still succeeds with ordinary memory of the same stride,
// and both the bitmap handle and the context stay null.
TEST(DibImageFallback, RefusedSectionFallsBackToOrdinaryMemory) {
  QuotaGuard quota(tv::GdiHandleCount());  // no further section or context can be made
  CDibImage image;
  ASSERT_EQ(image.Create(10, 4, 24), 1);
  EXPECT_EQ(image.m_hBitmap, nullptr);
  EXPECT_EQ(image.DC(), nullptr);
  ASSERT_NE(image.Bits(), nullptr);
  EXPECT_EQ(image.Stride(), 32);
  EXPECT_TRUE(AllZero(image));

  // Kernels still run on it; blits do not.
  CDibImage other;
  // The quota is still in force, so this image has no context either.
  ASSERT_EQ(other.Create(10, 4, 24), 1);
  KernelCall call;
  EXPECT_EQ(image.Apply(RecordingKernel, &other, nullptr, 0, 0, &call, nullptr), 7);
  EXPECT_EQ(call.dest, image.Bits());
  EXPECT_EQ(image.BlitFrom(&other, nullptr, 0, 0), 0);

  // Memory from the fallback has to be released and cleared like a section, although there are no
  // handles to close.
  image.Free();
  EXPECT_TRUE(IsEmpty(image));
}

// Unlike a refused section, a refused context makes Create fail. The section made just before must
// be released again, which the handle count confirms.
TEST(DibImageFallback, ContextFailureLeavesAnEmptyBuffer) {
  const int before = tv::GdiHandleCount();
  QuotaGuard quota(before + 1);  // the section fits, its context does not
  CDibImage image;
  EXPECT_EQ(image.Create(10, 4, 8), 0);
  EXPECT_TRUE(IsEmpty(image));
  EXPECT_EQ(tv::GdiHandleCount(), before);
}

}  // namespace
