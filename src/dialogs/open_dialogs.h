#pragma once
#include <cstdint>

// What the camera's frame processing may do to a dialog while it is open. The dialogs run on the
// application's thread; while one is open the camera holds it as m_pAnalogDlg or m_pImageDlg, and
// automatic exposure, white balance and grey gain use these from the acquisition thread to make the
// controls follow the settings they changed.

namespace dialogs {

// Edit controls of the analog page that automatic exposure writes into.
inline constexpr int32_t kAnalogGlobalGainEdit = 1015;
inline constexpr int32_t kAnalogExposureEdit = 1027;

}  // namespace dialogs

class AnalogDialog {
 public:
  // Shows value as a signed number in the page's edit control; the page takes it as a change the
  // user made.
  virtual void SetDlgItemInt(int32_t controlId, int32_t value) = 0;

 protected:
  ~AnalogDialog() = default;
};

class FilterDialog {
 public:
  // Sets the controls again from the camera's filter block.
  virtual void Refresh() = 0;

 protected:
  ~FilterDialog() = default;
};
