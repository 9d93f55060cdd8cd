#pragma once
#include <cstdint>

#include "platform/dialog/dialog.h"

// What the three property dialogs share: a host with one owner-drawn tab control (id 1001) whose
// tabs are drawn on the button face, and pages placed inside it.
namespace dialogs {

inline constexpr int kTabControl = 1001;

// The button-face brush a host draws its tabs with: made with the host, deleted with it.
class ButtonFaceBrush {
 public:
  ButtonFaceBrush() : m_hBrush(tv::CreateSolidBrush(tv::GetSysColor(tv::kColorBtnFace))) {}
  ~ButtonFaceBrush() { tv::DeleteBrush(m_hBrush); }
  ButtonFaceBrush(const ButtonFaceBrush&) = delete;
  ButtonFaceBrush& operator=(const ButtonFaceBrush&) = delete;

  tv::HBRUSH Get() const { return m_hBrush; }

 private:
  tv::HBRUSH m_hBrush;
};

// A host's handling of kWmDrawItem for its tab: fills the tab's rectangle with the brush, sets
// the text background to the button face and draws the tab's label centred in the rectangle.
void DrawTab(const tv::DrawItem& item, const ButtonFaceBrush& brush);

// Creates page from its template as a child of the host's tab control, at (30, 25) pixels inside
// it with the template's size; shown or hidden. null when it cannot be made.
HWND CreatePageInTab(HWND host, const tv::DialogTemplate& page, tv::DialogProc proc, bool shown);

}  // namespace dialogs
