#pragma once
#include <cstdint>
#include <functional>

#include "dialogs/filter_dialog_port.h"
#include "dialogs/filter_page.h"

namespace dialogs {

// The "Gray Filter" page, for the monochrome colour modes: the grey gains and offsets, the grey
// filter mode, the grey auto-gain and the Bayer Mode buttons, all enabled.
class GrayFilterPage final : public FilterPage {
 public:
  GrayFilterPage(FilterBlockPort& filter, std::function<void(int32_t)> bayerModeChosen);

  bool Create(HWND host, bool japanese, bool shown);
  // The rows' edits into the block.
  void ReadBack();

 private:
  void SetUpControls(const FILTERBLOCK& block) override;
  void ShowModes(const FILTERBLOCK& block) override;
  void Clicked(int id) override;
};

}  // namespace dialogs
