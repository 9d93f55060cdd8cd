/*
 * Shows the grey gains and offsets and the grey filter mode, and starts or stops the automatic
 * grey gain. The base class handles the rows and the Bayer Mode buttons, and calls in here for
 * set-up, for checking the mode buttons and for clicks on other buttons, which change the block at
 * once through the port.
 */
#include "dialogs/gray_filter_page.h"

#include <utility>

#include "dialogs/filter_dialog_templates.h"

namespace dialogs {
namespace {

// There are no flags per row: the dialog makes this page only when the grey tab is enabled, and
// then every row is.
constexpr bool kAllRowsEnabled[kGrayFilterRowCount] = {true, true, true, true,
                                                       true, true, true, true};

}  // namespace

GrayFilterPage::GrayFilterPage(FilterBlockPort& filter,
                               std::function<void(int32_t)> bayerModeChosen)
    : FilterPage(filter, kGrayFilterRows, std::move(bayerModeChosen)) {}

bool GrayFilterPage::Create(HWND host, bool japanese, bool shown) {
  return FilterPage::Create(host, GrayFilterPageTemplate(japanese), shown);
}

void GrayFilterPage::ReadBack() {
  // One Change covers all eight rows, so a frame sees either none or all of the values read back.
  Filter().Change([this](FILTERBLOCK& block) { Rows().ReadBack(Window(), block); });
}

void GrayFilterPage::SetUpControls(const FILTERBLOCK& block) {
  const HWND page = Window();
  Rows().SetUp(page, block, kAllRowsEnabled);
  tv::CheckDlgButton(page, kAllFramesBox, false);
}

void GrayFilterPage::ShowModes(const FILTERBLOCK& block) {
  CheckModeButton(Window(), kGrayModeButtons, block.nGrayMode);
  CheckModeButton(Window(), kBayerModeButtons, block.nBayerMode);
}

// GrayGainAuto counts the frames still to measure: "Once" asks for one, "All frames" flips
// between -1 (every frame, counted down without end) and 0 (off) whatever the box shows.
void GrayFilterPage::Clicked(int id) {
  if (const int32_t mode = ModeOfButton(kGrayModeButtons, id); mode >= 0) {
    Filter().Change([mode](FILTERBLOCK& block) { block.nGrayMode = mode; });
  } else if (id == kOnceButton) {
    Filter().Change([](FILTERBLOCK& block) { block.nGrayGainAuto = 1; });
  } else if (id == kAllFramesBox) {
    // With a count of 1 still pending from "Once", a click gives 0 and the next one -1.
    Filter().Change(
        [](FILTERBLOCK& block) { block.nGrayGainAuto = block.nGrayGainAuto == 0 ? -1 : 0; });
  }
}

}  // namespace dialogs
