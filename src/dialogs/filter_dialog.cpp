/*
 * Runs the image filter dialog modally and passes its messages to tab pages that edit the camera's
 * filter block through one shared port. Run picks the language and opens the dialog; the init
 * message creates the pages, and tab changes, buttons and refreshes then go on to them. The host's
 * window handle links the threads: Initialise stores it, Refresh posts through it, and Run clears
 * it once the dialog has ended.
 */
#include "dialogs/filter_dialog.h"

#include "dialogs/dialog_language.h"
#include "dialogs/filter_dialog_templates.h"

namespace dialogs {
namespace {

constexpr int32_t kNeutralPercent = 100;
constexpr int32_t kUnityGrayGain = 128;
constexpr int32_t kDefaultBayerMode = 3;

}  // namespace

// Each page gets a callback into the other, so a Bayer mode chosen on one is checked on both. The
// image page's callback names m_grayPage before that is built, but runs only on a click; without a
// grey window ShowBayerMode does nothing.
FilterDialog::FilterDialog(FilterBlockPort& filter, const FilterEnableFlags& flags)
    : m_filter(filter),
      m_flags(flags),
      m_imagePage(filter, flags, [this](int32_t mode) { m_grayPage.ShowBayerMode(mode); }),
      m_grayPage(filter, [this](int32_t mode) { m_imagePage.ShowBayerMode(mode); }) {}

intptr_t FilterDialog::Run(HWND parent, uint32_t owner) {
  m_bJapanese = JapaneseDialogs();
  auto procedure = [this](HWND host, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    return Procedure(host, message, wParam, lParam);
  };
  const intptr_t result =
      tv::DialogBox(FilterHostTemplate(m_bJapanese), parent, procedure, 0, owner);
  m_hWnd.store(nullptr);
  return result;
}

void FilterDialog::Refresh() {
  // Posts with this dialog as the tag: refreshes the dialog has not come to yet are one.
  if (const HWND host = m_hWnd.load()) tv::PostMessage(host, kWmRefresh, 0, 0, this);
}

bool FilterDialog::Procedure(HWND host, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  switch (message) {
    case tv::kWmInitDialog:
      Initialise(host);
      return true;
    case tv::kWmNotify: {
      const auto* header = reinterpret_cast<const tv::NotifyHeader*>(lParam);
      if (header->idFrom != static_cast<uintptr_t>(kTabControl) ||
          header->code != tv::kTcnSelChange) {
        return false;
      }
      SelectTab();
      return true;
    }
    case tv::kWmDrawItem:
      DrawTab(*reinterpret_cast<const tv::DrawItem*>(lParam), m_brush);
      return true;
    case tv::kWmCommand:
      if (tv::HighWord(wParam) != tv::kBnClicked) return false;
      Command(tv::LowWord(wParam));
      return true;
    case kWmRefresh:
      RefreshPages();
      return true;
    default:
      return false;
  }
}

void FilterDialog::Initialise(HWND host) {
  m_hWnd.store(host);
  const HWND tab = tv::GetDlgItem(host, kTabControl);
  tv::TabInsertItem(tab, 0, "Image Filter");
  m_imagePage.Create(host, m_bJapanese, true);
  // ForColorMode sets this flag for modes 0 and 1 alone, so mode 3 gives a dialog with one tab.
  // m_bGrayPage takes Create's result, and the later steps ask it rather than the flag.
  if (m_flags.enabled[FilterEnableFlags::kGrayFilterTab]) {
    tv::TabInsertItem(tab, 1, "Gray Filter");
    m_bGrayPage = m_grayPage.Create(host, m_bJapanese, false);
  }
}

void FilterDialog::Command(int id) {
  const HWND host = m_hWnd.load();
  switch (id) {
    case tv::kIdOk:
      // The edits are read while the pages' windows are still there, so this comes before
      // EndDialog.
      m_imagePage.ReadBack();
      if (m_bGrayPage) m_grayPage.ReadBack();
      tv::EndDialog(host, tv::kIdOk);
      break;
    case tv::kIdCancel:
      tv::EndDialog(host, tv::kIdCancel);
      break;
    case kFilterDefaultButton:
      SetDefaults();
      break;
    default:
      break;
  }
}

void FilterDialog::SelectTab() {
  const int selected = tv::TabGetCurSel(tv::GetDlgItem(m_hWnd.load(), kTabControl));
  // With no tab selected, which the control reports as -1, both pages stay as they are.
  if (selected != 0 && selected != 1) return;
  m_imagePage.Show(selected == 0);
  if (m_bGrayPage) m_grayPage.Show(selected == 1);
}

// The grey settings are the grey page's: without it they stay. The grey filter mode and the
// auto-gain stay in any case.
void FilterDialog::SetDefaults() {
  const bool gray = m_bGrayPage;
  // The defaults go in within one Change, so no frame is processed with half of them.
  m_filter.Change([gray](FILTERBLOCK& block) {
    block.nBrightness = block.nContrast = block.nHue = block.nSaturation = block.nSharpness = 0;
    block.nBayerGainRed = block.nBayerGainGreen = block.nBayerGainBlue = kNeutralPercent;
    block.nGamma = kNeutralPercent;
    block.nBayerMode = kDefaultBayerMode;
    if (!gray) return;
    block.nGrayGainR = block.nGrayGainG1 = block.nGrayGainG2 = block.nGrayGainB = kUnityGrayGain;
    block.nGrayOffsetR = block.nGrayOffsetG1 = block.nGrayOffsetG2 = block.nGrayOffsetB = 0;
  });
  RefreshPages();
}

void FilterDialog::RefreshPages() {
  m_imagePage.Refresh();
  if (m_bGrayPage) m_grayPage.Refresh();
}

}  // namespace dialogs
