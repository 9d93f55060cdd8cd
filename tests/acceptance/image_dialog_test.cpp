// The image filter dialog through Tavro_SetImageDlg on the simulated camera, driven through the
// automation interface as a user would: its tabs and enable flags in each colour mode, Default,
// white balance with preview running, Cancel, the grey page, the languages, and the refusals.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "acquisition_fixture.h"
#include "platform/dialog/dialog_automation.h"
#include "platform/scoped_env.h"
#include "settings_fixture.h"
#include "support/dialog_on_thread.h"
#include "support/wait_until.h"

namespace {

using acquisition_test::OpenedCamera;
using tavro::test::DialogOnThread;
using tavro::test::ScopedEnv;
using tavro::test::WaitUntil;

// Controls of the pages.
struct Row {
  int trackbar, edit, upDown;
};
// The order is that of ModeCase::rowsEnabled, from brightness at index 0 to gamma at index 8; the
// mode test walks both by the same index.
constexpr Row kImageRows[] = {
    {2001, 2002, 2004}, {2011, 2012, 2014}, {2021, 2022, 2024},
    {2031, 2032, 2034}, {2041, 2042, 2044}, {2051, 2052, 2054},
    {2061, 2062, 2063}, {2071, 2072, 2073}, {2081, 2082, 2084},
};
// The edits of rows 5, 6 and 7 of kImageRows, the three gains that white balance changes.
constexpr int kRedGainEdit = 2052;
constexpr int kGreenGainEdit = 2062;
constexpr int kBlueGainEdit = 2072;
constexpr int kOnce = 2074;
constexpr int kAllFrames = 1035;
// The position in the array is the Bayer mode the button stands for, so kBayerModes[3] is the
// button of mode 3.
constexpr int kBayerModes[] = {1030, 1031, 1032, 1033};
constexpr int kTab = 1001;
constexpr int kDefault = 3;
// Also the highest filter number, which makes it the upper bound where a test reads all the
// values.
constexpr int32_t kGrayGainAutoId = 28;

// The camera's image filter dialog, opened through the export; the export returns when the
// dialog ends.
class OpenImageDialog : public DialogOnThread {
 public:
  // The base is constructed before the members, so Page can already be asked for the two pages.
  // The call takes handle by value because it may run after this constructor's parameters are
  // gone.
  OpenImageDialog(tv::DialogAutomation& automation, uint32_t handle)
      : DialogOnThread(automation, handle, [handle] { return Tavro_SetImageDlg(handle, nullptr); }),
        imagePage(Page(0)),
        grayPage(Page(1)) {}

  const HWND imagePage;
  const HWND grayPage;  // null without the grey tab
};

// Red at half and blue at a quarter of the green level: white balance finds gains 200, 100, 400.
tv::camsim::Config ColouredScene() {
  // A gain is the green level over the colour's own level, in percent: red 800 / 400 gives 200,
  // green 800 / 800 gives 100 and blue 800 / 200 gives 400.
  tv::camsim::Config config = acquisition_test::ChartCamera();
  config.scene = tv::camsim::Scene::Uniform(400, 800, 200);
  return config;
}

// Holds a camera looking at the coloured scene, a neutral language environment and the automation.
// The members are set up before the test body runs, so a dialog opened there meets all of them.
class ImageDialog : public OpenedCamera {
 protected:
  ImageDialog() : OpenedCamera(ColouredScene()) {}

  // Streams without an application buffer, since these tests look at the controls and filter
  // values and not at pixels. A failed ASSERT here leaves only this helper, not the calling test.
  void StartPreview() { ASSERT_EQ(Tavro_CallBackPreview(handle, frameWindow, nullptr, 0, 0), 1); }

  // LC_ALL and LC_MESSAGES take precedence over LANG, so both are removed to let LANG alone choose
  // the language.
  ScopedEnv all_{"LC_ALL", std::nullopt};
  ScopedEnv messages_{"LC_MESSAGES", std::nullopt};
  ScopedEnv lang_{"LANG", "C"};
  // With this object in place the dialog can open without a display; ImageDialogUnshown has none
  // and so gets the other outcome.
  tv::DialogAutomation automation;
};

struct ModeCase {
  int32_t bits;
  std::vector<std::string> tabs;
  // Read by the index of kImageRows, so it needs an entry for each of the nine rows; a shorter
  // vector would be read past its end.
  std::vector<bool>
      rowsEnabled;    // brightness, contrast, hue, saturation, sharpness, R, G, B, gamma
  bool whiteBalance;  // "Once", "All frames" and the Bayer Mode buttons
};

class ImageDialogInMode : public ImageDialog, public testing::WithParamInterface<ModeCase> {};

// The colour mode is set before the dialog opens, because the test checks the state the controls
// have at opening.
TEST_P(ImageDialogInMode, TabsAndEnabledControlsFollowTheColourMode) {
  ASSERT_EQ(Tavro_SetColorMode(handle, GetParam().bits), 1);
  OpenImageDialog open(automation, handle);
  EXPECT_EQ(open.Control(open.host, kTab).items, GetParam().tabs);
  // Two expected tabs mean that the grey page exists; with one tab its window must be null.
  EXPECT_EQ(open.grayPage != nullptr, GetParam().tabs.size() == 2);
  for (std::size_t i = 0; i < std::size(kImageRows); ++i) {
    // The trackbar, edit and up-down of a row must agree, so a row cannot be left half enabled.
    for (const int id : {kImageRows[i].trackbar, kImageRows[i].edit, kImageRows[i].upDown}) {
      EXPECT_EQ(open.Control(open.imagePage, id).enabled, GetParam().rowsEnabled[i]) << id;
    }
  }
  EXPECT_EQ(open.Control(open.imagePage, kOnce).enabled, GetParam().whiteBalance);
  EXPECT_EQ(open.Control(open.imagePage, kAllFrames).enabled, GetParam().whiteBalance);
  for (const int id : kBayerModes) {
    EXPECT_EQ(open.Control(open.imagePage, id).enabled, GetParam().whiteBalance) << id;
  }
  // In 24-bit mode there is no grey page to read, so the test ends here.
  if (open.grayPage == nullptr) return;
  for (const tv::ControlState& control : automation.ReadControls(open.grayPage)) {
    EXPECT_TRUE(control.enabled) << control.id;
  }
}

// Leaves on brightness, contrast, sharpness and gamma (indices 0, 1, 4 and 8); hue, saturation and
// the three colour gains are off.
const std::vector<bool> kMonochromeRows = {true,  true,  false, false, true,
                                           false, false, false, true};
INSTANTIATE_TEST_SUITE_P(
    ColourModes, ImageDialogInMode,
    testing::Values(ModeCase{8, {"Image Filter", "Gray Filter"}, kMonochromeRows, false},
                    ModeCase{16, {"Image Filter", "Gray Filter"}, kMonochromeRows, false},
                    ModeCase{24, {"Image Filter"}, std::vector<bool>(9, true), true}),
    [](const auto& info) { return "Bits" + std::to_string(info.param.bits); });

// Each starting value differs from its default, so Default has to change all four: brightness 40
// to 0, red gain 170 to 100, gamma 60 to 100 and Bayer mode 0 to 3.
TEST_F(ImageDialog, DefaultInColourModeTwo) {
  ASSERT_EQ(Tavro_SetColorMode(handle, 24), 1);
  ASSERT_EQ(Tavro_SetBrightness(handle, 40), 1);
  ASSERT_EQ(Tavro_SetBayerGainRed(handle, 170), 1);
  ASSERT_EQ(Tavro_SetGamma(handle, 60), 1);
  ASSERT_EQ(Tavro_SetBayerMode(handle, 0), 1);
  OpenImageDialog open(automation, handle);
  EXPECT_EQ(open.Text(open.imagePage, 2002), "40");

  ASSERT_TRUE(automation.Click(open.host, kDefault));
  EXPECT_EQ(open.Text(open.imagePage, 2002), "0");
  EXPECT_EQ(open.Text(open.imagePage, kRedGainEdit), "100");
  EXPECT_EQ(open.Text(open.imagePage, 2082), "100");
  for (int mode = 0; mode < 4; ++mode) {
    EXPECT_EQ(open.Control(open.imagePage, kBayerModes[mode]).checked, mode == 3);
  }
  // Read while the dialog is still open: Default reaches the camera's filter values at once and
  // does not wait for OK.
  EXPECT_EQ(Tavro_GetBrightness(handle, nullptr), 0);
  EXPECT_EQ(Tavro_GetBayerGainRed(handle, nullptr), 100);
  EXPECT_EQ(Tavro_GetGamma(handle, nullptr), 100);
  EXPECT_EQ(Tavro_GetBayerMode(handle, nullptr), 3);

  // Ends the dialog with OK, whose control id is 1. Cancel is 2, and the result is 1 after either
  // button, so only the values tell the two apart.
  EXPECT_EQ(open.EndWith(1), 1);
  EXPECT_EQ(Tavro_GetBrightness(handle, nullptr), 0);
  EXPECT_EQ(Tavro_GetBayerMode(handle, nullptr), 3);
  EXPECT_TRUE(Codes().empty());
}

// "Once" balances one frame and the gains' controls show what it found; "All frames" goes on
// balancing, so a gain set by hand is balanced back at the next frame.
TEST_F(ImageDialog, WhiteBalanceOnceAndOnAllFramesWithPreviewRunning) {
  ASSERT_EQ(Tavro_SetColorMode(handle, 24), 1);
  StartPreview();
  OpenImageDialog open(automation, handle);
  // Reads the three edits anew on each call, so that WaitUntil can poll it until the controls have
  // caught up with the frames.
  auto shows = [&](const char* red, const char* green, const char* blue) {
    return open.Text(open.imagePage, kRedGainEdit) == red &&
           open.Text(open.imagePage, kGreenGainEdit) == green &&
           open.Text(open.imagePage, kBlueGainEdit) == blue;
  };

  ASSERT_TRUE(automation.Click(open.imagePage, kOnce));
  // The gains come from a frame processed after the click, so the controls change some time later
  // and have to be waited for.
  EXPECT_TRUE(WaitUntil([&] { return shows("200", "100", "400"); }));
  // Trackbars 2051 and 2071 belong to the red and blue rows; their position is the gain itself,
  // without scaling.
  EXPECT_EQ(open.Control(open.imagePage, 2051).position, 200);
  EXPECT_EQ(open.Control(open.imagePage, 2071).position, 400);
  // "Once" switches the automatic balance off again when it is done, unlike "All frames", which
  // leaves it at 1.
  EXPECT_TRUE(WaitUntil([&] { return Tavro_GetBayerGainAuto(handle, nullptr) == 0; }));

  ASSERT_TRUE(automation.Click(open.imagePage, kAllFrames));
  EXPECT_EQ(Tavro_GetBayerGainAuto(handle, nullptr), 1);
  ASSERT_TRUE(automation.Type(open.imagePage, kRedGainEdit, "150"));
  EXPECT_TRUE(WaitUntil([&] { return shows("200", "100", "400"); }));
  EXPECT_EQ(Tavro_GetBayerGainAuto(handle, nullptr), 1) << "still on";

  EXPECT_EQ(open.EndWith(1), 1);
  // Preview is stopped before the last reads so that no further frame can change the gains between
  // them.
  ASSERT_EQ(Tavro_StopPreview(handle), 1);
  EXPECT_EQ(Tavro_GetBayerGainRed(handle, nullptr), 200);
  EXPECT_EQ(Tavro_GetBayerGainAuto(handle, nullptr), 1);
}

// The gains 110, 95 and 90 differ from the balanced 200, 100 and 400 and from the default of 100,
// so neither can be mistaken for a restored value.
TEST_F(ImageDialog, CancelAfterWhiteBalanceRestoresTheGains) {
  ASSERT_EQ(Tavro_SetColorMode(handle, 24), 1);
  ASSERT_EQ(Tavro_SetBayerGainRed(handle, 110), 1);
  ASSERT_EQ(Tavro_SetBayerGainGreen(handle, 95), 1);
  ASSERT_EQ(Tavro_SetBayerGainBlue(handle, 90), 1);
  StartPreview();
  {
    OpenImageDialog open(automation, handle);
    ASSERT_TRUE(automation.Click(open.imagePage, kOnce));
    // Waits until the balance has arrived before cancelling; otherwise there might be no changed
    // gains to restore.
    ASSERT_TRUE(WaitUntil([&] { return open.Text(open.imagePage, kBlueGainEdit) == "400"; }));
    EXPECT_EQ(open.EndWith(2), 1);
  }
  EXPECT_EQ(Tavro_GetBayerGainRed(handle, nullptr), 110);
  EXPECT_EQ(Tavro_GetBayerGainGreen(handle, nullptr), 95);
  EXPECT_EQ(Tavro_GetBayerGainBlue(handle, nullptr), 90);
  EXPECT_EQ(Tavro_GetBayerGainAuto(handle, nullptr), 0);
  ASSERT_EQ(Tavro_StopPreview(handle), 1);
  // Read again after the last frame: a balance left pending by Cancel would have moved red from
  // 110 to 200.
  EXPECT_EQ(Tavro_GetBayerGainRed(handle, nullptr), 110) << "no balance after the dialog";
  EXPECT_TRUE(Codes().empty());
}

// The trackbar cannot show -10 and stands at 0 while the edit keeps the true value. OK must leave
// -10 in place and not store the trackbar's position.
TEST_F(ImageDialog, AGreyOffsetBelowTheRangeShowsInItsEditWithTheTrackbarAtZero) {
  ASSERT_EQ(Tavro_SetColorMode(handle, 8), 1);
  ASSERT_EQ(Tavro_SetGrayOffsetR(handle, -10), 1);
  OpenImageDialog open(automation, handle);
  ASSERT_NE(open.grayPage, nullptr);
  EXPECT_EQ(open.Text(open.grayPage, 2113), "-10");
  EXPECT_EQ(open.Control(open.grayPage, 2112).position, 0);
  EXPECT_EQ(open.EndWith(1), 1);
  EXPECT_EQ(Tavro_GetGrayOffsetR(handle, nullptr), -10);
}

// The flag goes from 0 to -1 and back to 0. It is read by number, and -1 is a filter value here,
// not an error result.
TEST_F(ImageDialog, TwoClicksOnTheGreyAllFramesGiveMinusOneThenZero) {
  ASSERT_EQ(Tavro_SetColorMode(handle, 8), 1);
  OpenImageDialog open(automation, handle);
  ASSERT_TRUE(automation.PickTab(open.host, kTab, 1));
  int32_t ok = 0;
  ASSERT_TRUE(automation.Click(open.grayPage, kAllFrames));
  EXPECT_EQ(Tavro_GetFilterValue(handle, kGrayGainAutoId, &ok), -1);
  ASSERT_TRUE(automation.Click(open.grayPage, kAllFrames));
  EXPECT_EQ(Tavro_GetFilterValue(handle, kGrayGainAutoId, &ok), 0);
  EXPECT_EQ(ok, 1);
}

// The grey auto-gain measures on the acquisition thread and the grey page's controls follow.
TEST_F(ImageDialog, TheWorkersGreyGainsReachTheGreyPage) {
  ASSERT_EQ(Tavro_SetColorMode(handle, 8), 1);
  ASSERT_EQ(Tavro_SetGrayMode(handle, 1), 1);
  StartPreview();
  OpenImageDialog open(automation, handle);
  ASSERT_TRUE(automation.PickTab(open.host, kTab, 1));
  // The red grey gain before the measurement, against which the later EXPECT_NE shows that the
  // worker changed it.
  EXPECT_EQ(open.Text(open.grayPage, 2101), "128");
  ASSERT_TRUE(automation.Click(open.grayPage, kOnce));
  int32_t ok = 0;
  // The flag falls back to 0 when the measurement is done; only then are the gains read, so that
  // they are the final ones.
  ASSERT_TRUE(WaitUntil([&] { return Tavro_GetFilterValue(handle, kGrayGainAutoId, &ok) == 0; }));
  const int32_t red = Tavro_GetGrayGainR(handle, nullptr);
  const int32_t blue = Tavro_GetGrayGainB(handle, nullptr);
  EXPECT_NE(red, 128) << "the red samples are darker than the green ones";
  // A second wait, since the page may show the new gains later than the exports return them.
  EXPECT_TRUE(WaitUntil([&] {
    return open.Text(open.grayPage, 2101) == std::to_string(red) &&
           open.Text(open.grayPage, 2110) == std::to_string(blue);
  }));
  EXPECT_EQ(open.EndWith(1), 1);
  ASSERT_EQ(Tavro_StopPreview(handle), 1);
}

TEST_F(ImageDialog, ASecondOpeningWhileOneIsOpenIsRefusedWithOne) {
  OpenImageDialog open(automation, handle);
  // Called on the test's own thread, so it must return at once; a second dialog would block the
  // test here.
  EXPECT_EQ(Tavro_SetImageDlg(handle, nullptr), 0);
  EXPECT_EQ(Codes(), std::vector<int32_t>{ErrNotAvailable});
  EXPECT_EQ(open.EndWith(2), 1);
  // Once it has ended the dialog opens again.
  OpenImageDialog again(automation, handle);
  EXPECT_NE(again.host, nullptr);
}

TEST_F(ImageDialog, AnUnknownHandleGivesZeroAndPostsNothing) {
  // A code posted for the unknown handle must not turn up at the open camera either, and no dialog
  // may appear under that number.
  EXPECT_EQ(Tavro_SetImageDlg(handle + 1, nullptr), 0);
  EXPECT_TRUE(Codes().empty());
  EXPECT_EQ(automation.WaitForDialog(handle + 1, 100), nullptr);
}

// What one language is expected to give: the value of LANG, the template ids of the host and its
// two pages, and the texts of the title and buttons.
struct LanguageCase {
  const char* lang;
  int host, imagePage, grayPage;
  const char* title;
  const char* cancel;
  const char* defaults;
};

class ImageDialogLanguage : public ImageDialog, public testing::WithParamInterface<LanguageCase> {};

TEST_P(ImageDialogLanguage, TemplatesAndTextsOfTheSystemLanguage) {
  // Replaces the fixture's "C" for this test only, and has to come before the opening, when the
  // language's templates are chosen.
  const ScopedEnv lang("LANG", GetParam().lang);
  // An 8-bit mode gives both tabs, so the templates of both pages can be checked.
  ASSERT_EQ(Tavro_SetColorMode(handle, 8), 1);
  OpenImageDialog open(automation, handle);
  tv::DialogState host{};
  ASSERT_TRUE(automation.ReadDialog(open.host, &host));
  EXPECT_EQ(host.templateId, GetParam().host);
  EXPECT_EQ(host.title, GetParam().title);
  EXPECT_EQ(open.Text(open.host, 1), "OK");
  EXPECT_EQ(open.Text(open.host, 2), GetParam().cancel);
  EXPECT_EQ(open.Text(open.host, kDefault), GetParam().defaults);
  // Looking a page up by its template id must give the same window as looking it up by its
  // position, which proves which template it was made from.
  EXPECT_EQ(automation.FindPage(open.host, GetParam().imagePage), open.imagePage);
  EXPECT_EQ(automation.FindPage(open.host, GetParam().grayPage), open.grayPage);
  // This text is the same in both languages, so it has no field in LanguageCase.
  EXPECT_EQ(open.Text(open.imagePage, kAllFrames), "All frames");
}

INSTANTIATE_TEST_SUITE_P(Languages, ImageDialogLanguage,
                         testing::Values(LanguageCase{"ja_JP.UTF-8", 102, 103, 113, "プロパティ",
                                                      "キャンセル", "規定値(&D)"},
                                         LanguageCase{"en_US.UTF-8", 108, 107, 112, "Property",
                                                      "Cancel", "Default(&D)"}),
                         [](const auto& info) {
                           // The locale cannot serve as the name, since test names may not contain
                           // characters such as '-' and '.'.
                           return info.param.host == 102 ? "Japanese" : "English";
                         });

// Without a display and without automation the dialog cannot be shown: the export returns 1 at
// once as after Cancel, and neither the filter values nor the stored settings change.
class ImageDialogUnshown : public OpenedCamera {};

TEST_F(ImageDialogUnshown, ReturnsOneAtOnceAndChangesNothing) {
  // Values away from the defaults, so that a reset to defaults would show up as a change too.
  ASSERT_EQ(Tavro_SetBrightness(handle, 37), 1);
  ASSERT_EQ(Tavro_SetGrayOffsetG2(handle, -4), 1);
  const char* const stored[] = {"Brightness", "R_Gain", "Gamma", "BayerMode"};
  const std::string filterKey = settings_test::CameraKey(0) + "\\Filter";
  // Reads the four stored values, with nullopt for one that is absent, so a value newly written to
  // the store counts as a change as well.
  auto storedValues = [&] {
    std::vector<std::optional<uint32_t>> values;
    for (const char* name : stored) {
      uint32_t value = 0;
      values.push_back(TvRegGetDword(filterKey.c_str(), name, &value) == 1
                           ? std::optional<uint32_t>(value)
                           : std::nullopt);
    }
    return values;
  };
  const auto before = storedValues();
  std::vector<int32_t> values;
  // Filter numbers start at 1, so the value of id 1 is at index 0 and that of id 28 at index 27.
  for (int32_t id = 1; id <= kGrayGainAutoId; ++id) {
    values.push_back(Tavro_GetFilterValue(handle, id, nullptr));
  }

  EXPECT_EQ(Tavro_SetImageDlg(handle, nullptr), 1);

  for (int32_t id = 1; id <= kGrayGainAutoId; ++id) {
    EXPECT_EQ(Tavro_GetFilterValue(handle, id, nullptr), values[id - 1]) << id;
  }
  EXPECT_EQ(storedValues(), before);
  EXPECT_TRUE(Codes().empty());
}

TEST(ImageDialogWithoutDriver, GivesZeroWithOne) {
  // No shared device table can have a name this long, so the camera gets no driver.
  const ScopedEnv longName("TAVRO_SHM_NAME", std::string(300, 'x'));
  const uint32_t handle = Tavro_Initialize(nullptr);
  ASSERT_NE(handle, 0u);
  // Takes out the codes recorded while opening without a driver, so that the next one read is the
  // dialog's own.
  while (Tavro_GetLastError(handle) != 0) {
  }
  // With automation present the dialog could be shown, so the 0 comes from the missing driver; a
  // dialog that merely cannot be shown gives 1.
  tv::DialogAutomation automation;
  EXPECT_EQ(Tavro_SetImageDlg(handle, nullptr), 0);
  EXPECT_EQ(Tavro_GetLastError(handle), ErrNotAvailable);
  // The second read gives 0, so the refusal recorded exactly one code.
  EXPECT_EQ(Tavro_GetLastError(handle), 0);
  EXPECT_EQ(automation.WaitForDialog(handle, 100), nullptr);
  EXPECT_EQ(Tavro_Release(handle), 1);
}

}  // namespace
