#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "filter_test_image.h"
#include "imaging/filters/filter_blocks.h"
#include "imaging/filters/hue_saturation.h"

namespace {

using filter_test::RunInPlace;
using filter_test::TestImage;

struct Rgb {
  int32_t red, green, blue;
  bool operator==(const Rgb&) const = default;
};

void PrintTo(const Rgb& c, std::ostream* out) {
  *out << "(" << c.red << ", " << c.green << ", " << c.blue << ")";
}

// One 24-bit pixel through HueSaturationRgb24 with tables made for the call.
Rgb Rotate24(Rgb in, int32_t hue, int32_t saturation) {
  TestImage image(1, 1, 3);
  image.Byte(0, 0, 0) = static_cast<uint8_t>(in.blue);
  image.Byte(0, 0, 1) = static_cast<uint8_t>(in.green);
  image.Byte(0, 0, 2) = static_cast<uint8_t>(in.red);
  imaging::HueSaturationBlock block{hue, 0, saturation, 10};
  EXPECT_EQ(RunInPlace(HueSaturationRgb24, image, block), 1);
  return {image.Byte(0, 0, 2), image.Byte(0, 0, 1), image.Byte(0, 0, 0)};
}

struct HueCase {
  int32_t hue;
  int32_t saturation;
  Rgb in;
  Rgb out;
};

class HueSaturationCases : public testing::TestWithParam<HueCase> {};

TEST_P(HueSaturationCases, MapsColour) {
  const HueCase c = GetParam();
  EXPECT_EQ(Rotate24(c.in, c.hue, c.saturation), c.out);
}

INSTANTIATE_TEST_SUITE_P(
    Values, HueSaturationCases,
    testing::Values(HueCase{120, 0, {200, 100, 100}, {101, 200, 100}},
                    HueCase{60, 0, {255, 0, 0}, {255, 255, 0}},
                    HueCase{360, 0, {200, 100, 100}, {200, 100, 100}},
                    HueCase{-360, 0, {200, 100, 100}, {200, 100, 100}},
                    HueCase{0, 0, {200, 100, 100}, {200, 100, 100}},
                    HueCase{0, 0, {12, 240, 77}, {12, 240, 77}},
                    // The hexcone's rounding: 5 of 105 steps into a sector comes back as 6.
                    HueCase{0, 0, {0, 5, 110}, {0, 6, 110}},
                    HueCase{0, -255, {255, 0, 0}, {128, 127, 127}},
                    HueCase{0, 255, {200, 100, 100}, {250, 50, 50}},
                    // Out-of-range saturation counts as the nearest end of the range.
                    HueCase{0, 1000, {200, 100, 100}, {250, 50, 50}}));

// At hue 0 and saturation 0 the maximum and minimum channels come back exactly and the middle one
// within the hexcone's rounding; the pipeline skips the filter at these settings.
TEST(HueSaturationRgb24, NeutralSettingsKeepEveryColourWithinRounding) {
  for (int32_t red = 0; red < 256; red += 3) {
    for (int32_t green = 0; green < 256; green += 3) {
      for (int32_t blue = 0; blue < 256; blue += 3) {
        const Rgb out = Rotate24({red, green, blue}, 0, 0);
        ASSERT_EQ(std::max({out.red, out.green, out.blue}), std::max({red, green, blue}));
        ASSERT_EQ(std::min({out.red, out.green, out.blue}), std::min({red, green, blue}));
        ASSERT_NEAR(out.red, red, 1) << red << " " << green << " " << blue;
        ASSERT_NEAR(out.green, green, 1) << red << " " << green << " " << blue;
        ASSERT_NEAR(out.blue, blue, 1) << red << " " << green << " " << blue;
      }
    }
  }
}

TEST(HueSaturationRgb24, GreysKeepTheirLevelAtAnySetting) {
  for (int32_t level : {0, 10, 128, 255}) {
    for (int32_t hue : {-300, -1, 45, 120, 359}) {
      for (int32_t saturation : {-255, -10, 0, 90, 255}) {
        EXPECT_EQ(Rotate24({level, level, level}, hue, saturation), (Rgb{level, level, level}))
            << hue << " " << saturation;
      }
    }
  }
}

TEST(HueSaturationRgb24, KeepsTheFourthByteOf32BitPixels) {
  TestImage image(6, 3, 4);
  image.FillRandom(21);
  TestImage before = image;
  imaging::HueSaturationBlock block{77, 0, 40, 10};
  RunInPlace(HueSaturationRgb24, image, block);
  bool anyChanged = false;
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 6; ++x) {
      EXPECT_EQ(image.Byte(x, y, 3), before.Byte(x, y, 3));
      for (int c = 0; c < 3; ++c) anyChanged |= image.Byte(x, y, c) != before.Byte(x, y, c);
    }
  }
  EXPECT_TRUE(anyChanged);
}

// The 48/64-bit kernel works on the top eight of ten bits and writes its result back there.
TEST(HueSaturationRgb48, WorksOnTheTopEightBits) {
  TestImage image(2, 1, 8);
  const uint16_t in[2][3] = {{401, 402, 803}, {65535, 0, 0}};  // blue, green, red
  for (int x = 0; x < 2; ++x) {
    for (int c = 0; c < 3; ++c) image.Word(x, 0, c) = in[x][c];
    image.Word(x, 0, 3) = 0x1234;
  }
  imaging::HueSaturationBlock block{120, 0, 0, 10};
  RunInPlace(HueSaturationRgb48, image, block);
  // (200, 100, 100) becomes (101, 200, 100).
  EXPECT_EQ(image.Word(0, 0, 2), 101 << 2);
  EXPECT_EQ(image.Word(0, 0, 1), 200 << 2);
  EXPECT_EQ(image.Word(0, 0, 0), 100 << 2);
  // A blue word beyond ten bits counts as 255: full blue turned by 120 degrees (509 of 1530
  // steps) is (255, 0, 2).
  EXPECT_EQ(image.Word(1, 0, 2), 255 << 2);
  EXPECT_EQ(image.Word(1, 0, 1), 0);
  EXPECT_EQ(image.Word(1, 0, 0), 2 << 2);
  for (int x = 0; x < 2; ++x) EXPECT_EQ(image.Word(x, 0, 3), 0x1234);
}

TEST(HueSaturationTables, RebuildsOnlyForANewSaturation) {
  imaging::HueSaturationTables tables;
  EXPECT_EQ(tables.Saturation(), 0);
  EXPECT_EQ(tables.SaturatedChroma()[100], 100);
  tables.Prepare(255);
  EXPECT_EQ(tables.Saturation(), 255);
  EXPECT_EQ(tables.SaturatedChroma()[100], 200);
  tables.Prepare(-255);
  EXPECT_EQ(tables.SaturatedChroma()[255], 1);
  EXPECT_EQ(tables.SaturatedChroma()[127], 0);
}

// A camera's kept tables give the same pictures as tables made per call, across changes.
TEST(HueSaturationTables, KeptTablesEqualPerCallTables) {
  imaging::HueSaturationTables cameraTables;
  for (int32_t saturation : {0, 100, 100, -200, 255, 0}) {
    TestImage kept(16, 4, 3);
    kept.FillRandom(static_cast<uint32_t>(saturation + 1000));
    TestImage perCall = kept;
    imaging::HueSaturationBlock block{33, 0, saturation, 10};
    RunInPlace(HueSaturationRgb24, kept, block, &cameraTables);
    RunInPlace(HueSaturationRgb24, perCall, block);
    EXPECT_TRUE(kept.SameBytes(perCall)) << saturation;
    EXPECT_EQ(cameraTables.Saturation(), saturation);
  }
}

}  // namespace
