/*
 * Tests pages, dialogs created as children of a tab control, inside a running host dialog. The
 * harness run starts the host on a thread of its own, and the host's procedure creates both pages
 * on initialisation, swaps them when the tab changes and draws the tab labels. Each test acts
 * through the automation from the test's thread and then compares control state with what arrived.
 * Page messages land in the two page logs and host messages in the run's log, so a message
 * delivered to the wrong procedure shows up.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dialog/dialog.h"
#include "platform/dialog/dialog_automation.h"
#include "platform/dialog_harness.h"

namespace {

using namespace tavro::test;

// Must differ from kSamplePageId, because FindPage tells the two pages apart by template id alone.
constexpr int kSecondPageId = 112;
constexpr uint32_t kButtonFace = 0x00F0F0F0;

// Only the template id changes, so both pages carry the same controls with the same control ids.
// The tests on equal ids and radio groups depend on that.
tv::DialogTemplate SecondPage() {
  tv::DialogTemplate page = SamplePage();
  page.id = kSecondPageId;
  return page;
}

// A host with two tabs and a page for each, the second hidden; picking a tab shows its page.
class DialogPages : public testing::Test {
 protected:
  // The brush has to exist before Start, since the host's procedure fills the tabs with it. The
  // pages are created while the host handles kWmInitDialog, so the checks on them also prove that
  // this message was handled before Start returned.
  void SetUp() override {
    brush = tv::CreateSolidBrush(tv::GetSysColor(tv::kColorBtnFace));
    host = run.Start(automation, SampleDialog(),
                     [this](HWND dialog, uint32_t message, uintptr_t wParam, intptr_t lParam) {
                       return OnHostMessage(dialog, message, wParam, lParam);
                     });
    ASSERT_NE(host, nullptr);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
  }
  void TearDown() override { tv::DeleteBrush(brush); }

  // Runs on the dialog's thread and returns true for the messages it handles itself. It is also
  // where the page handles used by the tests are set.
  bool OnHostMessage(HWND dialog, uint32_t message, uintptr_t, intptr_t lParam) {
    const HWND tab = tv::GetDlgItem(dialog, kSampleTab);
    switch (message) {
      case tv::kWmInitDialog:
        tv::TabInsertItem(tab, 0, "Image Filter");
        tv::TabInsertItem(tab, 1, "Gray Filter");
        // The parent is the tab control, not the host, yet the host still reports these dialogs as
        // its pages. The last argument, 11 or 12, reaches the page's procedure as lParam of
        // kWmInitDialog.
        first = tv::CreateDialog(SamplePage(), tab, LoggingProc(&firstLog, nullptr), 11);
        second = tv::CreateDialog(SecondPage(), tab, LoggingProc(&secondLog, nullptr), 12);
        // Only the first page is placed and shown. The second stays hidden until the tab changes.
        tv::MoveWindow(first, 30, 25, 300, 163);
        tv::ShowWindow(first, true);
        return true;
      case tv::kWmNotify:
        if (reinterpret_cast<tv::NotifyHeader*>(lParam)->code == tv::kTcnSelChange) {
          // The selection is already the new one when this notification arrives: tab 0 shows the
          // first page, tab 1 the second, and the other is hidden.
          const bool firstShown = tv::TabGetCurSel(tab) == 0;
          tv::ShowWindow(first, firstShown);
          tv::ShowWindow(second, !firstShown);
        }
        return true;
      case tv::kWmDrawItem: {
        // One message draws one tab: itemId selects the label and rect bounds the drawing.
        const auto* item = reinterpret_cast<tv::DrawItem*>(lParam);
        // The fill comes first so that it does not cover the label, and the background colour is
        // set before DrawText because it is recorded with the text.
        tv::FillRect(item->dc, item->rect, brush);
        tv::SetBkColor(item->dc, tv::GetSysColor(tv::kColorBtnFace));
        tv::DrawText(item->dc, tv::TabGetItemText(item->item, item->itemId), item->rect,
                     tv::kDtCenter | tv::kDtVCenter | tv::kDtSingleLine);
        return true;
      }
      default:
        return false;
    }
  }

  tv::DialogAutomation automation;
  DialogRun run;
  tv::HBRUSH brush = nullptr;
  HWND host = nullptr;
  HWND first = nullptr;
  HWND second = nullptr;
  MessageLog firstLog;
  MessageLog secondLog;
};

TEST_F(DialogPages, PagesAreChildDialogsOfTheirHost) {
  tv::DialogState state{};
  ASSERT_TRUE(automation.ReadDialog(host, &state));
  // Pages are listed in the order they were created.
  EXPECT_EQ(state.pages, (std::vector<HWND>{first, second}));
  EXPECT_EQ(automation.FindPage(host, kSamplePageId), first);
  EXPECT_EQ(automation.FindPage(host, kSecondPageId), second);
  EXPECT_EQ(automation.FindPage(host, 999), nullptr);

  tv::DialogState page{};
  ASSERT_TRUE(automation.ReadDialog(first, &page));
  EXPECT_EQ(page.templateId, kSamplePageId);
  EXPECT_TRUE(page.visible);
  EXPECT_EQ(page.client.left, 30);
  EXPECT_EQ(page.client.top, 25);
  ASSERT_TRUE(automation.ReadDialog(second, &page));
  EXPECT_FALSE(page.visible);  // hidden until shown

  // Each page was initialised with its own parameter, on the dialog's thread.
  const std::vector<Received> inits = firstLog.Of(tv::kWmInitDialog);
  ASSERT_EQ(inits.size(), 1u);
  EXPECT_EQ(inits[0].lParam, 11);
  EXPECT_EQ(inits[0].thread, run.thread);
  EXPECT_EQ(secondLog.Of(tv::kWmInitDialog).at(0).lParam, 12);
}

TEST_F(DialogPages, EqualIdsOnTwoPagesAndTheHostAreKeptApart) {
  EXPECT_NE(tv::GetDlgItem(first, kSampleEdit), tv::GetDlgItem(second, kSampleEdit));
  EXPECT_NE(tv::GetDlgItem(first, kSampleEdit), tv::GetDlgItem(host, kSampleEdit));
  // Drops what the page received during set-up, so the count below covers the typing alone.
  firstLog.Clear();
  ASSERT_TRUE(automation.Type(first, kSampleEdit, "typed"));
  EXPECT_EQ(tv::GetDlgItemText(first, kSampleEdit), "typed");
  // The second page keeps the text it started with and the host's edit stays empty, although all
  // three edits share one id.
  EXPECT_EQ(tv::GetDlgItemText(second, kSampleEdit), "page");
  EXPECT_EQ(tv::GetDlgItemText(host, kSampleEdit), "");
  // The page's control notifies the page's procedure, nobody else.
  const std::vector<Received> changes = firstLog.Of(tv::kWmCommand);
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].dialog, first);
  EXPECT_TRUE(run.log().Of(tv::kWmCommand).empty());
  // A host's controls are its own: the pages' do not show among them.
  EXPECT_EQ(automation.ReadControls(host).size(), SampleDialog().controls.size());
  EXPECT_EQ(automation.ReadControls(first).size(), SamplePage().controls.size());
}

TEST_F(DialogPages, AMessagePostedToAPageReachesThePagesProcedure) {
  constexpr uint32_t kRefresh = tv::kWmApp + 2;
  secondLog.Clear();
  ASSERT_TRUE(tv::PostMessage(second, kRefresh, 3, 4));
  ASSERT_TRUE(automation.Click(host, kSampleApply));  // runs after the posted message
  const std::vector<Received> refreshes = secondLog.Of(kRefresh);
  ASSERT_EQ(refreshes.size(), 1u);
  EXPECT_EQ(refreshes[0].dialog, second);
  EXPECT_EQ(refreshes[0].thread, run.thread);
  EXPECT_TRUE(run.log().Of(kRefresh).empty());
  EXPECT_TRUE(firstLog.Of(kRefresh).empty());
}

TEST_F(DialogPages, EachPageHasItsOwnRadioGroup) {
  // If the groups were shared, choosing B on the host would clear A on the page.
  ASSERT_TRUE(automation.Click(first, kSampleRadioA));
  ASSERT_TRUE(automation.Click(host, kSampleRadioB));
  EXPECT_TRUE(tv::IsDlgButtonChecked(first, kSampleRadioA));
  EXPECT_TRUE(tv::IsDlgButtonChecked(host, kSampleRadioB));
  ASSERT_TRUE(automation.Click(first, kSampleRadioB));
  EXPECT_FALSE(tv::IsDlgButtonChecked(first, kSampleRadioA));
  EXPECT_TRUE(tv::IsDlgButtonChecked(host, kSampleRadioB));
}

TEST_F(DialogPages, PickingATabSwapsThePagesAndOnlyTheShownOneTakesActs) {
  // The second page is still hidden, so the click is refused and its procedure hears no command.
  EXPECT_FALSE(automation.Click(second, kSampleRadioA));
  EXPECT_TRUE(secondLog.Of(tv::kWmCommand).empty());
  ASSERT_TRUE(automation.PickTab(host, kSampleTab, 1));
  EXPECT_TRUE(tv::IsWindowVisible(second));
  EXPECT_FALSE(tv::IsWindowVisible(first));
  tv::ControlState state{};
  // A control on a hidden page can still be read, and reports itself as not visible; only acting
  // on it is refused.
  ASSERT_TRUE(automation.ReadControl(first, kSampleEdit, &state));
  EXPECT_FALSE(state.visible);
  EXPECT_FALSE(automation.Type(first, kSampleEdit, "1"));
  EXPECT_TRUE(automation.Click(second, kSampleRadioA));
  ASSERT_TRUE(automation.ReadControl(host, kSampleTab, &state));
  EXPECT_EQ(state.selection, 1);
  EXPECT_EQ(state.text, "Gray Filter");
}

TEST_F(DialogPages, TheTabsDrawnLabelsCanBeRead) {
  const HWND tab = tv::GetDlgItem(host, kSampleTab);
  // A failed ASSERT in this lambda leaves only the lambda, not the test. It runs before and after
  // a tab change to show that redrawing adds no extra texts.
  const auto expectLabels = [&] {
    const std::vector<tv::DialogAutomation::DrawnText> texts = automation.DrawnTexts(tab);
    ASSERT_EQ(texts.size(), 2u);  // each drawing paints over the one before
    EXPECT_EQ(texts[0].text, "Image Filter");
    EXPECT_EQ(texts[1].text, "Gray Filter");
    for (int index = 0; index < 2; ++index) {
      EXPECT_EQ(texts[index].background, kButtonFace);
      // Tabs are 100 wide and 20 high, so index 1 spans 100 to 200.
      EXPECT_EQ(texts[index].rect.left, index * 100);
      EXPECT_EQ(texts[index].rect.right, (index + 1) * 100);
      EXPECT_EQ(texts[index].rect.top, 0);
      EXPECT_EQ(texts[index].rect.bottom, 20);
    }
  };
  expectLabels();
  ASSERT_TRUE(automation.PickTab(host, kSampleTab, 1));
  expectLabels();
  // The brush filled the tabs with the button face: 0xF0 in every channel.
  tv::SurfaceCopy surface;
  ASSERT_TRUE(tv::ReadWindowSurface(tab, &surface));
  // Samples row 10 at both outer edges and inside the second tab. With three bytes per pixel, x =
  // 150 lies 450 bytes into the row.
  for (const int x : {0, 150, 199}) {
    const uint8_t* pixel = &surface.pixels[static_cast<size_t>(10 * surface.stride + x * 3)];
    EXPECT_EQ(pixel[0], 0xF0);
    EXPECT_EQ(pixel[2], 0xF0);
  }
  // Column 200 is the first one past the second tab, so the fill must have left it zero.
  EXPECT_EQ(surface.pixels[static_cast<size_t>(10 * surface.stride + 200 * 3)], 0);
  EXPECT_TRUE(automation.DrawnTexts(tv::GetDlgItem(host, kSampleEdit)).empty());
}

TEST_F(DialogPages, PagesAreMadeOnlyInsideARunningDialogOnItsThread) {
  const HWND tab = tv::GetDlgItem(host, kSampleTab);
  const tv::DialogProc proc = [](HWND, uint32_t, uintptr_t, intptr_t) { return false; };
  EXPECT_EQ(tv::CreateDialog(SamplePage(), tab, proc), nullptr);  // not the dialog's thread
  const HWND outsider = tv::CreateMessageOnlyWindow();
  HWND topLevelAsPage = nullptr;
  HWND outsidePage = nullptr;
  // On the right thread, a refusal can only come from the template in the first call and from the
  // parent in the second.
  run.OnDialogThread([&] {
    topLevelAsPage = tv::CreateDialog(SampleDialog(), tab, proc);
    outsidePage = tv::CreateDialog(SamplePage(), outsider, proc);
  });
  EXPECT_EQ(topLevelAsPage, nullptr);
  EXPECT_EQ(outsidePage, nullptr);
  tv::DestroyWindow(outsider);
  tv::DialogState state{};
  ASSERT_TRUE(automation.ReadDialog(host, &state));
  // The refused attempts left no extra page behind.
  EXPECT_EQ(state.pages.size(), 2u);
}

TEST_F(DialogPages, PagesGoWithTheirDialog) {
  ASSERT_TRUE(automation.Close(host));
  EXPECT_EQ(run.Result(), tv::kIdCancel);
  // The page handles are dead once the host has closed, so acting on them or reading them fails
  // instead of reaching a window.
  EXPECT_FALSE(tv::IsWindow(first));
  EXPECT_FALSE(automation.Click(first, kSampleRadioA));
  tv::DialogState state{};
  EXPECT_FALSE(automation.ReadDialog(first, &state));
}

}  // namespace
