/*
 * Tests bitmaps with directly accessible pixels, memory and window device contexts, colour tables,
 * blits between them and the limit on live handles. The geometry tests fill a source bitmap with a
 * pattern that depends on row and column, blit it, and compare pixels with the value computed for
 * the expected source position. Bitmaps here are bottom-up, so stored row r is picture row height
 * - 1 - r, while a window's surface is read with row 0 at the top. Keeping those two row orders
 * apart is the key to reading the expected values.
 */
#include "platform/gdi/gdi.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/window/window.h"

namespace {

// Describes an uncompressed bottom-up bitmap: the height is positive and fields not set here, such
// as the compression, stay zero. The colour table is filled in for every bit count, but only the
// 8-bit tests use it.
tv::BitmapInfo MakeInfo(int width, int height, int bitCount) {
  tv::BitmapInfo info{};
  info.bmiHeader.biSize = sizeof(tv::BitmapInfoHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = static_cast<uint16_t>(bitCount);
  // Entries are blue, green, red: index 7 becomes (7, 248, 3).
  for (int i = 0; i < 256; ++i) {
    // A table that is not the identity, so that a lookup is visible.
    info.bmiColors[i] = tv::RgbQuad{uint8_t(i), uint8_t(255 - i), uint8_t(i / 2), 0};
  }
  return info;
}

// Rounds the row's byte count up to a multiple of four. Five 24-bit pixels take 15 bytes, and (15
// + 3) & ~3 gives 16. The bit count must be a multiple of 8, or the division loses bits.
int StrideOf(int width, int bitCount) { return (width * (bitCount / 8) + 3) & ~3; }

// A bitmap selected into its own memory context, as the image buffer keeps it.
struct Section {
  // Keeps the object that the bitmap displaced, because the destructor has to put it back.
  Section(int width, int height, int bitCount)
      : width(width), height(height), stride(StrideOf(width, bitCount)) {
    const tv::BitmapInfo info = MakeInfo(width, height, bitCount);
    void* pixels = nullptr;
    bitmap = tv::CreateDIBSection(nullptr, &info, &pixels);
    bits = static_cast<uint8_t*>(pixels);
    dc = tv::CreateCompatibleDC(nullptr);
    old = tv::SelectObject(dc, bitmap);
  }
  // The old object is selected back first, since a bitmap that is still selected refuses to be
  // deleted.
  ~Section() {
    tv::SelectObject(dc, old);
    tv::DeleteObject(bitmap);
    tv::DeleteDC(dc);
  }
  // Counts rows in memory order, so row 0 is the bottom of the picture.
  uint8_t* StoredRow(int row) const { return bits + row * stride; }

  int width, height, stride;
  tv::HBITMAP bitmap;
  // Points into the bitmap's own memory: it is not freed separately and is invalid once the bitmap
  // is deleted.
  uint8_t* bits;
  tv::HDC dc;
  tv::HGDIOBJ old;
};

// Fills stored row r, column c of a 24-bit section with (r * 16 + c, 100 + r, 200 + c).
void FillPattern24(const Section& s) {
  for (int r = 0; r < s.height; ++r) {
    for (int c = 0; c < s.width; ++c) {
      uint8_t* p = s.StoredRow(r) + c * 3;
      // The casts wrap in large bitmaps. Row 47, column 63 gives 815, which is stored as 47.
      p[0] = uint8_t(r * 16 + c);
      p[1] = uint8_t(100 + r);
      p[2] = uint8_t(200 + c);
    }
  }
}

// Members follow the byte order of a pixel in memory.
struct Bgr {
  uint8_t b, g, r;
  bool operator==(const Bgr&) const = default;
};

// Must use the same formula and casts as FillPattern24, so that wrapped values match too. Stored
// row 2, column 3 gives (35, 102, 203).
Bgr PatternAt(int storedRow, int column) {
  return Bgr{uint8_t(storedRow * 16 + column), uint8_t(100 + storedRow), uint8_t(200 + column)};
}

// Row 0 is the top of the window here, the reverse of SectionPixel.
Bgr SurfacePixel(const tv::SurfaceCopy& s, int row, int column) {
  const uint8_t* p = s.pixels.data() + row * s.stride + column * 3;
  return Bgr{p[0], p[1], p[2]};
}

Bgr SectionPixel(const Section& s, int storedRow, int column) {
  const uint8_t* p = s.StoredRow(storedRow) + column * 3;
  return Bgr{p[0], p[1], p[2]};
}

// A top-level window with the given client size and its device context.
struct WindowTarget {
  // The window must stay declared before the context, because members are initialised in
  // declaration order and the context is obtained from the window.
  WindowTarget(int width, int height)
      : window(TvCreateWindow(nullptr, 0, 0, width, height, "target")), dc(tv::GetDC(window)) {}
  ~WindowTarget() {
    tv::ReleaseDC(window, dc);
    TvDestroyWindow(window);
  }
  tv::SurfaceCopy Read() const {
    tv::SurfaceCopy copy;
    tv::ReadWindowSurface(window, &copy);
    return copy;
  }
  HWND window;
  tv::HDC dc;
};

TEST(DibSection, PixelMemoryIsZeroedWithRowsPaddedToFourBytes) {
  // Width 5 makes padding matter: at 8, 16, 24 and 48 bits the rows hold 5, 10, 15 and 30 bytes
  // and grow to 8, 12, 16 and 32. At 32 and 64 bits they need none.
  for (int bitCount : {8, 16, 24, 32, 48, 64}) {
    const tv::BitmapInfo info = MakeInfo(5, 3, bitCount);
    void* bits = nullptr;
    const tv::HBITMAP bitmap = tv::CreateDIBSection(nullptr, &info, &bits);
    ASSERT_NE(bitmap, nullptr) << bitCount;
    ASSERT_NE(bits, nullptr);
    // Reads every byte the padded rows own (AddressSanitizer catches a short allocation).
    const size_t bytes = size_t(StrideOf(5, bitCount)) * 3;
    const std::vector<uint8_t> zeros(bytes, 0);
    EXPECT_EQ(std::memcmp(bits, zeros.data(), bytes), 0) << bitCount;
    EXPECT_TRUE(tv::DeleteObject(bitmap));
  }
}

TEST(DibSection, RefusesHeadersItCannotMake) {
  struct Case {
    const char* what;
    void (*spoil)(tv::BitmapInfoHeader&);
  };
  // Each case spoils a header that is otherwise valid, so the refusal must come from that change.
  // The last one needs 120,000 bytes per row times 40,000 rows, or 4.8 billion bytes.
  const Case cases[] = {
      {"bit count 12", [](tv::BitmapInfoHeader& h) { h.biBitCount = 12; }},
      {"bit count 0", [](tv::BitmapInfoHeader& h) { h.biBitCount = 0; }},
      {"zero width", [](tv::BitmapInfoHeader& h) { h.biWidth = 0; }},
      {"zero height", [](tv::BitmapInfoHeader& h) { h.biHeight = 0; }},
      {"top-down", [](tv::BitmapInfoHeader& h) { h.biHeight = -4; }},
      {"two planes", [](tv::BitmapInfoHeader& h) { h.biPlanes = 2; }},
      {"compressed", [](tv::BitmapInfoHeader& h) { h.biCompression = 1; }},
      {"short header", [](tv::BitmapInfoHeader& h) { h.biSize = 12; }},
      {"over 2 GiB", [](tv::BitmapInfoHeader& h) { h.biWidth = h.biHeight = 40000; }},
  };
  for (const Case& c : cases) {
    tv::BitmapInfo info = MakeInfo(4, 4, 24);
    c.spoil(info.bmiHeader);
    void* bits = reinterpret_cast<void*>(uintptr_t{1});
    EXPECT_EQ(tv::CreateDIBSection(nullptr, &info, &bits), nullptr) << c.what;
  }
  EXPECT_EQ(tv::CreateDIBSection(nullptr, nullptr, nullptr), nullptr);

  // Null is accepted as the reference context, but a context that has been deleted is not.
  const tv::HDC released = tv::CreateCompatibleDC(nullptr);
  tv::DeleteDC(released);
  const tv::BitmapInfo info = MakeInfo(4, 4, 24);
  void* bits = nullptr;
  EXPECT_EQ(tv::CreateDIBSection(released, &info, &bits), nullptr);
  EXPECT_EQ(tv::CreateCompatibleDC(released), nullptr);
}

TEST(MemoryDC, SelectObjectReturnsWhatItDisplaced) {
  const tv::BitmapInfo info = MakeInfo(4, 4, 24);
  void* bits = nullptr;
  const tv::HBITMAP first = tv::CreateDIBSection(nullptr, &info, &bits);
  const tv::HBITMAP second = tv::CreateDIBSection(nullptr, &info, &bits);
  const tv::HDC dc = tv::CreateCompatibleDC(nullptr);
  const tv::HDC other = tv::CreateCompatibleDC(dc);
  ASSERT_NE(other, nullptr);

  // A new context already holds a stock object, so even the first selection displaces something.
  const tv::HGDIOBJ stock = tv::SelectObject(dc, first);
  ASSERT_NE(stock, nullptr);
  EXPECT_NE(stock, static_cast<tv::HGDIOBJ>(first));
  EXPECT_EQ(tv::SelectObject(other, first), nullptr);  // one context at a time
  EXPECT_FALSE(tv::DeleteObject(first));               // still selected
  // Displacing the first bitmap is what allows the next line to delete it.
  EXPECT_EQ(tv::SelectObject(dc, second), static_cast<tv::HGDIOBJ>(first));
  EXPECT_TRUE(tv::DeleteObject(first));
  EXPECT_EQ(tv::SelectObject(dc, first), nullptr);  // deleted
  EXPECT_FALSE(tv::DeleteObject(first));

  // Restoring the stock object frees the second bitmap, which is then selected into the other
  // context below. While it was held here that selection would fail.
  EXPECT_EQ(tv::SelectObject(dc, stock), static_cast<tv::HGDIOBJ>(second));
  EXPECT_FALSE(tv::DeleteObject(stock));
  EXPECT_FALSE(tv::DeleteObject(dc));  // a context is not an object to delete
  EXPECT_EQ(tv::SelectObject(dc, dc), nullptr);

  // Deleting a context lets go of its bitmap.
  ASSERT_NE(tv::SelectObject(other, second), nullptr);
  EXPECT_TRUE(tv::DeleteDC(other));
  EXPECT_FALSE(tv::DeleteDC(other));
  EXPECT_EQ(tv::SelectObject(other, second), nullptr);
  EXPECT_TRUE(tv::DeleteObject(second));
  EXPECT_TRUE(tv::DeleteDC(dc));
}

TEST(MemoryDC, ColorTableOfTheSelectedBitmap) {
  Section grey(4, 2, 8);
  tv::RgbQuad table[256];
  ASSERT_EQ(tv::GetDIBColorTable(grey.dc, 0, 256, table), 256);
  const tv::BitmapInfo info = MakeInfo(1, 1, 8);
  EXPECT_EQ(std::memcmp(table, info.bmiColors, sizeof(table)), 0);  // taken from the header

  const tv::RgbQuad red[3] = {{0, 0, 255, 0}, {0, 0, 254, 0}, {0, 0, 253, 0}};
  EXPECT_EQ(tv::SetDIBColorTable(grey.dc, 10, 3, red), 3);
  // Entries 254 and 255 take the first two colours and the third is dropped. Entry 255 therefore
  // holds red 254, which the single-entry read below confirms.
  EXPECT_EQ(tv::SetDIBColorTable(grey.dc, 254, 3, red), 2);  // clipped to the table
  tv::RgbQuad back[3];
  ASSERT_EQ(tv::GetDIBColorTable(grey.dc, 10, 3, back), 3);
  EXPECT_EQ(back[2].rgbRed, 253);
  EXPECT_EQ(back[2].rgbBlue, 0);
  ASSERT_EQ(tv::GetDIBColorTable(grey.dc, 255, 5, back), 1);
  EXPECT_EQ(back[0].rgbRed, 254);

  // A start outside 0 to 255 or a null table changes nothing and returns 0.
  EXPECT_EQ(tv::SetDIBColorTable(grey.dc, 256, 1, red), 0);
  EXPECT_EQ(tv::SetDIBColorTable(grey.dc, -1, 1, red), 0);
  EXPECT_EQ(tv::SetDIBColorTable(grey.dc, 0, 1, nullptr), 0);

  // A 24-bit bitmap has no table to set, and a context holding only its stock object has none to
  // read. Both report 0 entries.
  Section colour(4, 2, 24);
  EXPECT_EQ(tv::SetDIBColorTable(colour.dc, 0, 3, red), 0);
  const tv::HDC empty = tv::CreateCompatibleDC(nullptr);
  EXPECT_EQ(tv::GetDIBColorTable(empty, 0, 3, back), 0);
  tv::DeleteDC(empty);
}

TEST(BitBlt, BottomUpBitmapShowsStoredRowZeroAtTheBottom) {
  Section source(4, 3, 24);
  FillPattern24(source);
  WindowTarget target(4, 3);
  ASSERT_TRUE(tv::BitBlt(target.dc, 0, 0, 4, 3, source.dc, 0, 0, tv::kSrcCopy));
  const tv::SurfaceCopy shown = target.Read();
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 4; ++col) {
      // The top picture row comes from stored row 2 of the three.
      EXPECT_EQ(SurfacePixel(shown, row, col), PatternAt(2 - row, col)) << row << "," << col;
    }
  }
  EXPECT_EQ(tv::WindowDrawCount(target.window), 1u);
}

TEST(StretchBlt, NegativeSourceHeightTurnsThePictureOver) {
  Section source(4, 3, 24);
  FillPattern24(source);
  WindowTarget target(4, 3);
  // Starting at y = 3 with height -3 walks the source rows from the bottom up. The top of the
  // window then shows source picture row 2, which is stored row 0, so shown and stored rows have
  // equal numbers.
  ASSERT_TRUE(tv::StretchBlt(target.dc, 0, 0, 4, 3, source.dc, 0, 3, 4, -3, tv::kSrcCopy));
  const tv::SurfaceCopy shown = target.Read();
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 4; ++col) {
      EXPECT_EQ(SurfacePixel(shown, row, col), PatternAt(row, col)) << row << "," << col;
    }
  }
}

TEST(StretchBlt, NegativeExtentsMirrorEitherSide) {
  Section source(4, 3, 24);
  FillPattern24(source);
  // Source mirrored horizontally, and destination mirrored horizontally: the same picture.
  Section bySource(4, 3, 24), byDest(4, 3, 24);
  // The start of a negative extent is an exclusive edge: x = 4 with width -4 covers columns 3 down
  // to 0, so destination column 0 gets source column 3. Both sides are compared by stored row, so
  // no vertical turn appears in the expected values.
  ASSERT_TRUE(tv::StretchBlt(bySource.dc, 0, 0, 4, 3, source.dc, 4, 0, -4, 3, tv::kSrcCopy));
  ASSERT_TRUE(tv::StretchBlt(byDest.dc, 4, 0, -4, 3, source.dc, 0, 0, 4, 3, tv::kSrcCopy));
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 4; ++col) {
      EXPECT_EQ(SectionPixel(bySource, row, col), PatternAt(row, 3 - col));
      EXPECT_EQ(SectionPixel(byDest, row, col), PatternAt(row, 3 - col));
    }
  }
}

TEST(StretchBlt, ScalesByNearestNeighbour) {
  Section source(4, 2, 24);
  FillPattern24(source);
  Section doubled(8, 4, 24);
  ASSERT_TRUE(tv::StretchBlt(doubled.dc, 0, 0, 8, 4, source.dc, 0, 0, 4, 2, tv::kSrcCopy));
  for (int row = 0; row < 4; ++row) {
    for (int col = 0; col < 8; ++col) {
      // Every source pixel fills a 2 by 2 block, so stored rows 0 and 1 both come from source row
      // 0.
      EXPECT_EQ(SectionPixel(doubled, row, col), PatternAt(row / 2, col / 2));
    }
  }
  // Shrinking samples the source pixel nearest to each destination pixel's centre.
  Section halved(2, 1, 24);
  // The centre of destination column 0 maps to 0.5 * 4 / 2 = 1 and that of column 1 to 1.5 * 4 / 2
  // = 3. The single row maps to 0.5 * 2 = 1, picture row 1.
  ASSERT_TRUE(tv::StretchBlt(halved.dc, 0, 0, 2, 1, source.dc, 0, 0, 4, 2, tv::kSrcCopy));
  // Picture row 1 of a 2-row bottom-up source is stored row 0.
  EXPECT_EQ(SectionPixel(halved, 0, 0), PatternAt(0, 1));
  EXPECT_EQ(SectionPixel(halved, 0, 1), PatternAt(0, 3));
}

TEST(BitBlt, EightBitSourceGoesThroughItsColorTable) {
  Section source(3, 1, 8);
  source.bits[0] = 0;
  source.bits[1] = 7;
  source.bits[2] = 200;
  const tv::BitmapInfo info = MakeInfo(1, 1, 8);

  WindowTarget target(3, 1);
  ASSERT_TRUE(tv::BitBlt(target.dc, 0, 0, 3, 1, source.dc, 0, 0, tv::kSrcCopy));
  const tv::SurfaceCopy shown = target.Read();
  Section colour(3, 1, 24);
  ASSERT_TRUE(tv::BitBlt(colour.dc, 0, 0, 3, 1, source.dc, 0, 0, tv::kSrcCopy));
  for (int col = 0; col < 3; ++col) {
    // The index is looked up in the table the source was made with: 200 becomes blue 200, green
    // 55, red 100. The window and the 24-bit bitmap must agree on it.
    const tv::RgbQuad& q = info.bmiColors[source.bits[col]];
    const Bgr expected{q.rgbBlue, q.rgbGreen, q.rgbRed};
    EXPECT_EQ(SurfacePixel(shown, 0, col), expected);
    EXPECT_EQ(SectionPixel(colour, 0, col), expected);
  }

  // Between two 8-bit bitmaps the index bytes themselves are copied, not colours.
  Section indices(3, 1, 8);
  ASSERT_TRUE(tv::BitBlt(indices.dc, 0, 0, 3, 1, source.dc, 0, 0, tv::kSrcCopy));
  EXPECT_EQ(std::memcmp(indices.bits, source.bits, 3), 0);
}

TEST(BitBlt, ThirtyTwoBitSourceDropsTheFourthByte) {
  Section source(2, 1, 32);
  // The second pixel starts at byte 4. Stepping by three bytes would bring the 99 into it.
  const uint8_t pixels[8] = {1, 2, 3, 99, 4, 5, 6, 99};
  std::memcpy(source.bits, pixels, 8);
  Section dest(2, 1, 24);
  ASSERT_TRUE(tv::BitBlt(dest.dc, 0, 0, 2, 1, source.dc, 0, 0, tv::kSrcCopy));
  EXPECT_EQ(SectionPixel(dest, 0, 0), (Bgr{1, 2, 3}));
  EXPECT_EQ(SectionPixel(dest, 0, 1), (Bgr{4, 5, 6}));
}

TEST(BitBlt, RefusesFormatsAndContextsItCannotCopy) {
  // The refused pairs cover 16-bit and 48-bit sources, a 16-bit destination, colour into 8-bit, a
  // window as source, and a context without a bitmap on either side.
  Section deep(2, 2, 16), colour(2, 2, 24), grey(2, 2, 8), wide(2, 2, 48);
  WindowTarget target(2, 2);
  const tv::HDC bare = tv::CreateCompatibleDC(nullptr);  // only the stock object selected
  EXPECT_FALSE(tv::BitBlt(colour.dc, 0, 0, 2, 2, deep.dc, 0, 0, tv::kSrcCopy));
  EXPECT_FALSE(tv::BitBlt(colour.dc, 0, 0, 2, 2, wide.dc, 0, 0, tv::kSrcCopy));
  EXPECT_FALSE(tv::BitBlt(grey.dc, 0, 0, 2, 2, colour.dc, 0, 0, tv::kSrcCopy));
  EXPECT_FALSE(tv::BitBlt(deep.dc, 0, 0, 2, 2, colour.dc, 0, 0, tv::kSrcCopy));
  EXPECT_FALSE(tv::BitBlt(colour.dc, 0, 0, 2, 2, target.dc, 0, 0, tv::kSrcCopy));
  EXPECT_FALSE(tv::BitBlt(colour.dc, 0, 0, 2, 2, bare, 0, 0, tv::kSrcCopy));
  EXPECT_FALSE(tv::BitBlt(bare, 0, 0, 2, 2, colour.dc, 0, 0, tv::kSrcCopy));
  // Copying 8-bit to 24-bit is otherwise supported, so this refusal comes from the last argument
  // not being kSrcCopy.
  EXPECT_FALSE(tv::BitBlt(colour.dc, 0, 0, 2, 2, grey.dc, 0, 0, 0x00EE0086));
  EXPECT_FALSE(tv::BitBlt(target.dc, 0, 0, 2, 2, deep.dc, 0, 0, tv::kSrcCopy));
  // The refused blit must not count as a draw.
  EXPECT_EQ(tv::WindowDrawCount(target.window), 0u);
  tv::DeleteDC(bare);
}

TEST(BitBlt, ClipsToBothBitmaps) {
  Section source(4, 3, 24);
  FillPattern24(source);
  Section dest(4, 3, 24);
  // The fill marks pixels that the blit must leave alone.
  std::memset(dest.bits, 0xEE, size_t(dest.stride) * 3);
  // Destination (2, 1) runs off the right and bottom; source (-1, 0) starts left of the source.
  ASSERT_TRUE(tv::BitBlt(dest.dc, 2, 1, 4, 3, source.dc, -1, 0, tv::kSrcCopy));
  const Bgr untouched{0xEE, 0xEE, 0xEE};
  for (int pictureRow = 0; pictureRow < 3; ++pictureRow) {
    for (int col = 0; col < 4; ++col) {
      const int storedRow = 2 - pictureRow;
      // Destination column col takes source column col - 3 of picture row pictureRow - 1.
      const int sourceCol = col - 3, sourcePictureRow = pictureRow - 1;
      const bool copied = pictureRow >= 1 && col >= 2 && sourceCol >= 0;
      // For picture row 1, column 3, the source is picture row 0, column 0. That is stored row 2,
      // giving (32, 102, 200).
      const Bgr expected = copied ? PatternAt(2 - sourcePictureRow, sourceCol) : untouched;
      EXPECT_EQ(SectionPixel(dest, storedRow, col), expected) << pictureRow << "," << col;
    }
  }
  // Rectangles far outside either bitmap, or of extreme size, copy nothing and crash nothing.
  ASSERT_TRUE(tv::BitBlt(dest.dc, INT_MAX - 1, 0, 4, 3, source.dc, 0, 0, tv::kSrcCopy));
  ASSERT_TRUE(tv::StretchBlt(dest.dc, INT_MIN, INT_MIN, INT_MAX, INT_MAX, source.dc, INT_MAX,
                             INT_MAX, INT_MIN + 1, INT_MIN + 1, tv::kSrcCopy));
  ASSERT_TRUE(tv::BitBlt(dest.dc, 0, 0, 0, 0, source.dc, 0, 0, tv::kSrcCopy));
}

TEST(BitBlt, OntoItselfCopiesOverlappingAreasWhole) {
  Section image(3, 4, 24);
  FillPattern24(image);
  // Picture rows 0..2 move down one row: stored rows 3..1 move to stored rows 2..0.
  ASSERT_TRUE(tv::BitBlt(image.dc, 0, 1, 3, 3, image.dc, 0, 0, tv::kSrcCopy));
  for (int stored = 0; stored < 3; ++stored) {
    for (int col = 0; col < 3; ++col) {
      EXPECT_EQ(SectionPixel(image, stored, col), PatternAt(stored + 1, col));
    }
  }
}

TEST(WindowDC, StaleContextsAndWindowsFailHarmlessly) {
  Section source(4, 4, 24);
  const HWND messageOnly = TvCreateMessageWindow();
  // A message-only window has no context to draw with.
  EXPECT_EQ(tv::GetDC(messageOnly), nullptr);
  TvDestroyWindow(messageOnly);

  const HWND window = TvCreateWindow(nullptr, 0, 0, 4, 4, "stale");
  const HWND other = TvCreateWindow(nullptr, 0, 0, 4, 4, "other");
  const tv::HDC dc = tv::GetDC(window);
  ASSERT_NE(dc, nullptr);
  EXPECT_FALSE(tv::DeleteDC(dc));  // a window's context goes back through ReleaseDC
  EXPECT_EQ(tv::SelectObject(dc, source.bitmap), nullptr);
  // Naming the wrong window releases nothing, and the blits that follow show that the context is
  // still usable.
  EXPECT_EQ(tv::ReleaseDC(other, dc), 0);
  ASSERT_TRUE(tv::BitBlt(dc, 0, 0, 4, 4, source.dc, 0, 0, tv::kSrcCopy));
  ASSERT_TRUE(tv::StretchBlt(dc, 0, 0, 4, 4, source.dc, 0, 0, 2, 2, tv::kSrcCopy));
  // BitBlt and StretchBlt each add one draw.
  EXPECT_EQ(tv::WindowDrawCount(window), 2u);

  EXPECT_EQ(tv::ReleaseDC(window, dc), 1);
  // A second release is refused, and a draw through the released context fails without raising the
  // count.
  EXPECT_EQ(tv::ReleaseDC(window, dc), 0);
  EXPECT_FALSE(tv::BitBlt(dc, 0, 0, 4, 4, source.dc, 0, 0, tv::kSrcCopy));
  EXPECT_EQ(tv::WindowDrawCount(window), 2u);

  // A context still held when its window goes draws nothing, and can still be released.
  const tv::HDC held = tv::GetDC(other);
  TvDestroyWindow(other);
  EXPECT_FALSE(tv::BitBlt(held, 0, 0, 4, 4, source.dc, 0, 0, tv::kSrcCopy));
  EXPECT_EQ(tv::GetDC(other), nullptr);
  EXPECT_EQ(tv::ReleaseDC(other, held), 1);
  TvDestroyWindow(window);
}

TEST(WindowDC, KnowsItsWindowAndTheBackgroundOfTexts) {
  const HWND window = TvCreateWindow(nullptr, 0, 0, 4, 4, "texts");
  const tv::HDC dc = tv::GetDC(window);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(tv::WindowFromDC(dc), window);
  EXPECT_EQ(tv::GetBkColor(dc), 0x00FFFFFFu);  // white to begin with
  // Returns the colour it replaces, here the initial white.
  EXPECT_EQ(tv::SetBkColor(dc, 0x00F0F0F0), 0x00FFFFFFu);
  EXPECT_EQ(tv::GetBkColor(dc), 0x00F0F0F0u);
  Section memory(4, 4, 24);
  // A memory context belongs to no window. A released window context no longer does either, and
  // setting its colour returns 0.
  EXPECT_EQ(tv::WindowFromDC(memory.dc), nullptr);
  tv::ReleaseDC(window, dc);
  EXPECT_EQ(tv::WindowFromDC(dc), nullptr);
  EXPECT_EQ(tv::SetBkColor(dc, 1), 0u);
  TvDestroyWindow(window);
}

TEST(WindowDC, DrawingFollowsAResizedWindow) {
  Section source(8, 8, 24);
  FillPattern24(source);
  WindowTarget target(4, 4);
  tv::Rect outer{};
  ASSERT_TRUE(tv::GetWindowRect(target.window, &outer));
  // Adding to the outer size grows the client area by the same 4 pixels each way, from 4 by 4 to 8
  // by 8, whatever the frame takes.
  ASSERT_TRUE(tv::MoveWindow(target.window, 0, 0, outer.Width() + 4, outer.Height() + 4));
  // The context was obtained before the resize, yet must reach the new area. The window's bottom
  // row shows stored row 0.
  ASSERT_TRUE(tv::BitBlt(target.dc, 0, 0, 8, 8, source.dc, 0, 0, tv::kSrcCopy));
  const tv::SurfaceCopy shown = target.Read();
  ASSERT_EQ(shown.width, 8);
  EXPECT_EQ(SurfacePixel(shown, 7, 7), PatternAt(0, 7));
}

TEST(WindowDC, BlitsFromAWorkerSurviveWindowsComingAndGoing) {
  Section source(64, 48, 24);
  FillPattern24(source);
  // The worker reads only the context handle, so it may be holding one that the main thread has
  // already released or whose window is gone. Such a draw has to fail cleanly.
  std::atomic<HWND> window{TvCreateWindow(nullptr, 0, 0, 64, 48, "busy")};
  std::atomic<tv::HDC> dc{tv::GetDC(window.load())};
  std::atomic<bool> stop{false};
  std::atomic<int> drawn{0};

  std::thread worker([&] {
    while (!stop.load()) {
      if (tv::StretchBlt(dc.load(), 0, 0, 64, 48, source.dc, 0, 48, 64, -48, tv::kSrcCopy)) {
        drawn.fetch_add(1);
      }
    }
  });
  for (int round = 0; round < 200; ++round) {
    // The varying heights here and in the resize below make the surface change size while the
    // worker may be drawing.
    const HWND next = TvCreateWindow(nullptr, 0, 0, 64, 48 + round % 3, "busy");
    const HWND old = window.exchange(next);
    const tv::HDC oldDc = dc.exchange(tv::GetDC(next));
    tv::MoveWindow(old, 0, 0, 10, 10 + round % 7);
    // Odd rounds release the context before destroying the window and even rounds do the reverse,
    // since both orders must work during a draw.
    if (round % 2) {
      tv::ReleaseDC(old, oldDc);
      TvDestroyWindow(old);
    } else {
      TvDestroyWindow(old);
      tv::ReleaseDC(old, oldDc);
    }
  }
  // The worker uses locals by reference, so it must be joined before they go out of scope.
  stop = true;
  worker.join();
  // The last window is still live, so a draw into it works.
  EXPECT_TRUE(tv::BitBlt(dc.load(), 0, 0, 64, 48, source.dc, 0, 0, tv::kSrcCopy));
  EXPECT_GT(tv::WindowDrawCount(window.load()), 0u);
  tv::ReleaseDC(window.load(), dc.load());
  TvDestroyWindow(window.load());
}

TEST(GdiQuota, CreationFailsOnceTheQuotaIsReached) {
  // The quota is set relative to the handles already live, leaving room for exactly one more
  // whatever ran earlier.
  const int live = tv::GdiHandleCount();
  const int previous = tv::SetGdiHandleQuota(live + 1);
  const tv::HDC dc = tv::CreateCompatibleDC(nullptr);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(tv::GdiHandleCount(), live + 1);
  // Memory contexts, bitmaps and window contexts share one quota, so all three creations fail now.
  // Each reports null.
  EXPECT_EQ(tv::CreateCompatibleDC(nullptr), nullptr);
  const tv::BitmapInfo info = MakeInfo(2, 2, 24);
  void* bits = nullptr;
  EXPECT_EQ(tv::CreateDIBSection(nullptr, &info, &bits), nullptr);
  const HWND window = TvCreateWindow(nullptr, 0, 0, 2, 2, "quota");
  EXPECT_EQ(tv::GetDC(window), nullptr);
  TvDestroyWindow(window);
  EXPECT_TRUE(tv::DeleteDC(dc));
  // Puts the earlier quota back, as the limit would otherwise stay in force for later tests in
  // this process.
  EXPECT_EQ(tv::SetGdiHandleQuota(previous), live + 1);
  // The refused creations must not have left handles counted.
  EXPECT_EQ(tv::GdiHandleCount(), live);
}

}  // namespace
