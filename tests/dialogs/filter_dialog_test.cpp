// The image filter dialog's host on a fake filter block, driven through the automation interface:
// its tabs and pages, Default, OK, Cancel, the refresh from another thread and the language.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "dialogs/filter_dialog_templates.h"
#include "dialogs/filter_dialog_test_peer.h"
#include "dialogs/property_tab.h"
#include "running_filter_dialog.h"
#include "support/wait_until.h"

namespace {

using dialogs::kBayerModeButtons;
using tavro::test::FakeFilterBlock;
using tavro::test::RunningFilterDialog;
using tavro::test::SystemLanguage;
using tavro::test::WaitUntil;

// Colour modes handed to `FilterEnableFlags::ForColorMode`. In these tests mode 0 brings the grey
// tab and mode 2 leaves it out, so `grayPage` is null under `kColour`.
constexpr int32_t kMonochrome = 0;
constexpr int32_t kColour = 2;

// A block with no value at its default, every grey gain and offset its own.
FILTERBLOCK SetBlock() {
  FILTERBLOCK block{};
  block.nBrightness = 12;
  block.nContrast = -7;
  block.nHue = 45;
  block.nSaturation = -30;
  block.nSharpness = 5;
  block.nBayerGainRed = 150;
  block.nBayerGainGreen = 90;
  block.nBayerGainBlue = 210;
  block.nGamma = 160;
  block.nBayerMode = 1;
  block.nGrayMode = 1;
  // Gains run 140 to 143 and offsets 10 to 13 in the order R, G1, G2, B. The Default test computes
  // its expectations as 140 + i and 10 + i, so keep both the steps and the order.
  block.nGrayGainR = 140;
  block.nGrayGainG1 = 141;
  block.nGrayGainG2 = 142;
  block.nGrayGainB = 143;
  block.nGrayOffsetR = 10;
  block.nGrayOffsetG1 = 11;
  block.nGrayOffsetG2 = 12;
  block.nGrayOffsetB = 13;
  block.nGrayGainAuto = 0;
  return block;
}

// Holds the language and the block that a test's dialog works on. Both are fixture members while
// the dialog is a local of the test body, so the dialog is destroyed first and its reference to
// the block stays valid. Each test gets a new fixture, so nothing written to one block reaches the
// next test.
class FilterDialogHost : public testing::Test {
 protected:
  FilterDialogHost() { block.Set(SetBlock()); }

  // Sets LANG to "C" and unsets LC_ALL and LC_MESSAGES, which would otherwise take precedence over
  // it. Without this the English captions expected below would depend on the machine's locale.
  SystemLanguage english{false};
  FakeFilterBlock block;
};

TEST_F(FilterDialogHost, MonochromeHasBothTabsWithTheImagePageShown) {
  RunningFilterDialog open(block, kMonochrome);
  // Fatal, because the checks below use the grey page's window.
  ASSERT_NE(open.grayPage, nullptr);
  const tv::ControlState tab = open.Control(open.host, dialogs::kTabControl);
  EXPECT_EQ(tab.items, (std::vector<std::string>{"Image Filter", "Gray Filter"}));
  EXPECT_EQ(tab.selection, 0);
  EXPECT_TRUE(open.Visible(open.imagePage));
  EXPECT_FALSE(open.Visible(open.grayPage));
  // Both pages sit at (30, 25) in the tab control.
  for (const HWND page : {open.imagePage, open.grayPage}) {
    tv::DialogState state{};
    ASSERT_TRUE(open.automation.ReadDialog(page, &state));
    EXPECT_EQ(state.client.left, 30);
    EXPECT_EQ(state.client.top, 25);
  }
  // The page windows were taken by tab index; looking them up by template id must give the same
  // windows, which shows that each tab holds the right template.
  EXPECT_EQ(open.automation.FindPage(open.host, dialogs::kImageFilterPageEnglish), open.imagePage);
  EXPECT_EQ(open.automation.FindPage(open.host, dialogs::kGrayFilterPageEnglish), open.grayPage);
}

TEST_F(FilterDialogHost, ColourHasTheImageTabOnly) {
  RunningFilterDialog open(block, kColour);
  EXPECT_EQ(open.Control(open.host, dialogs::kTabControl).items,
            std::vector<std::string>{"Image Filter"});
  EXPECT_NE(open.imagePage, nullptr);
  EXPECT_EQ(open.grayPage, nullptr);
  EXPECT_TRUE(open.Visible(open.imagePage));
}

TEST_F(FilterDialogHost, TabsShowOnePageAtATime) {
  RunningFilterDialog open(block, kMonochrome);
  // Index 0 is already shown on opening, so the grey tab is picked first; going back then shows
  // that a hidden page returns.
  ASSERT_TRUE(open.automation.PickTab(open.host, dialogs::kTabControl, 1));
  EXPECT_FALSE(open.Visible(open.imagePage));
  EXPECT_TRUE(open.Visible(open.grayPage));
  ASSERT_TRUE(open.automation.PickTab(open.host, dialogs::kTabControl, 0));
  EXPECT_TRUE(open.Visible(open.imagePage));
  EXPECT_FALSE(open.Visible(open.grayPage));
}

TEST_F(FilterDialogHost, TabsAreDrawnOnTheButtonFace) {
  RunningFilterDialog open(block, kMonochrome);
  const HWND tab = open.Control(open.host, dialogs::kTabControl).window;
  std::vector<std::string> labels;
  for (const auto& drawn : open.automation.DrawnTexts(tab)) {
    labels.push_back(drawn.text);
    EXPECT_EQ(drawn.background, tv::GetSysColor(tv::kColorBtnFace)) << drawn.text;
  }
  // The loop above would pass without checking anything if no text had been drawn; finding both
  // labels rules that out.
  EXPECT_NE(std::find(labels.begin(), labels.end(), "Image Filter"), labels.end());
  EXPECT_NE(std::find(labels.begin(), labels.end(), "Gray Filter"), labels.end());
}

TEST_F(FilterDialogHost, OpeningChangesNothing) {
  {
    // The inner scope destroys the dialog before the block is examined, so a write made on the way
    // out would be noticed as well.
    RunningFilterDialog open(block, kMonochrome);
    EXPECT_EQ(open.Text(open.imagePage, 2002), "12");
  }
  // The count leaves out the test's own writes: 0 is expected although the fixture's constructor
  // has already called `Set`.
  EXPECT_EQ(block.Changes(), 0);
  const FILTERBLOCK after = block.Read();
  const FILTERBLOCK before = SetBlock();
  // Compares the whole struct, so fields that `SetBlock` leaves at zero, such as `nBayerGainAuto`,
  // are covered too.
  EXPECT_EQ(std::memcmp(&after, &before, sizeof before), 0);
}

// A colour mode and whether Default is expected to reset the grey gains and offsets under it.
struct DefaultCase {
  int32_t mode;
  bool grayReset;
};

class FilterDialogDefault : public FilterDialogHost,
                            public testing::WithParamInterface<DefaultCase> {};

// The picture values go to their neutral values and Bayer mode 3; the grey gains and offsets only
// when the grey page is there; the grey mode and the auto-gain stay.
TEST_P(FilterDialogDefault, SetsTheNeutralValuesAndShowsThem) {
  FILTERBLOCK start = SetBlock();
  // `SetBlock` leaves both auto-gain fields at 0, where a Default that cleared them would go
  // unnoticed. Nonzero values make "unchanged" tell apart from "reset".
  start.nGrayGainAuto = -1;
  start.nBayerGainAuto = 1;
  block.Set(start);
  RunningFilterDialog open(block, GetParam().mode);
  ASSERT_TRUE(open.automation.Click(open.host, dialogs::kFilterDefaultButton));

  const FILTERBLOCK b = block.Read();
  EXPECT_EQ(b.nBrightness, 0);
  EXPECT_EQ(b.nContrast, 0);
  EXPECT_EQ(b.nHue, 0);
  EXPECT_EQ(b.nSaturation, 0);
  EXPECT_EQ(b.nSharpness, 0);
  EXPECT_EQ(b.nBayerGainRed, 100);
  EXPECT_EQ(b.nBayerGainGreen, 100);
  EXPECT_EQ(b.nBayerGainBlue, 100);
  EXPECT_EQ(b.nGamma, 100);
  EXPECT_EQ(b.nBayerMode, 3);
  EXPECT_EQ(b.nGrayMode, 1);
  EXPECT_EQ(b.nGrayGainAuto, -1);
  EXPECT_EQ(b.nBayerGainAuto, 1);
  const int32_t gains[] = {b.nGrayGainR, b.nGrayGainG1, b.nGrayGainG2, b.nGrayGainB};
  const int32_t offsets[] = {b.nGrayOffsetR, b.nGrayOffsetG1, b.nGrayOffsetG2, b.nGrayOffsetB};
  for (int i = 0; i < 4; ++i) {
    // For i = 2 (G2) the gain must be 128 after a reset and 142 otherwise, the offset 0 or 12.
    EXPECT_EQ(gains[i], GetParam().grayReset ? 128 : 140 + i);
    EXPECT_EQ(offsets[i], GetParam().grayReset ? 0 : 10 + i);
  }

  // `row.value` is a pointer to a `FILTERBLOCK` member, so `b.*row.value` is the field that the
  // row edits. The literals above fix the block's values; this loop shows that the edit and the
  // trackbar agree with them.
  for (const dialogs::FilterRow& row : dialogs::kImageFilterRows) {
    EXPECT_EQ(open.Text(open.imagePage, row.controls.edit), std::to_string(b.*row.value))
        << row.label;
    EXPECT_EQ(open.Control(open.imagePage, row.controls.trackbar).position, b.*row.value)
        << row.label;
  }
  for (int mode = 0; mode < 4; ++mode) {
    EXPECT_EQ(open.Checked(open.imagePage, kBayerModeButtons[mode]), mode == 3);
  }
  if (open.grayPage == nullptr) return;
  for (const dialogs::FilterRow& row : dialogs::kGrayFilterRows) {
    EXPECT_EQ(open.Text(open.grayPage, row.controls.edit), std::to_string(b.*row.value));
  }
  // Both pages use the same button ids for the Bayer mode, so the page window decides which set is
  // read.
  EXPECT_TRUE(open.Checked(open.grayPage, kBayerModeButtons[3]));
}

INSTANTIATE_TEST_SUITE_P(BothKinds, FilterDialogDefault,
                         testing::Values(DefaultCase{kMonochrome, true},
                                         DefaultCase{kColour, false}),
                         [](const auto& info) {
                           return info.param.mode == kMonochrome ? "Monochrome" : "Colour";
                         });

// OK takes what the edits show, also over values changed behind the dialog's back, and the
// Bayer mode of the checked button.
TEST_F(FilterDialogHost, OkReadsBothPagesBack) {
  RunningFilterDialog open(block, kMonochrome);
  FILTERBLOCK behind = SetBlock();
  behind.nBrightness = 99;
  behind.nGrayOffsetB = -50;
  behind.nBayerMode = 0;
  // Written after opening and with no `Refresh`, so the controls still show the values from
  // `SetBlock`. OK must therefore turn 99 back into 12, -50 into 13 and Bayer mode 0 into 1.
  block.Set(behind);

  ASSERT_TRUE(open.automation.PressEnter(open.host));
  EXPECT_EQ(open.Ended(), 1);
  const FILTERBLOCK b = block.Read();
  EXPECT_EQ(b.nBrightness, 12);
  EXPECT_EQ(b.nGrayOffsetB, 13);
  EXPECT_EQ(b.nBayerMode, 1);
}

TEST_F(FilterDialogHost, OkKeepsABayerModeNoButtonShows) {
  FILTERBLOCK start = SetBlock();
  // The buttons stand for modes 0 to 3, so 7 leaves all four unchecked and OK has no button to
  // take a mode from. The block's own value has to survive.
  start.nBayerMode = 7;
  block.Set(start);
  RunningFilterDialog open(block, kColour);
  for (const int button : kBayerModeButtons) EXPECT_FALSE(open.Checked(open.imagePage, button));
  ASSERT_TRUE(open.automation.Click(open.host, tv::kIdOk));
  EXPECT_EQ(open.Ended(), 1);
  EXPECT_EQ(block.Read().nBayerMode, 7);
}

// Ending without OK reads nothing back: putting the block back is the opener's.
TEST_F(FilterDialogHost, CancelEscapeAndTheCloseBoxEndWithTwo) {
  const std::vector<std::pair<const char*, std::function<bool(RunningFilterDialog&)>>> ends = {
      {"Cancel", [](auto& open) { return open.automation.Click(open.host, tv::kIdCancel); }},
      {"Escape", [](auto& open) { return open.automation.PressEscape(open.host); }},
      {"close box", [](auto& open) { return open.automation.Close(open.host); }},
  };
  for (const auto& [name, end] : ends) {
    SCOPED_TRACE(name);
    // The previous round left brightness at 99; starting from 12 again keeps the edit's value
    // different from the one written behind the dialog.
    block.Set(SetBlock());
    RunningFilterDialog open(block, kMonochrome);
    FILTERBLOCK behind = SetBlock();
    behind.nBrightness = 99;
    block.Set(behind);
    ASSERT_TRUE(end(open));
    EXPECT_EQ(open.Ended(), 2);
    // 12 here would mean that the edits were read back, or that the dialog had restored the block
    // itself.
    EXPECT_EQ(block.Read().nBrightness, 99);
  }
}

// The camera's measurements refresh from the acquisition thread: the controls follow on the
// dialog's thread, and showing the values writes none of them back.
TEST_F(FilterDialogHost, ARefreshFromAnotherThreadReachesBothPages) {
  RunningFilterDialog open(block, kMonochrome);
  FILTERBLOCK measured = SetBlock();
  measured.nBayerGainRed = 200;
  measured.nBayerGainBlue = 50;
  measured.nGrayGainG2 = 256;
  block.Set(measured);

  // Joining the worker only proves that the refresh was posted. The dialog's thread handles it
  // later, so the check below polls; G2 starts at 142, so "256" cannot be seen before the refresh
  // is handled.
  std::thread worker([&] { open.dialog.Refresh(); });
  worker.join();

  EXPECT_TRUE(WaitUntil([&] { return open.Text(open.grayPage, 2107) == "256"; }));
  EXPECT_EQ(open.Text(open.imagePage, 2052), "200");
  EXPECT_EQ(open.Text(open.imagePage, 2072), "50");
  EXPECT_EQ(open.Control(open.imagePage, 2051).position, 200);
  EXPECT_EQ(open.Control(open.grayPage, 2106).position, 256);
  // Filling edits and trackbars from code must not be taken for user input, or a refresh would
  // write measured values back into the block.
  EXPECT_EQ(block.Changes(), 0);
}

// Before the dialog opens and after it ended a refresh posts nothing, not even to the caller's
// own queue.
TEST_F(FilterDialogHost, ARefreshWhileClosedPostsNothing) {
  // Built directly because `RunningFilterDialog` starts its dialog on construction, while this
  // test needs the object before and after its run.
  dialogs::FilterDialog dialog(block, dialogs::FilterEnableFlags::ForColorMode(kColour));
  dialog.Refresh();
  {
    tv::DialogAutomation automation;
    std::thread run([&] { dialog.Run(nullptr, RunningFilterDialog::kOwner); });
    const HWND host = automation.WaitForDialog(RunningFilterDialog::kOwner, 20000);
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(dialogs::FilterDialogTestPeer::Host(dialog), host);
    automation.Close(host);
    // Once the thread is joined `Run` has returned, so the null host expected below does not
    // depend on timing.
    run.join();
  }
  EXPECT_EQ(dialogs::FilterDialogTestPeer::Host(dialog), nullptr);
  dialog.Refresh();
  TvMessage message{};
  // By the Win32 rule a message posted to a null window goes to the calling thread's queue. Both
  // closed refreshes ran on this thread, so its queue would hold them.
  EXPECT_FALSE(tv::PeekMessage(&message, nullptr));
}

// The template ids and captions expected under one system language.
struct LanguageCase {
  bool japanese;
  int host, imagePage, grayPage;
  const char* title;
  const char* cancel;
  const char* defaults;
};

// Not derived from `FilterDialogHost`, whose English setting lasts as long as the fixture; here
// the parameter chooses the language.
class FilterDialogLanguage : public testing::TestWithParam<LanguageCase> {};

TEST_P(FilterDialogLanguage, TemplatesOfTheSystemLanguage) {
  // Comes before the dialog, which must open under this language, and as the first local it is
  // destroyed last.
  const SystemLanguage language(GetParam().japanese);
  FakeFilterBlock block;
  block.Set(SetBlock());
  RunningFilterDialog open(block, kMonochrome);
  tv::DialogState host{};
  ASSERT_TRUE(open.automation.ReadDialog(open.host, &host));
  EXPECT_EQ(host.templateId, GetParam().host);
  EXPECT_EQ(host.title, GetParam().title);
  EXPECT_EQ(open.Text(open.host, tv::kIdOk), "OK");
  EXPECT_EQ(open.Text(open.host, tv::kIdCancel), GetParam().cancel);
  EXPECT_EQ(open.Text(open.host, dialogs::kFilterDefaultButton), GetParam().defaults);
  EXPECT_EQ(open.automation.FindPage(open.host, GetParam().imagePage), open.imagePage);
  EXPECT_EQ(open.automation.FindPage(open.host, GetParam().grayPage), open.grayPage);
  // These two captions are the same in both languages, so they are not part of the parameter.
  EXPECT_EQ(open.Text(open.imagePage, dialogs::kOnceButton), "Once");
  EXPECT_EQ(open.Text(open.grayPage, 1047), "Bayer convert");
}

// Captions are compared as raw control text, so the "&" that marks the access key D belongs to the
// expected string.
INSTANTIATE_TEST_SUITE_P(
    BothLanguages, FilterDialogLanguage,
    testing::Values(LanguageCase{true, 102, 103, 113, "プロパティ", "キャンセル", "規定値(&D)"},
                    LanguageCase{false, 108, 107, 112, "Property", "Cancel", "Default(&D)"}),
    [](const auto& info) { return info.param.japanese ? "Japanese" : "English"; });

}  // namespace
