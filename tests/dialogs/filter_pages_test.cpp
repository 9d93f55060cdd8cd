// The image filter dialog's two pages on a fake filter block, driven through the automation
// interface: what they show, what each control writes into the block, and their enable flags.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "dialogs/filter_dialog_templates.h"
#include "running_filter_dialog.h"

namespace {

using dialogs::FilterEnableFlags;
using dialogs::FilterRow;
using dialogs::kAllFramesBox;
using dialogs::kBayerModeButtons;
using dialogs::kGrayModeButtons;
using dialogs::kOnceButton;
using tavro::test::FakeFilterBlock;
using tavro::test::RunningFilterDialog;
using tavro::test::SystemLanguage;

constexpr int32_t kMonochrome = 0;
constexpr int32_t kColour = 2;

// Every value of the rows its own, some outside their rows' ranges.
FILTERBLOCK SetBlock() {
  FILTERBLOCK block{};
  int32_t value = 3;
  for (const FilterRow& row : dialogs::kImageFilterRows) block.*row.value = value++;
  for (const FilterRow& row : dialogs::kGrayFilterRows) block.*row.value = 100 + value++;
  block.nBrightness = -40;
  block.nGrayOffsetR = -10;
  block.nGrayGainB = 450;
  block.nBayerMode = 2;
  block.nGrayMode = 2;
  return block;
}

class FilterPages : public testing::Test {
 protected:
  FilterPages() { block.Set(SetBlock()); }

  FILTERBLOCK Block() { return block.Read(); }

  SystemLanguage english{false};
  FakeFilterBlock block;
};

// Each row shows its value: the trackbar clamped to its range, the edit as a signed number, the
// up-down bound to the edit.
TEST_F(FilterPages, RowsShowTheirValues) {
  RunningFilterDialog open(block, kMonochrome);
  const FILTERBLOCK b = SetBlock();
  auto expectRow = [&](HWND page, const FilterRow& row) {
    SCOPED_TRACE(std::string(row.label) + " " + std::to_string(row.controls.trackbar));
    const int32_t value = b.*row.value;
    const tv::ControlState trackbar = open.Control(page, row.controls.trackbar);
    EXPECT_EQ(trackbar.minimum, row.controls.minimum);
    EXPECT_EQ(trackbar.maximum, row.controls.maximum);
    EXPECT_EQ(trackbar.tickFrequency, row.controls.tickFrequency);
    EXPECT_EQ(trackbar.position, std::clamp(value, row.controls.minimum, row.controls.maximum));
    const tv::ControlState edit = open.Control(page, row.controls.edit);
    EXPECT_EQ(edit.text, std::to_string(value));
    const tv::ControlState upDown = open.Control(page, row.controls.upDown);
    EXPECT_EQ(upDown.minimum, row.controls.minimum);
    EXPECT_EQ(upDown.maximum, row.controls.maximum);
    EXPECT_EQ(upDown.buddy, edit.window);
  };
  for (const FilterRow& row : dialogs::kImageFilterRows) expectRow(open.imagePage, row);
  for (const FilterRow& row : dialogs::kGrayFilterRows) expectRow(open.grayPage, row);
  // A grey offset of -10 is shown as it is, with the trackbar at the bottom of its range.
  EXPECT_EQ(open.Text(open.grayPage, 2113), "-10");
  EXPECT_EQ(open.Control(open.grayPage, 2112).position, 0);
}

TEST_F(FilterPages, ModeButtonsShowTheModesAndAllFramesStartsUnchecked) {
  FILTERBLOCK start = SetBlock();
  start.nBayerGainAuto = 1;
  start.nGrayGainAuto = -1;
  block.Set(start);
  RunningFilterDialog open(block, kMonochrome);
  for (const HWND page : {open.imagePage, open.grayPage}) {
    for (int mode = 0; mode < 4; ++mode) {
      EXPECT_EQ(open.Checked(page, kBayerModeButtons[mode]), mode == 2);
    }
    EXPECT_FALSE(open.Checked(page, kAllFramesBox));
  }
  for (int mode = 0; mode < 3; ++mode) {
    EXPECT_EQ(open.Checked(open.grayPage, kGrayModeButtons[mode]), mode == 2);
  }
}

// Each image row is enabled by its own flag; white balance and the Bayer Mode buttons by flag 15.
TEST_F(FilterPages, ImageRowsFollowTheirOwnFlags) {
  struct Case {
    const char* name;
    std::vector<int> flags;
  };
  const Case cases[] = {{"hue and white balance", {2, FilterEnableFlags::kWhiteBalance}},
                        {"gamma and sharpness", {4, 8}},
                        {"none", {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FilterEnableFlags flags;
    for (const int flag : c.flags) flags.enabled[flag] = true;
    RunningFilterDialog open(block, flags);
    for (int i = 0; i < dialogs::kImageFilterRowCount; ++i) {
      const dialogs::SliderRow& row = dialogs::kImageFilterRows[i].controls;
      for (const int id : {row.trackbar, row.edit, row.upDown}) {
        EXPECT_EQ(open.Control(open.imagePage, id).enabled, flags.enabled[i]) << id;
      }
    }
    const bool whiteBalance = flags.enabled[FilterEnableFlags::kWhiteBalance];
    EXPECT_EQ(open.Control(open.imagePage, kOnceButton).enabled, whiteBalance);
    EXPECT_EQ(open.Control(open.imagePage, kAllFramesBox).enabled, whiteBalance);
    for (const int button : kBayerModeButtons) {
      EXPECT_EQ(open.Control(open.imagePage, button).enabled, whiteBalance) << button;
    }
    EXPECT_EQ(open.grayPage, nullptr) << "no grey tab without its flag";
  }
}

TEST_F(FilterPages, GreyControlsAreAllEnabled) {
  RunningFilterDialog open(block, kMonochrome);
  for (const tv::ControlState& control : open.automation.ReadControls(open.grayPage)) {
    EXPECT_TRUE(control.enabled) << control.id << " " << control.text;
  }
}

// A moved trackbar writes its position into its edit and its value; a typed number goes into the
// value unchecked and the trackbar follows as far as its range goes; an up-down steps the edit.
TEST_F(FilterPages, RowsWriteTheirValues) {
  RunningFilterDialog open(block, kMonochrome);
  struct Act {
    const char* name;
    HWND page;
    std::function<bool()> act;
    int32_t FILTERBLOCK::*value;
    int32_t expected;
    int trackbar;
    int32_t position;
    int edit;
  };
  const std::vector<Act> acts = {
      {"brightness trackbar", open.imagePage,
       [&] { return open.automation.MoveTrackbar(open.imagePage, 2001, -100); },
       &FILTERBLOCK::nBrightness, -100, 2001, -100, 2002},
      {"gamma typed", open.imagePage,
       [&] { return open.automation.Type(open.imagePage, 2082, "77"); }, &FILTERBLOCK::nGamma, 77,
       2081, 77, 2082},
      {"gamma typed over its range", open.imagePage,
       [&] { return open.automation.Type(open.imagePage, 2082, "450"); }, &FILTERBLOCK::nGamma, 450,
       2081, 200, 2082},
      {"sharpness stepped", open.imagePage,
       [&] { return open.automation.StepUpDown(open.imagePage, 2044, 2); },
       &FILTERBLOCK::nSharpness, 9, 2041, 9, 2042},
      {"grey gain G1 trackbar", open.grayPage,
       [&] { return open.ShowTab(1) && open.automation.MoveTrackbar(open.grayPage, 2103, 300); },
       &FILTERBLOCK::nGrayGainG1, 300, 2103, 300, 2104},
      {"grey offset B typed", open.grayPage,
       [&] { return open.ShowTab(1) && open.automation.Type(open.grayPage, 2122, "17"); },
       &FILTERBLOCK::nGrayOffsetB, 17, 2121, 17, 2122},
  };
  for (const Act& a : acts) {
    SCOPED_TRACE(a.name);
    ASSERT_TRUE(a.act());
    EXPECT_EQ(Block().*a.value, a.expected);
    EXPECT_EQ(open.Control(a.page, a.trackbar).position, a.position);
    EXPECT_EQ(open.Text(a.page, a.edit), std::to_string(a.expected));
  }
}

TEST_F(FilterPages, BayerModeButtonsSetTheBayerMode) {
  RunningFilterDialog open(block, kColour);
  for (const int32_t mode : {0, 3, 1}) {
    ASSERT_TRUE(open.automation.Click(open.imagePage, kBayerModeButtons[mode]));
    EXPECT_EQ(Block().nBayerMode, mode);
  }
}

// "All frames" balances every frame while checked; "Once" asks for one balance and unchecks it.
TEST_F(FilterPages, WhiteBalanceOnceAndAllFrames) {
  RunningFilterDialog open(block, kColour);
  auto flags = [&] {
    const FILTERBLOCK b = Block();
    return std::vector<int32_t>{b.nBayerGainAuto, b.nBalanceOnce1, b.nBalanceOnce2};
  };
  ASSERT_TRUE(open.automation.Click(open.imagePage, kAllFramesBox));
  EXPECT_EQ(flags(), (std::vector<int32_t>{1, 0, 0}));
  ASSERT_TRUE(open.automation.Click(open.imagePage, kOnceButton));
  EXPECT_EQ(flags(), (std::vector<int32_t>{1, 1, 1}));
  EXPECT_FALSE(open.Checked(open.imagePage, kAllFramesBox));
  ASSERT_TRUE(open.automation.Click(open.imagePage, kAllFramesBox));
  EXPECT_EQ(flags(), (std::vector<int32_t>{1, 0, 0}));
  ASSERT_TRUE(open.automation.Click(open.imagePage, kAllFramesBox));
  EXPECT_EQ(flags(), (std::vector<int32_t>{0, 0, 0}));
}

// GrayGainAuto counts the frames to measure: "Once" one; "All frames" -1 from 0, else 0, whatever
// the box shows.
TEST_F(FilterPages, GreyAutoGainOnceAndAllFrames) {
  RunningFilterDialog open(block, kMonochrome);
  ASSERT_TRUE(open.ShowTab(1));
  ASSERT_TRUE(open.automation.Click(open.grayPage, kAllFramesBox));
  EXPECT_EQ(Block().nGrayGainAuto, -1);
  ASSERT_TRUE(open.automation.Click(open.grayPage, kAllFramesBox));
  EXPECT_EQ(Block().nGrayGainAuto, 0);
  ASSERT_TRUE(open.automation.Click(open.grayPage, kOnceButton));
  EXPECT_EQ(Block().nGrayGainAuto, 1);
  ASSERT_TRUE(open.automation.Click(open.grayPage, kAllFramesBox));
  EXPECT_EQ(Block().nGrayGainAuto, 0) << "from 1 the box turns it off";
  EXPECT_TRUE(open.Checked(open.grayPage, kAllFramesBox));
}

// The grey page's two groups of buttons choose independently of each other.
TEST_F(FilterPages, GreyModeAndBayerModeButtons) {
  RunningFilterDialog open(block, kMonochrome);
  ASSERT_TRUE(open.ShowTab(1));
  ASSERT_TRUE(open.automation.Click(open.grayPage, kGrayModeButtons[0]));
  EXPECT_EQ(Block().nGrayMode, 0);
  ASSERT_TRUE(open.automation.Click(open.grayPage, kBayerModeButtons[1]));
  EXPECT_EQ(Block().nBayerMode, 1);
  ASSERT_TRUE(open.automation.Click(open.grayPage, kGrayModeButtons[1]));
  EXPECT_EQ(Block().nGrayMode, 1);
  EXPECT_EQ(Block().nBayerMode, 1);
  for (int mode = 0; mode < 3; ++mode) {
    EXPECT_EQ(open.Checked(open.grayPage, kGrayModeButtons[mode]), mode == 1);
  }
  for (int mode = 0; mode < 4; ++mode) {
    EXPECT_EQ(open.Checked(open.grayPage, kBayerModeButtons[mode]), mode == 1);
  }
}

// A Bayer mode chosen on the grey page shows on the image page too, whose read-back at OK then
// keeps it.
TEST_F(FilterPages, ABayerModeChosenOnTheGreyPageSurvivesOk) {
  RunningFilterDialog open(block, kMonochrome);
  ASSERT_TRUE(open.ShowTab(1));
  ASSERT_TRUE(open.automation.Click(open.grayPage, kBayerModeButtons[0]));
  for (int mode = 0; mode < 4; ++mode) {
    EXPECT_EQ(open.Checked(open.imagePage, kBayerModeButtons[mode]), mode == 0);
  }
  ASSERT_TRUE(open.automation.Click(open.host, tv::kIdOk));
  EXPECT_EQ(open.Ended(), 1);
  EXPECT_EQ(Block().nBayerMode, 0);
}

}  // namespace
