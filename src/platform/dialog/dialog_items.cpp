// The item calls: text, numbers, check state and enabling of a dialog's controls by id.
#include <mutex>

#include "platform/dialog/dialog.h"
#include "platform/dialog/dialog_delivery.h"
#include "platform/dialog/dialog_registry.h"
#include "platform/dialog/item_numbers.h"

namespace tv {
namespace {

bool ShowsText(ControlKind kind) {
  switch (kind) {
    case ControlKind::kEdit:
    case ControlKind::kCheckBox:
    case ControlKind::kRadioButton:
    case ControlKind::kPushButton:
    case ControlKind::kStatic:
    case ControlKind::kGroupBox:
      return true;
    default:
      return false;
  }
}

// Push buttons are left out: these are the kinds that carry a check state.
bool IsButton(ControlKind kind) {
  return kind == ControlKind::kCheckBox || kind == ControlKind::kRadioButton;
}

}  // namespace

HWND GetDlgItem(HWND dialog, int id) {
  DialogRegistry& registry = Dialogs();
  std::lock_guard lock(registry.mutex);
  const ControlRecord* item = registry.FindItem(dialog, id);
  return item ? item->window : nullptr;
}

int GetDlgCtrlID(HWND control) {
  DialogRegistry& registry = Dialogs();
  std::lock_guard lock(registry.mutex);
  const ControlRecord* record = registry.FindControl(control);
  return record ? record->id : 0;
}

bool SetDlgItemText(HWND dialog, int id, const std::string& text) {
  ControlNotice notice{};
  bool isEdit = false;
  {
    DialogRegistry& registry = Dialogs();
    std::lock_guard lock(registry.mutex);
    ControlRecord* item = registry.FindItem(dialog, id);
    // Refused on another thread because the notification below calls the procedure directly, on
    // whatever thread is running this.
    if (!item || !ShowsText(item->kind) || !registry.OnDialogThread(dialog)) return false;
    item->text = text;
    // Copied under the lock, since item points into the registry's map and may not be used once
    // the lock is released.
    notice = ControlNotice{item->holder, item->window, id};
    isEdit = item->kind == ControlKind::kEdit;
  }
  // Sent with the lock released, as the handler may call these item functions and they take the
  // same non-recursive mutex. It goes out even when the new text equals the old.
  if (isEdit) SendCommand(notice, kEnChange);
  return true;
}

std::string GetDlgItemText(HWND dialog, int id) {
  DialogRegistry& registry = Dialogs();
  std::lock_guard lock(registry.mutex);
  const ControlRecord* item = registry.FindItem(dialog, id);
  // Reads a control of any kind from any thread; an unknown id gives the same empty string as a
  // control without text.
  return item ? item->text : std::string();
}

bool SetDlgItemInt(HWND dialog, int id, int64_t value, bool isSigned) {
  // Goes through the text path, so for an edit the procedure has handled kEnChange before this
  // returns.
  return SetDlgItemText(dialog, id, FormatItemInt(value, isSigned));
}

int32_t GetDlgItemInt(HWND dialog, int id, bool* ok, bool isSigned) {
  int32_t value = 0;
  const bool parsed = ParseItemInt(GetDlgItemText(dialog, id), isSigned, &value);
  if (ok) *ok = parsed;
  // Zero also stands for text that does not parse, so only ok tells "0" from an empty edit. An
  // unsigned value keeps its bits: "4294967295" comes back as -1.
  return parsed ? value : 0;
}

bool CheckDlgButton(HWND dialog, int id, bool checked) {
  DialogRegistry& registry = Dialogs();
  std::lock_guard lock(registry.mutex);
  ControlRecord* item = registry.FindItem(dialog, id);
  if (!item || !IsButton(item->kind) || !registry.OnDialogThread(dialog)) return false;
  // Changes this one control and sends no notification; other radio buttons of the page keep their
  // state.
  item->checked = checked;
  return true;
}

bool IsDlgButtonChecked(HWND dialog, int id) {
  DialogRegistry& registry = Dialogs();
  std::lock_guard lock(registry.mutex);
  const ControlRecord* item = registry.FindItem(dialog, id);
  return item && IsButton(item->kind) && item->checked;
}

bool EnableWindow(HWND window, bool enable) {
  DialogRegistry& registry = Dialogs();
  std::lock_guard lock(registry.mutex);
  ControlRecord* record = registry.FindControl(window);
  // Only controls have a record here, so the handle of a dialog or page is refused.
  if (!record || !registry.OnDialogThread(window)) return false;
  record->enabled = enable;
  return true;
}

bool IsWindowEnabled(HWND window) {
  DialogRegistry& registry = Dialogs();
  std::lock_guard lock(registry.mutex);
  const ControlRecord* record = registry.FindControl(window);
  // A window that is no control has no enabled flag here and counts as enabled whenever IsWindow
  // accepts it.
  return record ? record->enabled : IsWindow(window);
}

}  // namespace tv
