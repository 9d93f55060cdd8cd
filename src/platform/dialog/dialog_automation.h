#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/dialog/control_kind.h"
#include "tavro/platform.h"

// Drives the modal dialogs of this process as a user would, from another thread: finds the open
// dialog of a camera, reads every control and acts on them. Each act reaches the dialog
// procedure, on the dialog's thread, as the message the act would produce, and returns once the
// procedure has handled it, so what the act changed can be read at once.
//
// While an automation object exists, DialogBox shows its dialogs to it instead of cancelling
// them at once on a machine without a display; when it is destroyed, dialogs still open are
// closed with their close box. One may exist at a time (while several do, the last one to go
// closes the dialogs).
//
// Threads: any thread may use it. An act from another thread than the dialog's waits for the
// dialog's loop to run it after every message posted to the dialog before it, up to 10 s of real
// time (false after that); on the dialog's own thread it runs at once. Reading takes the
// controls as they are at that moment.
//
// Only what this header declares is needed to use it (tests see no other platform header).
namespace tv {

// Pixels, right and bottom exclusive.
struct AutomationRect {
  int32_t left, top, right, bottom;
};

// What a reader of one control sees.
struct ControlState {
  ControlKind kind;
  int id;
  HWND window;
  std::string text;  // edits, buttons, statics, group boxes; the selected entry of a list or tab
  bool enabled;
  bool visible;      // the control and its page are shown
  bool checked;      // check boxes and radio buttons
  int32_t position;  // trackbar and up-down
  int32_t minimum, maximum;
  int32_t tickFrequency;           // trackbar
  HWND buddy;                      // up-down
  std::vector<std::string> items;  // list entries or tab labels, in index order
  int selection;                   // list or tab; -1 for none
  uint32_t style;
  AutomationRect placed;  // in the client area of its top-level dialog, as a display shows it
};

// One open dialog or page.
struct DialogState {
  HWND window;
  int templateId;
  std::string title;
  bool visible;
  AutomationRect client;    // a page: inside its parent; a top-level dialog: (0, 0, size)
  std::vector<HWND> pages;  // child dialogs created with CreateDialog, in creation order
};

class DialogAutomation {
 public:
  DialogAutomation();
  ~DialogAutomation();
  DialogAutomation(const DialogAutomation&) = delete;
  DialogAutomation& operator=(const DialogAutomation&) = delete;

  // The modal dialog open for owner (the camera handle given to DialogBox; the newest when
  // there are several), waiting up to timeoutMs for one to open; null when none opened in that
  // time. A dialog counts as open once its procedure has handled kWmInitDialog.
  HWND WaitForDialog(uint32_t owner, int timeoutMs);
  // Waits until the dialog has ended; false when it is still open after timeoutMs.
  bool WaitForClose(HWND dialog, int timeoutMs);

  // Reading. A dialog's controls are its own, not its pages' (the pages have ids in common).
  bool ReadDialog(HWND dialog, DialogState* state);
  // The page of dialog made from templateId; null when there is none.
  HWND FindPage(HWND dialog, int templateId);
  bool ReadControl(HWND dialog, int id, ControlState* state);
  std::vector<ControlState> ReadControls(HWND dialog);
  // The texts drawn into a control (an owner-drawn tab's labels), with where they went.
  struct DrawnText {
    std::string text;
    AutomationRect rect;
    uint32_t background;
  };
  std::vector<DrawnText> DrawnTexts(HWND control);

  // Acting. false, with nothing sent, when the dialog or the control is not there, or the
  // control is disabled, hidden or of another kind.
  // A push button, check box or radio button (a radio button checks itself and unchecks the
  // others of its page).
  bool Click(HWND dialog, int id);
  // Replaces an edit's text as typed (kEnChange); refused for a read-only edit, and for a
  // digits-only edit when text has anything but digits.
  bool Type(HWND dialog, int id, const std::string& text);
  // Drags a trackbar to position (clamped to its range): kWmHScroll with kTbThumbTrack, then
  // kTbEndTrack.
  bool MoveTrackbar(HWND dialog, int id, int32_t position);
  // Steps an up-down by steps (negative: down), clamped to its range; with kUdsSetBuddyInt the
  // buddy edit takes the new position, then kWmVScroll with kSbThumbPosition.
  bool StepUpDown(HWND dialog, int id, int steps);
  // Picks entry index of a drop-down list (kCbnSelChange).
  bool PickListEntry(HWND dialog, int id, int index);
  // Picks tab index (kWmNotify with kTcnSelChange; the tabs are drawn again).
  bool PickTab(HWND dialog, int id, int index);
  // Enter presses the default push button (kBsDefPushButton; refused when there is none shown
  // and enabled); Escape is the Cancel command (id 2, lParam the Cancel button if there is one).
  // Both act on the top-level dialog of a page given.
  bool PressEnter(HWND dialog);
  bool PressEscape(HWND dialog);
  // The window's close box (kWmClose; unhandled, it ends the dialog with 2).
  bool Close(HWND dialog);
};

}  // namespace tv
