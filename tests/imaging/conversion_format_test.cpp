/*
 * Runs the pixel format kernels directly on small padded buffers and compares the bytes they
 * write. Two tables drive parameterised tests: the first gives the exact bytes of each pixel in a
 * one-row frame, the second shows on a 3 x 4 frame which source row fed each destination row. The
 * tests after them pass the rectangle, position and strides by hand, to reach partial frames, rows
 * of unequal stride and conversion in place. Destinations start out filled with the sentinel,
 * which is how bytes a kernel left alone are told from bytes it wrote.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <iterator>
#include <string>
#include <vector>

#include "conversion_test_plane.h"
#include "imaging/format_conversions.h"

namespace {

using Bytes = std::vector<uint8_t>;

// One kernel on a one-row frame: each source pixel (all its bytes) and what the kernel writes into
// the destination pixel. Destination bytes past the expected ones must keep the sentinel.
struct PixelCase {
  // Becomes the test's name suffix once the characters other than letters and digits are stripped,
  // so two names must differ in more than spaces or punctuation.
  std::string name;
  imaging::RasterKernel kernel;
  // May be larger than the number of bytes the kernel writes per pixel; the surplus is then
  // expected to keep the sentinel.
  uint16_t destBpp;
  uint16_t sourceBpp;
  // The number of entries is the width of the frame. Each first list must have exactly sourceBpp
  // bytes, and the second at most destBpp; an empty second list means that the pixel must stay as
  // it was.
  std::vector<std::pair<Bytes, Bytes>> pixels;  // source pixel -> expected destination bytes
};

class FormatConversionPixels : public testing::TestWithParam<PixelCase> {};

// The wanted pixel starts as destBpp sentinel bytes and the listed bytes are laid over its front.
// RgbCopy3 from 24 into 32 bits lists 10, 20, 30, so the four bytes 10, 20, 30, 0xA7 are required.
TEST_P(FormatConversionPixels, ConvertsEachPixelAndLeavesTheRestOfThePixelAlone) {
  const PixelCase& c = GetParam();
  const int32_t width = static_cast<int32_t>(c.pixels.size());
  TestPlane source(width, 1, c.sourceBpp);
  TestPlane dest(width, 1, c.destBpp);
  for (int32_t x = 0; x < width; ++x) {
    // The copy below does not check for room: a longer list would spill into the next pixel or
    // past the buffer, and a shorter one would leave sentinel bytes in the source.
    ASSERT_EQ(c.pixels[x].first.size(), c.sourceBpp) << "case " << c.name << ", pixel " << x;
    std::copy(c.pixels[x].first.begin(), c.pixels[x].first.end(), source.Pixel(x, 0));
  }
  // The kernels return 1 for the refused formats as well, so a refusal shows in the untouched
  // bytes and not in the result.
  EXPECT_EQ(RunWhole(c.kernel, dest, source), 1);
  for (int32_t x = 0; x < width; ++x) {
    const Bytes& expected = c.pixels[x].second;
    // Built from a pointer pair, so exactly one pixel is taken; the padding at the end of the row
    // is not compared.
    Bytes written(dest.Pixel(x, 0), dest.Pixel(x, 0) + c.destBpp);
    Bytes wanted(c.destBpp, TestPlane::kSentinel);
    std::copy(expected.begin(), expected.end(), wanted.begin());
    EXPECT_EQ(written, wanted) << "pixel " << x;
  }
}

// The conversions to bytes keep the low 8 bits of word >> 2: 514 gives 128, 1023 gives 255, and
// 1024 gives 256, whose low byte is 0. The Shift6 kernels go the other way with word << 6, so 1023
// becomes 0xFFC0. The 64-bit destinations get 0xFFFF as fourth word, even where the source's
// fourth word is 0.
const std::vector<PixelCase> kPixelCases = {
    {"Gray16To8",
     imaging::Gray16To8,
     1,
     2,
     {{Words({0}), {0}},
      {Words({3}), {0}},
      {Words({4}), {1}},
      {Words({514}), {128}},
      {Words({1023}), {255}},
      {Words({1024}), {0}},  // bit 10 is dropped with the mask
      {Words({0xFFFF}), {0xFF}}}},
    {"Rgb48To24",
     imaging::Rgb48To24,
     3,
     6,
     {{Words({4, 512, 1023}), {1, 128, 255}}, {Words({0x0400, 3, 0xFFFF}), {0, 0, 0xFF}}}},
    {"Rgb48To24 from 64 into 32 bits",
     imaging::Rgb48To24,
     4,
     8,
     {{Words({8, 400, 1020, 0x1234}), {2, 100, 255}}}},
    {"RgbCopy3 from 32 into 24 bits", imaging::RgbCopy3, 3, 4, {{{10, 20, 30, 40}, {10, 20, 30}}}},
    {"RgbCopy3 from 24 into 32 bits", imaging::RgbCopy3, 4, 3, {{{10, 20, 30}, {10, 20, 30}}}},
    {"Gray16Shift6",
     imaging::Gray16Shift6,
     2,
     2,
     {{Words({1}), Words({64})},
      {Words({1023}), Words({0xFFC0})},
      {Words({0xFFFF}), Words({0xFFC0})}}},  // truncated to 16 bits
    {"Rgb48Shift6", imaging::Rgb48Shift6, 6, 6, {{Words({1, 2, 1023}), Words({64, 128, 0xFFC0})}}},
    {"Rgb48Shift6Swap",
     imaging::Rgb48Shift6Swap,
     6,
     6,
     {{Words({1, 2, 1023}), Words({0xFFC0, 128, 64})}}},
    {"Rgb48To64Shift6 from 48 bits",
     imaging::Rgb48To64Shift6,
     8,
     6,
     {{Words({1, 2, 3}), Words({64, 128, 192, 0xFFFF})}}},
    {"Rgb48To64Shift6 from 64 bits",
     imaging::Rgb48To64Shift6,
     8,
     8,
     {{Words({1, 2, 3, 0}), Words({64, 128, 192, 0xFFFF})}}},
    {"Rgb48To64Shift6Swap",
     imaging::Rgb48To64Shift6Swap,
     8,
     6,
     {{Words({1, 2, 3}), Words({192, 128, 64, 0xFFFF})}}},
    {"Rgb48To24Flip from 64 bits",
     imaging::Rgb48To24Flip,
     3,
     8,
     {{Words({4, 512, 1023, 0xFFFF}), {1, 128, 255}}}},
    {"Gray16To8Flip", imaging::Gray16To8Flip, 1, 2, {{Words({1023}), {255}}, {Words({9}), {2}}}},
    {"RgbCopy3Flip from 32 bits", imaging::RgbCopy3Flip, 3, 4, {{{1, 2, 3, 4}, {1, 2, 3}}}},
    {"SwapRedBlue", imaging::SwapRedBlue, 3, 3, {{{1, 2, 3}, {3, 2, 1}}}},
    {"SwapRedBlue at 32 bits", imaging::SwapRedBlue, 4, 4, {{{1, 2, 3, 4}, {3, 2, 1}}}},
    {"CopyInvertFourth32",
     imaging::CopyInvertFourth32,
     4,
     4,
     {{{1, 2, 3, 0}, {1, 2, 3, 0xFF}}, {{7, 8, 9, 0x5A}, {7, 8, 9, 0xA5}}}},
    {"RgbToGray8",  // blue, green, red in; (30 red + 59 green + 11 blue) / 100 out
     imaging::RgbToGray8,
     1,
     3,
     {{{255, 255, 255}, {255}},
      {{1, 1, 1}, {1}},
      {{0, 0, 100}, {30}},
      {{0, 100, 0}, {59}},
      {{100, 0, 0}, {11}},
      {{3, 2, 1}, {1}},  // 30 + 118 + 33 = 181, truncated
      {{0, 0, 0}, {0}}}},
    {"RgbToGray8 from 32 bits", imaging::RgbToGray8, 1, 4, {{{10, 20, 30, 99}, {21}}}},
    // A source or destination whose pixels are too small for the format is left alone.
    {"Rgb48To24 refuses an 8-bit source", imaging::Rgb48To24, 3, 1, {{{200}, {}}}},
    {"Rgb48To64Shift6 refuses a 48-bit destination",
     imaging::Rgb48To64Shift6,
     6,
     6,
     {{Words({1, 2, 3}), {}}}},
};

INSTANTIATE_TEST_SUITE_P(Kernels, FormatConversionPixels, testing::ValuesIn(kPixelCases),
                         [](const testing::TestParamInfo<PixelCase>& info) {
                           // GoogleTest accepts letters, digits and underscores in a parameter
                           // name and wants each name once per suite. "SwapRedBlue at 32 bits"
                           // becomes SwapRedBlueat32bits, which stays apart from SwapRedBlue.
                           std::string name;
                           for (const char ch : info.param.name) {
                             // The cast matters where char is signed, since isalnum is undefined
                             // for negative values other than EOF.
                             if (std::isalnum(static_cast<unsigned char>(ch))) name += ch;
                           }
                           return name;
                         });

// Row order: a kernel over a frame whose rows differ shows which source row fed each destination
// row. Every channel of a source pixel holds the same value, so any channel order gives it back.
struct RowOrderCase {
  // Used as the test name suffix without filtering, so it must hold nothing but letters, digits
  // and underscores.
  const char* name;
  imaging::RasterKernel kernel;
  uint16_t destBpp;
  uint16_t sourceBpp;
  bool sourceWords;  // 16, 48 or 64-bit source, turned into bytes by (word >> 2)
  // When set, destination row i is expected to come from source row 3 - i.
  bool turnedOver;
};

class FormatConversionRows : public testing::TestWithParam<RowOrderCase> {};

// Compares the first byte of each destination pixel, which is enough because the channels of a
// source pixel are equal. RgbToGray8 gives the value back exactly too, as its weights 30, 59 and
// 11 add up to 100.
TEST_P(FormatConversionRows, KeepsOrTurnsOverTheRows) {
  const RowOrderCase& c = GetParam();
  TestPlane source(3, 4, c.sourceBpp);
  TestPlane dest(3, 4, c.destBpp);
  // Row r, column x holds 4 (10 r + x) in every channel: the (word >> 2) conversions give
  // 10 r + x, the byte conversions 4 (10 r + x).
  for (int32_t r = 0; r < 4; ++r) {
    for (int32_t x = 0; x < 3; ++x) {
      // The largest value is 4 * 32 = 128, so it fits a byte and stays below the sentinel 0xA7
      // (167); a pixel the kernel skipped therefore cannot pass for a converted one.
      const uint16_t value = static_cast<uint16_t>(4 * (10 * r + x));
      if (c.sourceWords) {
        for (int32_t w = 0; w < c.sourceBpp / 2; ++w) source.SetWord(x, r, w, value);
      } else {
        std::fill_n(source.Pixel(x, r), c.sourceBpp, static_cast<uint8_t>(value));
      }
    }
  }
  ASSERT_EQ(RunWhole(c.kernel, dest, source), 1);
  for (int32_t i = 0; i < 4; ++i) {
    const int32_t r = c.turnedOver ? 3 - i : i;
    for (int32_t x = 0; x < 3; ++x) {
      // Row 2, column 1 holds 84: the word conversions turn it into 21, the byte conversions hand
      // on 84.
      const int32_t expected = c.sourceWords ? 10 * r + x : 4 * (10 * r + x);
      EXPECT_EQ(dest.Pixel(x, i)[0], expected) << "destination row " << i << ", column " << x;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Kernels, FormatConversionRows,
    testing::Values(RowOrderCase{"Gray16To8", imaging::Gray16To8, 1, 2, true, false},
                    RowOrderCase{"Rgb48To24", imaging::Rgb48To24, 3, 6, true, false},
                    RowOrderCase{"RgbCopy3", imaging::RgbCopy3, 3, 3, false, false},
                    RowOrderCase{"FlipRows", imaging::FlipRows, 1, 1, false, true},
                    RowOrderCase{"Gray16To8Flip", imaging::Gray16To8Flip, 1, 2, true, true},
                    RowOrderCase{"Rgb48To24Flip", imaging::Rgb48To24Flip, 3, 8, true, true},
                    RowOrderCase{"RgbCopy3Flip", imaging::RgbCopy3Flip, 3, 4, false, true},
                    RowOrderCase{"SwapRedBlue", imaging::SwapRedBlue, 4, 4, false, false},
                    RowOrderCase{"CopyInvertFourth32", imaging::CopyInvertFourth32, 4, 4, false,
                                 false},
                    RowOrderCase{"RgbToGray8", imaging::RgbToGray8, 1, 3, false, false}),
    [](const testing::TestParamInfo<RowOrderCase>& info) { return std::string(info.param.name); });

// The source rows are 0..3 and 4..7, where 3 and 7 are padding. Both turn up in the result, so the
// kernel copies by stride and not by the width of the rectangle.
TEST(FlipRows, CopiesWholeStridesIncludingPadding) {
  TestPlane source(3, 2, 1);  // stride 4: one padding byte per row
  TestPlane dest(3, 2, 1);
  for (size_t i = 0; i < source.bytes.size(); ++i) source.bytes[i] = static_cast<uint8_t>(i);
  ASSERT_EQ(RunWhole(imaging::FlipRows, dest, source), 1);
  EXPECT_EQ(dest.bytes, (std::vector<uint8_t>{4, 5, 6, 7, 0, 1, 2, 3}));
}

// The source rows start at bytes 0 and 8, and 4 bytes of each fit a destination row. Copying the
// source's 8 would overwrite the next row and, on the last one, run past the buffer.
TEST(FlipRows, CopiesNoMoreThanTheNarrowerRowHolds) {
  TestPlane source(5, 2, 1);  // stride 8
  TestPlane dest(3, 2, 1);    // stride 4
  for (size_t i = 0; i < source.bytes.size(); ++i) source.bytes[i] = static_cast<uint8_t>(i);
  // Three columns wide to suit the destination; RunWhole would pass the source's five.
  const RECT rect{0, 0, 3, 2};
  ASSERT_EQ(imaging::FlipRows(dest.bytes.data(), source.bytes.data(), &rect, 0, 0, 1, 1,
                              dest.stride, source.stride, nullptr, nullptr),
            1);
  EXPECT_EQ(dest.bytes, (std::vector<uint8_t>{8, 9, 10, 11, 0, 1, 2, 3}));
}

TEST(FlipRows, StopsAtTheRowEndWhenTheRectangleStartsInside) {
  // From column 2 of a 4-byte row only 2 bytes remain on the destination side.
  TestPlane source(4, 2, 1);
  TestPlane dest(4, 2, 1);
  for (size_t i = 0; i < source.bytes.size(); ++i) source.bytes[i] = static_cast<uint8_t>(i);
  // The rectangle starts at column 0 of the source; the 2 given in the call below is the
  // destination column.
  const RECT rect{0, 0, 2, 2};
  ASSERT_EQ(imaging::FlipRows(dest.bytes.data(), source.bytes.data(), &rect, 2, 0, 1, 1,
                              dest.stride, source.stride, nullptr, nullptr),
            1);
  constexpr uint8_t s = TestPlane::kSentinel;
  // Destination row 0 takes the first two bytes of source row 1 (4, 5), row 1 those of source row
  // 0 (0, 1), and columns 0 and 1 keep the sentinel.
  EXPECT_EQ(dest.bytes, (std::vector<uint8_t>{s, s, 4, 5, s, s, 0, 1}));
}

TEST(FormatConversion, SubRectangleGoesToTheDestinationPosition) {
  TestPlane source(4, 4, 3);
  TestPlane dest(4, 4, 3);
  for (int32_t y = 0; y < 4; ++y) {
    for (int32_t x = 0; x < 4; ++x) {
      uint8_t* p = source.Pixel(x, y);
      p[0] = static_cast<uint8_t>(10 * y + x);
      p[1] = 0;
      p[2] = 200;
    }
  }
  const RECT rect{1, 1, 3, 3};  // columns 1..2 of rows 1..2
  ASSERT_EQ(imaging::SwapRedBlue(dest.bytes.data(), source.bytes.data(), &rect, 2, 0, 3, 3,
                                 dest.stride, source.stride, nullptr, nullptr),
            1);
  for (int32_t y = 0; y < 4; ++y) {
    for (int32_t x = 0; x < 4; ++x) {
      // The 2 x 2 rectangle lands at column 2, row 0, so it fills the upper right quarter of the
      // buffer as stored.
      const bool written = x >= 2 && y < 2;
      const uint8_t* p = dest.Pixel(x, y);
      if (written) {
        EXPECT_EQ(p[0], 200) << x << "," << y;
        // Destination (x, y) comes from source (x - 1, y + 1), and the swap moves its first byte
        // to the third place. Destination (3, 1) reads source (2, 2), which holds 22.
        EXPECT_EQ(p[2], 10 * (y + 1) + (x - 1)) << x << "," << y;
      } else {
        EXPECT_EQ(p[0], TestPlane::kSentinel) << x << "," << y;
      }
    }
  }
}

// The turning happens within the rectangle: rows 1 and 2 come out as 2, 1. Turning over the whole
// five-row source first would give rows 3 and 2 instead.
TEST(FormatConversion, TurnedOverSubRectangleReadsItsOwnRowsBackwards) {
  TestPlane source(1, 5, 1);
  TestPlane dest(1, 2, 1);
  for (int32_t y = 0; y < 5; ++y) source.Pixel(0, y)[0] = static_cast<uint8_t>(y);
  const RECT rect{0, 1, 1, 3};  // rows 1 and 2
  ASSERT_EQ(imaging::FlipRows(dest.bytes.data(), source.bytes.data(), &rect, 0, 0, 1, 1,
                              dest.stride, source.stride, nullptr, nullptr),
            1);
  EXPECT_EQ(dest.Pixel(0, 0)[0], 2);
  EXPECT_EQ(dest.Pixel(0, 1)[0], 1);
}

// Source and destination are the same bytes, so a pixel's first and third byte must both be read
// before either is written; otherwise 1, 2, 3 would end as 3, 2, 3 or 1, 2, 1.
TEST(FormatConversion, SwapRedBlueWorksInPlace) {
  TestPlane image(2, 1, 3);
  const uint8_t pixels[] = {1, 2, 3, 4, 5, 6};
  std::copy(std::begin(pixels), std::end(pixels), image.bytes.begin());
  ASSERT_EQ(RunWhole(imaging::SwapRedBlue, image, image), 1);
  // The row is 8 bytes long and the last two are padding, which this comparison leaves out.
  EXPECT_EQ(Bytes(image.bytes.begin(), image.bytes.begin() + 6), (Bytes{3, 2, 1, 6, 5, 4}));
}

}  // namespace
