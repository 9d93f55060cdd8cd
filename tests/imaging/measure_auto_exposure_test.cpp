/*
 * Tests automatic exposure from the region rectangles up to the new camera value. Five regions of
 * a raw frame are reduced to mean levels, the means are summed into one factor, and the factor
 * turns the current gain or exposure time into the next one, or into nullopt when no change is
 * due. The stages are tested one by one with hand-computed numbers, and AutoExposureStep then runs
 * the whole chain on small frames. Region rectangles are given in stored rows, where row 0 is the
 * top of the picture.
 */
#include <gtest/gtest.h>

#include <optional>

#include "filter_test_image.h"
#include "imaging/dib_image.h"
#include "imaging/measure/auto_exposure.h"
#include "imaging/measure/mean_level.h"

namespace {

using filter_test::TestImage;

// The view points into the image's pixels and does not keep them alive, so the image has to
// outlive every use of the view.
imaging::RawFrameView ViewOf(const TestImage& image) {
  return {image.Bits(), image.Width(), image.Height(), image.Stride(), image.BytesPerPixel()};
}

// Right and bottom are exclusive, as in the region rectangles, so neighbouring rectangles do not
// overlap.
void Fill8(TestImage& image, RECT rect, uint8_t value) {
  for (int32_t y = rect.top; y < rect.bottom; ++y)
    for (int32_t x = rect.left; x < rect.right; ++x) image.Byte(x, y) = value;
}

TEST(ExposureRegions, FullFrameRectanglesInStoredRows) {
  const std::array<RECT, 5> regions = imaging::ExposureRegions(1600, 1200);
  // The order is part of the contract, since the means come back under the same indices. The outer
  // regions start at 0.1 or 0.8 of the width and height and the centre at 0.45, and all are a
  // tenth of the frame wide and high: 0.8 * 1200 = 960 to 0.9 * 1200 = 1080.
  const RECT expected[5] = {
      {160, 960, 320, 1080},    // lower left
      {160, 120, 320, 240},     // upper left
      {720, 540, 880, 660},     // centre
      {1280, 960, 1440, 1080},  // lower right
      {1280, 120, 1440, 240},   // upper right
  };
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(regions[i].left, expected[i].left) << i;
    EXPECT_EQ(regions[i].top, expected[i].top) << i;
    EXPECT_EQ(regions[i].right, expected[i].right) << i;
    EXPECT_EQ(regions[i].bottom, expected[i].bottom) << i;
  }
}

// Each region of a 100 x 60 frame filled with its own level reads back that level.
TEST(MeasureExposureRegions, ReadsEachRegion8And16Bit) {
  TestImage frame8(100, 60, 1);
  TestImage frame16(100, 60, 2);
  const std::array<RECT, 5> regions = imaging::ExposureRegions(100, 60);
  const uint8_t levels[5] = {10, 60, 120, 170, 230};
  for (int i = 0; i < 5; ++i) {
    Fill8(frame8, regions[i], levels[i]);
    // The words carry the level in the upper eight of ten bits with the two low bits set: level 10
    // becomes 43. The mean must still be 10, so the low bits may not round it up.
    for (int32_t y = regions[i].top; y < regions[i].bottom; ++y)
      for (int32_t x = regions[i].left; x < regions[i].right; ++x)
        frame16.Word(x, y) = static_cast<uint16_t>(levels[i] << 2 | 3);
  }
  const std::array<int32_t, 5> means8 = imaging::MeasureExposureRegions(ViewOf(frame8));
  const std::array<int32_t, 5> means16 = imaging::MeasureExposureRegions(ViewOf(frame16));
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(means8[i], levels[i]) << i;
    EXPECT_EQ(means16[i], levels[i]) << i;
  }
}

// Stored row 0 is the top of the picture: a bright lower half lights regions 0 and 3 only.
TEST(MeasureExposureRegions, LowerRegionsLieInTheLastStoredRows) {
  // With 100 rows the lower regions cover rows 80 to 89, the centre 45 to 54 and the upper ones 10
  // to 19, so only the lower pair meets the fill from row 70. The zeros expected elsewhere rely on
  // a new TestImage starting out black.
  TestImage frame(200, 100, 1);
  Fill8(frame, {0, 70, 200, 100}, 250);
  const std::array<int32_t, 5> means = imaging::MeasureExposureRegions(ViewOf(frame));
  EXPECT_EQ(means[0], 250);
  EXPECT_EQ(means[3], 250);
  EXPECT_EQ(means[1], 0);
  EXPECT_EQ(means[2], 0);
  EXPECT_EQ(means[4], 0);
}

// The regions as the image buffer's apply operation selects them from rectangles in its caller
// coordinates (row 0 the last stored row): left = 0.1 W, top = 0.1 H, right = 0.2 W and so on.
TEST(MeasureExposureRegions, MatchesTheApplyOperationOnCallerRectangles) {
  for (uint16_t bitCount : {8, 16}) {
    CDibImage raw;
    ASSERT_EQ(raw.Create(203, 117, bitCount), 1);
    // A ramp down the rows and across the columns, so that every region has its own mean.
    for (int32_t y = 0; y < raw.Height(); ++y)
      for (int32_t b = 0; b < raw.Stride(); ++b)
        raw.Bits()[y * raw.Stride() + b] = static_cast<uint8_t>(y * 2 + b / 5);
    // The ramp is written byte by byte, so 16-bit samples also have bits above the tenth set. Both
    // ways of measuring must treat those bits alike for the means to agree.
    const imaging::RawFrameView view{raw.Bits(), raw.Width(), raw.Height(), raw.Stride(),
                                     raw.BytesPerPixel()};
    const std::array<int32_t, 5> means = imaging::MeasureExposureRegions(view);
    // Each row is left, top, right, bottom. Region 0 has its top at 0.1 here although it is the
    // lower left one, because these rows count up from the last stored row.
    const double fractions[5][4] = {{0.1, 0.1, 0.2, 0.2},
                                    {0.1, 0.8, 0.2, 0.9},
                                    {0.45, 0.45, 0.55, 0.55},
                                    {0.8, 0.1, 0.9, 0.2},
                                    {0.8, 0.8, 0.9, 0.9}};
    for (int i = 0; i < 5; ++i) {
      // The size 203 x 117 makes truncation visible. The caller rows 11 to 23 of region 0 are
      // stored rows 94 to 106, whereas scaling 0.8 and 0.9 directly in stored rows would give 93
      // to 105.
      const RECT caller{static_cast<int32_t>(fractions[i][0] * raw.Width()),
                        static_cast<int32_t>(fractions[i][1] * raw.Height()),
                        static_cast<int32_t>(fractions[i][2] * raw.Width()),
                        static_cast<int32_t>(fractions[i][3] * raw.Height())};
      // The mean comes back as the kernel's return value, which Apply hands on.
      const int expected = raw.Apply(bitCount == 8 ? MeanLevel8 : MeanLevel16, &raw, &caller,
                                     caller.left, caller.top, nullptr, nullptr);
      EXPECT_EQ(means[i], expected) << "region " << i << " at " << bitCount << " bits";
    }
  }
}

struct LadderCase {
  std::array<int32_t, 5> means;
  double factor;
};

class ExposureLadder : public testing::TestWithParam<LadderCase> {};

// A mean above 200 takes 0.15 off the factor, 161 to 200 takes 0.1, 100 to 160 leaves it, 50 to 99
// adds 0.05 and anything lower adds 0.1. The cases sit on both sides of each limit. The tolerance
// is there because these steps have no exact binary form.
TEST_P(ExposureLadder, AccumulatesOneStepPerRegion) {
  EXPECT_NEAR(imaging::ExposureFactor(GetParam().means), GetParam().factor, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(
    Bands, ExposureLadder,
    testing::Values(
        LadderCase{{201, 128, 128, 128, 128}, 0.85}, LadderCase{{200, 128, 128, 128, 128}, 0.9},
        LadderCase{{161, 128, 128, 128, 128}, 0.9}, LadderCase{{160, 128, 128, 128, 128}, 1.0},
        LadderCase{{100, 128, 128, 128, 128}, 1.0}, LadderCase{{99, 128, 128, 128, 128}, 1.05},
        LadderCase{{50, 128, 128, 128, 128}, 1.05}, LadderCase{{49, 128, 128, 128, 128}, 1.1},
        LadderCase{{128, 255, 200, 99, 0}, 1.0 - 0.15 - 0.1 + 0.05 + 0.1},
        LadderCase{{210, 210, 210, 210, 210}, 0.25}, LadderCase{{20, 20, 20, 20, 20}, 1.5}));

TEST(ExposureFactor, AllBrightComesOutJustBelowAQuarter) {
  // Taking 0.15 off five times ends slightly under 0.25, and the later truncation makes that
  // visible: a gain of 400 becomes 99, not 100. Computing the factor in one multiplication could
  // change the results below.
  const double factor = imaging::ExposureFactor({210, 210, 210, 210, 210});
  EXPECT_LT(factor, 0.25);
  EXPECT_GT(factor, 0.2499);
}

struct StepCase {
  double factor;
  int32_t current;
  std::optional<int32_t> gain;      // NextGlobalGain
  std::optional<int32_t> exposure;  // NextExposureTime
};

class ExposureSteps : public testing::TestWithParam<StepCase> {};

// A falling factor lowers the gain but raises the exposure value, so the two columns move in
// opposite directions for the same frame.
TEST_P(ExposureSteps, GainAndExposure) {
  const StepCase c = GetParam();
  EXPECT_EQ(imaging::NextGlobalGain(c.current, c.factor), c.gain);
  EXPECT_EQ(imaging::NextExposureTime(c.current, c.factor), c.exposure);
}

// Taken from ExposureFactor and not written as literals, so that the cases carry its rounding.
// With an exact 0.25 the first case would give 100 and 1039 in place of 99 and 1040.
const double kAllBright = imaging::ExposureFactor({210, 210, 210, 210, 210});
const double kAllDark = imaging::ExposureFactor({20, 20, 20, 20, 20});
const double kNearlyDark = imaging::ExposureFactor({20, 60, 128, 128, 128});  // 1.15

// In the exposure notes x is 1252 - current, at least 1, and y is x times the factor, truncated.
// The result is 1252 - y, as in 1252 - 212 = 1040, kept between 2 and 1251. A factor of 1.15 still
// counts as close enough to 1 to change nothing.
INSTANTIATE_TEST_SUITE_P(
    Values, ExposureSteps,
    testing::Values(StepCase{kAllBright, 400, 99, 1040},    // exposure: x = 852, y = 212
                    StepCase{kAllBright, 1000, 249, 1190},  // x = 252, y = 62
                    StepCase{kAllDark, 2, 6, 2},            // gain raised to 4; y = 1875 > 1251
                    StepCase{kAllDark, 1000, 1023, 874},    // gain clamped; y = 378
                    StepCase{kAllDark, 1252, 1023, 1251},   // x = 1, y = 1
                    StepCase{kAllBright, 1252, 312, 1251},  // x = 1, y = 0
                    StepCase{kNearlyDark, 500, std::nullopt, std::nullopt},
                    StepCase{1.0, 500, std::nullopt, std::nullopt},
                    StepCase{0.6, 100, 60, 561},  // 0.6 is not close enough; y = 691
                    StepCase{1.2, 3, 4, 2}));     // gain held at 4; y = 1498

TEST(NextGlobalGain, SmallGainsRiseToAtLeastFour) {
  EXPECT_EQ(imaging::NextGlobalGain(0, 1.2), 4);  // 4 * 1.2 = 4.8, truncated to 4
  EXPECT_EQ(imaging::NextGlobalGain(4, 1.25), 5);
  EXPECT_EQ(imaging::NextGlobalGain(0, 0.25), 1);  // only a rising factor is held at 4
}

TEST(AutoExposureStep, BrightAndDarkFrames) {
  TestImage bright8(40, 30, 1);
  Fill8(bright8, bright8.Whole(), 250);
  EXPECT_EQ(imaging::AutoExposureStep(ViewOf(bright8), imaging::kAutoExposureGain, 400), 99);
  EXPECT_EQ(imaging::AutoExposureStep(ViewOf(bright8), imaging::kAutoExposureTime, 1000), 1190);

  TestImage dark16(40, 30, 2);
  dark16.FillRandomWords(4, 100);  // levels 0 .. 24
  EXPECT_EQ(imaging::AutoExposureStep(ViewOf(dark16), imaging::kAutoExposureGain, 2), 6);
  EXPECT_EQ(imaging::AutoExposureStep(ViewOf(dark16), imaging::kAutoExposureTime, 2), 2);

  TestImage midGrey(40, 30, 1);
  Fill8(midGrey, midGrey.Whole(), 128);
  // Level 128 leaves the factor at 1.0, and the answer is then nullopt and not the current 400.
  EXPECT_EQ(imaging::AutoExposureStep(ViewOf(midGrey), imaging::kAutoExposureGain, 400),
            std::nullopt);
  EXPECT_EQ(imaging::AutoExposureStep(ViewOf(midGrey), imaging::kAutoExposureTime, 400),
            std::nullopt);
}

TEST(AutoExposureStep, OffUnknownModeOrNoPixelsChangeNothing) {
  TestImage bright(40, 30, 1);
  // This is the frame that gives 99 in the gain mode above, so a nullopt here can only come from
  // the mode or from the null pointer.
  Fill8(bright, bright.Whole(), 250);
  EXPECT_EQ(imaging::AutoExposureStep(ViewOf(bright), imaging::kAutoExposureOff, 400),
            std::nullopt);
  EXPECT_EQ(imaging::AutoExposureStep(ViewOf(bright), 3, 400), std::nullopt);
  imaging::RawFrameView none = ViewOf(bright);
  none.bits = nullptr;
  EXPECT_EQ(imaging::AutoExposureStep(none, imaging::kAutoExposureGain, 400), std::nullopt);
}

}  // namespace
