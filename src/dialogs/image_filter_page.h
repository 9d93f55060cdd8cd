#pragma once
#include <cstdint>
#include <functional>

#include "dialogs/filter_dialog_port.h"
#include "dialogs/filter_page.h"

namespace dialogs {

// The "Image Filter" page: brightness, contrast, hue, saturation, sharpness, the Bayer colour
// gains and gamma, each row enabled by its flag; automatic white balance and the Bayer Mode
// buttons, enabled by the white balance flag.
class ImageFilterPage final : public FilterPage {
 public:
  ImageFilterPage(FilterBlockPort& filter, const FilterEnableFlags& flags,
                  std::function<void(int32_t)> bayerModeChosen);

  bool Create(HWND host, bool japanese, bool shown);
  // The rows' edits, and the first checked Bayer Mode button when one is, into the block.
  void ReadBack();

 private:
  void SetUpControls(const FILTERBLOCK& block) override;
  void ShowModes(const FILTERBLOCK& block) override;
  void Clicked(int id) override;

  const FilterEnableFlags m_flags;
};

}  // namespace dialogs
