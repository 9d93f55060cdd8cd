#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/dialog/control_kind.h"
#include "platform/gdi/gdi.h"
#include "platform/window/window.h"
#include "tavro/platform.h"

// Modal dialog boxes built from templates held as data, with the common controls the library's
// property dialogs use. A dialog and each of its controls is a platform window (HWND), so the
// calls below take the handles a dialog procedure is given and fail harmlessly on a stale one.
//
// Threads: a modal dialog belongs to the thread that runs DialogBox; its dialog procedures run
// on that thread only, inside DialogBox's message loop. The item calls below that change a
// control work on that thread only (false, nothing changed, on any other); those that read work
// on any thread. Any other thread (the acquisition worker refreshing the controls) posts to the
// dialog or to one of its pages with PostMessage: the message is delivered to the dialog's
// procedure on the dialog's thread, never run on the poster's. A dialog, its pages and their
// controls share one queue, the loop's; a message posted to a control goes to the procedure of
// the dialog or page holding it.
namespace tv {

// --- Templates ---

// Style bits, the values of the system the templates come from. kWsVisible (window.h) and
// kWsDisabled apply to every kind.
constexpr uint32_t kWsDisabled = 0x08000000;
// Starts a group of controls, which runs in template order up to the next control with the bit:
// an automatic radio button unchecks only the others of its group. A dialog or page without it
// is one group. (A top-level window reads the same bit as its minimise box.)
constexpr uint32_t kWsGroup = 0x00020000;
constexpr uint32_t kEsNumber = 0x2000;         // edit: digits only
constexpr uint32_t kEsReadOnly = 0x0800;       // edit: the user cannot type
constexpr uint32_t kBsDefPushButton = 0x0001;  // push button: pressed by Enter
constexpr uint32_t kTcsOwnerDrawFixed = 0x2000;
constexpr uint32_t kUdsSetBuddyInt = 0x0002;  // up-down writes its position into the buddy
constexpr uint32_t kUdsAlignRight = 0x0004;
constexpr uint32_t kUdsArrowKeys = 0x0020;
constexpr uint32_t kUdsNoThousands = 0x0080;
constexpr uint32_t kTbsNoTicks = 0x0010;
constexpr uint32_t kTbsBoth = 0x0008;

// A rectangle in dialog units (a quarter of the font's average character width horizontally,
// an eighth of its height vertically). The font is fixed: 4 x 8 units are 6 x 13 pixels.
struct DialogUnits {
  int x, y, width, height;
};

struct ControlTemplate {
  ControlKind kind;
  int id;            // -1 for labels and group boxes nobody addresses
  std::string text;  // UTF-8
  DialogUnits rect;
  uint32_t style = kWsVisible;
};

struct DialogTemplate {
  int id;              // the resource number, for finding and for messages
  std::string title;   // UTF-8; a child page has none
  DialogUnits rect;    // x, y unused for a top-level dialog
  bool child = false;  // a page placed into another dialog with CreateDialog
  std::vector<ControlTemplate> controls;
};

// --- Messages a dialog procedure receives ---

constexpr uint32_t kWmClose = 0x0010;       // the close box; the default handling ends with 2
constexpr uint32_t kWmDrawItem = 0x002B;    // lParam: DrawItem*
constexpr uint32_t kWmNotify = 0x004E;      // lParam: NotifyHeader*
constexpr uint32_t kWmInitDialog = 0x0110;  // lParam: the init parameter of DialogBox/CreateDialog
constexpr uint32_t kWmCommand = 0x0111;     // wParam: id | notification << 16, lParam: control
constexpr uint32_t kWmHScroll = 0x0114;     // wParam: code | position << 16, lParam: control
constexpr uint32_t kWmVScroll = 0x0115;     // the same, from a vertical up-down
constexpr uint32_t kWmApp = 0x8000;         // first message number free for the dialogs' own use

// Notification codes of kWmCommand.
constexpr uint16_t kBnClicked = 0;
constexpr uint16_t kCbnSelChange = 1;
constexpr uint16_t kEnChange = 0x0300;
// Notification code of kWmNotify from a tab control.
constexpr int32_t kTcnSelChange = -551;
// Scroll codes (low word of wParam).
constexpr uint16_t kSbThumbPosition = 4;  // up-down stepped; the high word is the new position
constexpr uint16_t kTbThumbTrack = 5;     // trackbar dragged; the high word is the new position
constexpr uint16_t kTbEndTrack = 8;

constexpr int kIdOk = 1;
constexpr int kIdCancel = 2;

inline uintptr_t MakeWParam(uint16_t low, uint16_t high) {
  return static_cast<uintptr_t>(low) | (static_cast<uintptr_t>(high) << 16);
}
inline uint16_t LowWord(uintptr_t value) { return static_cast<uint16_t>(value & 0xFFFF); }
inline uint16_t HighWord(uintptr_t value) { return static_cast<uint16_t>((value >> 16) & 0xFFFF); }

struct NotifyHeader {
  HWND from;
  uintptr_t idFrom;
  int32_t code;
};

// What an owner-drawn tab asks its dialog to draw: one tab's rectangle in the tab control's
// device context.
struct DrawItem {
  int controlId;
  int itemId;  // tab index
  HWND item;   // the tab control
  HDC dc;
  Rect rect;
  bool selected;
};

// The dialog procedure: true when it handled the message. Bound to its dialog object by the
// caller (a lambda capturing it), so each open dialog reaches its own object.
using DialogProc =
    std::function<bool(HWND dialog, uint32_t message, uintptr_t wParam, intptr_t lParam)>;

// --- Running dialogs ---

// Runs the dialog modally over parent on the calling thread: creates it and its controls, sends
// kWmInitDialog with initParam, then delivers messages until the procedure calls EndDialog; the
// result given there, or 2 when the close box ends it unhandled. owner names the dialog for the
// automation interface (the camera handle). Without a display backend and with no automation
// attached (dialog_automation.h) the dialog is not shown and the result is 2 at once (said once
// per process on the standard error stream). -1 for a template that is not top-level. parent is
// where a display shows the dialog; headless it plays no part.
intptr_t DialogBox(const DialogTemplate& dialog, HWND parent, DialogProc proc,
                   intptr_t initParam = 0, uint32_t owner = 0);
// Ends the modal dialog that window belongs to (the dialog or one of its pages) with result; the
// loop returns once the current message has been handled. From another thread too (the loop
// wakes for it). false for a window of no dialog.
bool EndDialog(HWND dialog, intptr_t result);
// A page: a child dialog inside parent (a control or window of a running dialog), with its own
// procedure, hidden until ShowWindow; it receives kWmInitDialog with initParam before this
// returns. Its messages come through the same modal loop. null for a template that is not a
// child, a parent outside a dialog, or a call from another thread than the dialog's.
HWND CreateDialog(const DialogTemplate& page, HWND parent, DialogProc proc, intptr_t initParam = 0);

// Sends message to window's dialog procedure at once on the calling thread (the dialog's own);
// what the procedure returned. false, nothing sent, from any other thread.
bool SendDialogMessage(HWND window, uint32_t message, uintptr_t wParam, intptr_t lParam);

// --- Items of a dialog (by control id) ---

HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND control);
// Setting an edit's text sends kEnChange to its dialog, as a user's typing would.
bool SetDlgItemText(HWND dialog, int id, const std::string& text);
std::string GetDlgItemText(HWND dialog, int id);
// Writes value as a decimal number, taken as a 32-bit number of the kind asked (signed or
// unsigned). Items other than edits, buttons, statics and group boxes have no text (false).
bool SetDlgItemInt(HWND dialog, int id, int64_t value, bool isSigned);
// The leading decimal number of the item's text; *ok false when there is none (result 0) or it
// does not fit in 32 bits of the kind asked for.
int32_t GetDlgItemInt(HWND dialog, int id, bool* ok, bool isSigned);
bool CheckDlgButton(HWND dialog, int id, bool checked);
bool IsDlgButtonChecked(HWND dialog, int id);
bool EnableWindow(HWND window, bool enable);  // a dialog's control; disabled ones ignore acts
bool IsWindowEnabled(HWND window);            // any other window counts as enabled while it lives

// Trackbar. Its position always lies in its range: setting either clamps it. A minimum above
// the maximum is refused.
bool TrackbarSetRange(HWND trackbar, int32_t minimum, int32_t maximum);
bool TrackbarSetPos(HWND trackbar, int32_t position);
int32_t TrackbarGetPos(HWND trackbar);
bool TrackbarSetTickFrequency(HWND trackbar, int32_t frequency);

// Up-down. The buddy is an edit of the same dialog (null: none); with kUdsSetBuddyInt a step
// writes the new position into it as a plain signed number (which sends kEnChange). The range
// may run either way: a minimum above the maximum counts down.
bool UpDownSetBuddy(HWND upDown, HWND buddy);
bool UpDownSetRange(HWND upDown, int32_t minimum, int32_t maximum);
bool UpDownSetPos(HWND upDown, int32_t position);  // clamped; the buddy is not written
int32_t UpDownGetPos(HWND upDown);

// Drop-down list. Insert at index (-1: at the end): the index it went to, or -1 for an index
// past the end. The selected entry stays selected when others come or go before it; deleting it
// leaves none. Selecting -1 clears the selection, and so does an index of no entry (false).
// Changes made through these calls send no notification.
int ComboInsertString(HWND combo, int index, const std::string& text);
bool ComboDeleteString(HWND combo, int index);
bool ComboSetCurSel(HWND combo, int index);
int ComboGetCurSel(HWND combo);  // -1 for none
int ComboGetCount(HWND combo);

// Tab control. Insert as for a list; the first tab inserted is selected. Inserting and selecting
// draw the tabs again (kWmDrawItem to the dialog for each tab, tab i in the rectangle 100 i, 0,
// 100 (i + 1), 20 of the tab control's surface), and so does opening the dialog. They send no
// notification.
int TabInsertItem(HWND tab, int index, const std::string& text);
bool TabSetCurSel(HWND tab, int index);
int TabGetCurSel(HWND tab);
std::string TabGetItemText(HWND tab, int index);  // empty for no such tab

// Owner drawing, into the device context a kWmDrawItem brings (or any window's, gdi.h, which
// also has SetBkColor for the background of drawn texts).
using HBRUSH = struct TvBrush*;
constexpr int kColorBtnFace = 15;
uint32_t GetSysColor(int index);  // 0x00BBGGRR
HBRUSH CreateSolidBrush(uint32_t color);
bool DeleteBrush(HBRUSH brush);
bool FillRect(HDC dc, const Rect& rect, HBRUSH brush);
constexpr uint32_t kDtCenter = 0x0001;
constexpr uint32_t kDtVCenter = 0x0004;
constexpr uint32_t kDtSingleLine = 0x0020;
// Draws UTF-8 text into rect. Headless there is no font: the surface keeps the text, the rectangle
// as given and the background colour (DrawnTexts), which is what a reader of the dialog sees.
// FillRect paints a window's surface and takes away the texts lying within the rectangle.
bool DrawText(HDC dc, const std::string& text, const Rect& rect, uint32_t format);

}  // namespace tv
