/*
 * Draws the tabs of a tab control, either itself or by asking the control's holder. DrawTabs
 * copies what it needs from the control's record under the registry lock, then draws with the lock
 * released, so a procedure that handles kWmDrawItem can take that lock itself. Both ways of
 * drawing take each tab's place from TabItemRect.
 */
#include "platform/dialog/tab_drawing.h"

#include <mutex>
#include <string>
#include <vector>

#include "platform/dialog/dialog_delivery.h"
#include "platform/dialog/dialog_registry.h"

namespace tv {
namespace {

constexpr int kTabWidth = 100;
constexpr int kTabHeight = 20;

void DrawLabel(HDC dc, const Rect& rect, const std::string& label) {
  const HBRUSH face = CreateSolidBrush(GetSysColor(kColorBtnFace));
  FillRect(dc, rect, face);
  DeleteBrush(face);
  // The fill comes before the text because FillRect erases texts within the rectangle, and the
  // colour is set before DrawText because that records it with the text.
  SetBkColor(dc, GetSysColor(kColorBtnFace));
  DrawText(dc, label, rect, kDtCenter | kDtVCenter | kDtSingleLine);
}

}  // namespace

Rect TabItemRect(int index) {
  return Rect{index * kTabWidth, 0, (index + 1) * kTabWidth, kTabHeight};
}

void DrawTabs(HWND tab) {
  ControlNotice notice{};
  std::vector<std::string> labels;
  int selection = -1;
  bool ownerDrawn = false;
  {
    DialogRegistry& registry = Dialogs();
    std::lock_guard lock(registry.mutex);
    const ControlRecord* record = registry.FindControl(tab);
    if (!record || record->kind != ControlKind::kTab) return;
    notice = ControlNotice{record->holder, tab, record->id};
    labels = record->items;
    selection = record->selection;
    ownerDrawn = (record->style & kTcsOwnerDrawFixed) != 0;
  }
  const HDC dc = GetDC(tab);
  if (!dc) return;
  for (int index = 0; index < static_cast<int>(labels.size()); ++index) {
    if (!ownerDrawn) {
      DrawLabel(dc, TabItemRect(index), labels[index]);
      continue;
    }
    // item lives for this pass of the loop only, so the holder must not keep the pointer it
    // receives.
    DrawItem item{notice.id, index, tab, dc, TabItemRect(index), index == selection};
    SendToProcedure(notice.holder, kWmDrawItem, static_cast<uintptr_t>(notice.id),
                    reinterpret_cast<intptr_t>(&item));
  }
  ReleaseDC(tab, dc);
}

}  // namespace tv
