#pragma once
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/dialog/dialog.h"

// The dialog manager's records: every open dialog and page with its procedure, and the state of
// every control (the headless backend keeps it here and nowhere else).
namespace tv {

// The loop's own message: wakes a modal loop for an EndDialog from another thread, or for the
// pending acts up to the number in wParam. Below kWmApp, so no dialog's own message has its
// number; never reaches a procedure.
constexpr uint32_t kWmWakeDialogLoop = 0x7FFF;

struct ControlRecord {
  ControlKind kind;
  int id;
  HWND window;
  HWND holder;  // the dialog or page whose template made it: its notifications go there
  uint32_t style;
  std::string text;
  bool enabled;
  bool checked = false;
  int32_t position = 0;  // trackbar and up-down, always within the range
  int32_t minimum = 0, maximum = 100;
  int32_t tickFrequency = 1;
  HWND buddy = nullptr;            // up-down: an edit of the same holder
  std::vector<std::string> items;  // list entries or tab labels
  int selection = -1;
};

// An up-down's range may run either way (minimum above maximum counts down), a trackbar's not:
// value clamped to the range.
inline int32_t ClampToRange(int64_t value, int32_t minimum, int32_t maximum) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(value, std::min(minimum, maximum), std::max(minimum, maximum)));
}

// Where an act waiting for a dialog's thread learns its outcome.
class ActCompletion {
 public:
  void Finish(bool result);
  // The act's result; false when it has not finished within limit.
  bool Wait(std::chrono::milliseconds limit);

 private:
  // mutex_ guards done_ and result_; the act's thread finishes, the waiting thread reads.
  std::mutex mutex_;
  std::condition_variable finished_;
  bool done_ = false;
  bool result_ = false;
};

struct PendingAct {
  uint64_t number;  // the loop runs it when the wake-up posted with this number comes
  std::function<bool()> act;
  std::shared_ptr<ActCompletion> completion;
};

// What the loop of a top-level dialog keeps.
struct ModalState {
  uint32_t owner;      // the camera handle given to DialogBox
  uint32_t thread;     // the thread running the loop: the only one that calls the procedures
  uint64_t order;      // opening order, so the newest dialog of an owner is found first
  bool ready = false;  // initialised: the automation interface may find it
  bool ended = false;
  intptr_t result = 0;
  std::deque<PendingAct> acts;  // in order of their numbers
  uint64_t actsQueued = 0;      // the number of the newest act
};

// A top-level dialog or a page.
struct DialogRecord {
  HWND window;
  HWND modal;  // the top-level dialog whose loop delivers this one's messages (itself for it)
  int templateId;
  std::string title;
  std::shared_ptr<const DialogProc> proc;
  std::vector<HWND> controls;              // template order
  std::vector<HWND> pages;                 // creation order
  std::unique_ptr<ModalState> modalState;  // top-level dialogs only
};

// Thread rules: mutex guards every member. It is held only for short reads and changes, never
// while a dialog procedure runs (procedures call the item calls and re-enter through the
// notifications those send) nor while anything is waited for but `changed`. Under it the window
// registry's lock may be taken (visibility), never the other way round. Records point at each
// other by handle, so nothing keeps a pointer into the maps past the lock.
class DialogRegistry {
 public:
  std::mutex mutex;
  std::condition_variable changed;  // a dialog became ready or went away
  std::unordered_map<HWND, DialogRecord> dialogs;
  std::unordered_map<HWND, ControlRecord> controls;
  int automations = 0;  // live automation objects
  uint64_t opened = 0;  // dialogs opened so far

  DialogRecord* FindDialog(HWND window);
  ControlRecord* FindControl(HWND window);
  // The dialog or page a window is, or holds it as a control; null for any other window.
  DialogRecord* HolderOf(HWND window);
  // The loop state of the top-level dialog a window belongs to; null when there is none.
  ModalState* ModalOf(HWND window);
  // A control of the dialog or page by id (its own controls, not its pages').
  ControlRecord* FindItem(HWND dialog, int id);
  // Whether the calling thread is the one of the dialog the window belongs to.
  bool OnDialogThread(HWND window);
};

// Never destroyed: threads may still post to dialogs while the process exits.
DialogRegistry& Dialogs();

// Runs change on a control of kind under the lock, on the dialog's thread only; false for
// another thread, an unknown control or one of another kind, else what change returned.
template <typename ChangeFn>
bool ChangeControl(HWND control, ControlKind kind, ChangeFn change) {
  DialogRegistry& registry = Dialogs();
  std::lock_guard lock(registry.mutex);
  ControlRecord* record = registry.FindControl(control);
  if (!record || record->kind != kind || !registry.OnDialogThread(control)) return false;
  return change(*record);
}

// Reads a control of kind under the lock, from any thread; fallback when there is no such one.
template <typename Result, typename ReadFn>
Result ReadControlOf(HWND control, ControlKind kind, Result fallback, ReadFn read) {
  DialogRegistry& registry = Dialogs();
  std::lock_guard lock(registry.mutex);
  const ControlRecord* record = registry.FindControl(control);
  return record && record->kind == kind ? read(*record) : fallback;
}

}  // namespace tv
