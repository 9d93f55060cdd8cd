#pragma once
#include <cstdint>

// What the camera's frame processing may do to the image filter dialog while it is open. The
// dialog runs on the application's thread; while it is open the camera holds it as m_pImageDlg,
// and white balance and grey gain use it from the acquisition thread to make the controls follow
// the settings they changed.

class FilterDialog {
 public:
  // Sets the controls again from the camera's filter block.
  virtual void Refresh() = 0;

 protected:
  ~FilterDialog() = default;
};
