/*
 * Paints the labels of an owner-drawn tab control and places dialog pages inside it.
 */
#include "dialogs/property_tab.h"

#include <utility>

namespace dialogs {
namespace {

constexpr int kPageLeft = 30;
constexpr int kPageTop = 25;

}  // namespace

void DrawTab(const tv::DrawItem& item, const ButtonFaceBrush& brush) {
  tv::FillRect(item.dc, item.rect, brush.Get());
  // Text drawn in opaque mode fills its own background, so this colour has to match the brush or
  // the label would stand on a patch.
  tv::SetBkColor(item.dc, tv::GetSysColor(tv::kColorBtnFace));
  tv::DrawText(item.dc, tv::TabGetItemText(item.item, item.itemId), item.rect,
               tv::kDtCenter | tv::kDtVCenter | tv::kDtSingleLine);
}

HWND CreatePageInTab(HWND host, const tv::DialogTemplate& page, tv::DialogProc proc, bool shown) {
  const HWND tab = tv::GetDlgItem(host, kTabControl);
  const HWND window = tv::CreateDialog(page, tab, std::move(proc));
  if (!window) return nullptr;
  tv::Rect rect{};
  tv::GetWindowRect(window, &rect);
  // Only the size comes from the window's rectangle; the position is relative to the tab control.
  tv::MoveWindow(window, kPageLeft, kPageTop, rect.Width(), rect.Height());
  tv::ShowWindow(window, shown);
  return window;
}

}  // namespace dialogs
