/*
 * Moves the image filter settings between the filter block and the page's controls. The base class
 * supplies the rows and the block's port; this code adds the enable flags, the Bayer Mode buttons
 * and the two white balance controls. ReadBack writes the rows and the mode in one change, while a
 * click on a balance control changes the block directly.
 */
#include "dialogs/image_filter_page.h"

#include <span>
#include <utility>

#include "dialogs/filter_dialog_templates.h"

namespace dialogs {

ImageFilterPage::ImageFilterPage(FilterBlockPort& filter, const FilterEnableFlags& flags,
                                 std::function<void(int32_t)> bayerModeChosen)
    : FilterPage(filter, kImageFilterRows, std::move(bayerModeChosen)), m_flags(flags) {}

bool ImageFilterPage::Create(HWND host, bool japanese, bool shown) {
  return FilterPage::Create(host, ImageFilterPageTemplate(japanese), shown);
}

void ImageFilterPage::ReadBack() {
  const HWND page = Window();
  // Negative when no button is checked; the block then keeps the mode it has.
  const int32_t checked = CheckedMode(page, kBayerModeButtons);
  Filter().Change([&](FILTERBLOCK& block) {
    Rows().ReadBack(page, block);
    if (checked >= 0) block.nBayerMode = checked;
  });
}

void ImageFilterPage::SetUpControls(const FILTERBLOCK& block) {
  const HWND page = Window();
  // Only the leading kImageFilterRowCount flags belong to rows; the white balance flag is looked
  // up by its own index.
  Rows().SetUp(page, block, std::span(m_flags.enabled).first(kImageFilterRowCount));
  const bool whiteBalance = m_flags.enabled[FilterEnableFlags::kWhiteBalance];
  tv::EnableWindow(tv::GetDlgItem(page, kOnceButton), whiteBalance);
  tv::EnableWindow(tv::GetDlgItem(page, kAllFramesBox), whiteBalance);
  for (const int button : kBayerModeButtons) {
    tv::EnableWindow(tv::GetDlgItem(page, button), whiteBalance);
  }
  tv::CheckDlgButton(page, kAllFramesBox, false);
}

void ImageFilterPage::ShowModes(const FILTERBLOCK& block) {
  CheckModeButton(Window(), kBayerModeButtons, block.nBayerMode);
}

// "All frames" balances every frame while it is checked; "Once" asks for a single balance, which
// the measurement ends itself, and so is not "All frames".
void ImageFilterPage::Clicked(int id) {
  if (id == kAllFramesBox) {
    const bool allFrames = tv::IsDlgButtonChecked(Window(), kAllFramesBox);
    // Checking or clearing the box also drops a pending single balance.
    Filter().Change([allFrames](FILTERBLOCK& block) {
      block.nBayerGainAuto = allFrames ? 1 : 0;
      block.nBalanceOnce1 = block.nBalanceOnce2 = 0;
    });
  } else if (id == kOnceButton) {
    Filter().Change([](FILTERBLOCK& block) {
      // nBayerGainAuto is 1 here as with "All frames"; the once flags tell the two requests apart.
      block.nBayerGainAuto = 1;
      block.nBalanceOnce1 = block.nBalanceOnce2 = 1;
    });
    tv::CheckDlgButton(Window(), kAllFramesBox, false);
  }
}

}  // namespace dialogs
