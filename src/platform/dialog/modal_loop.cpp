// Modal dialogs and their pages: windows and control records made from templates, and the loop
// that delivers a dialog's messages and runs the acts brought to its thread.
#include "platform/dialog/modal_loop.h"

#include <cstdio>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/dialog/dialog.h"
#include "platform/dialog/dialog_delivery.h"
#include "platform/dialog/dialog_registry.h"
#include "platform/dialog/dialog_units.h"
#include "platform/dialog/tab_drawing.h"
#include "platform/display/display_backend.h"
#include "platform/thread/thread.h"

namespace tv {
namespace {

constexpr uint32_t kDialogFrameStyle = kWsCaption | kWsSysMenu;
// Real time, not the process clock: a test that moves the clock must not time acts out.
constexpr auto kActLimit = std::chrono::seconds(10);

// The one place that decides whether anything is there to show a modal dialog: the automation
// interface, while one exists, or a display backend. Asked with the registry lock held, so that
// an automation object going away either closes the dialog or it is not shown at all.
bool SomethingShowsDialogs(const DialogRegistry& registry) {
  return registry.automations > 0 || Display() != nullptr;
}

// Tells the display backend, when there is one, about the dialog.
template <typename TellFn>
void TellDisplay(TellFn tell) {
  if (DisplayBackend* display = Display()) tell(*display);
}

void SayHeadlessCancelOnce() {
  static std::once_flag said;
  std::call_once(said, [] {
    std::fputs("tavro: no display and no dialog automation: dialog cancelled\n", stderr);
  });
}

ControlRecord MakeControlRecord(const ControlTemplate& control, HWND window, HWND holder) {
  ControlRecord record;
  record.kind = control.kind;
  record.id = control.id;
  record.window = window;
  record.holder = holder;
  record.style = control.style;
  // A list's or tab control's text is that of its selected entry.
  if (control.kind != ControlKind::kComboBox && control.kind != ControlKind::kTab) {
    record.text = control.text;
  }
  record.enabled = !(control.style & kWsDisabled);
  return record;
}

// Creates the windows of a template's controls inside holder and records them; false when a
// window cannot be made (those made so far go with the holder's window).
bool AddControls(const DialogTemplate& dialog, HWND holder, HWND modal) {
  std::vector<ControlRecord> records;
  for (const ControlTemplate& control : dialog.controls) {
    const Rect rect = DialogPixelRect(control.rect);
    WindowParams params;
    params.style = kWsChild | (control.style & kWsVisible);
    params.x = rect.left;
    params.y = rect.top;
    params.width = rect.Width();
    params.height = rect.Height();
    params.parent = holder;
    params.childId = control.id;
    params.queueOf = modal;
    params.dialogPart = true;
    const HWND window = CreateWindow(params);
    if (!window) return false;
    records.push_back(MakeControlRecord(control, window, holder));
  }
  DialogRegistry& registry = Dialogs();
  std::lock_guard lock(registry.mutex);
  DialogRecord* record = registry.FindDialog(holder);
  for (ControlRecord& control : records) {
    record->controls.push_back(control.window);
    registry.controls.emplace(control.window, std::move(control));
  }
  return true;
}

DialogRecord MakeDialogRecord(const DialogTemplate& dialog, HWND window, HWND modal,
                              DialogProc proc) {
  return DialogRecord{
      window, modal, dialog.id, dialog.title, std::make_shared<const DialogProc>(std::move(proc)),
      {},     {},    nullptr};
}

HWND CreateTopLevelWindow(const DialogTemplate& dialog) {
  Rect outer = DialogPixelRect(DialogUnits{0, 0, dialog.rect.width, dialog.rect.height});
  AdjustWindowRect(&outer, kDialogFrameStyle);
  WindowParams params;
  params.title = dialog.title;
  params.style = kDialogFrameStyle | kWsVisible;
  params.width = outer.Width();
  params.height = outer.Height();
  params.dialogPart = true;
  return CreateWindow(params);
}

// Takes a page out again whose controls could not all be made.
void DiscardPage(HWND page, HWND parent) {
  DestroyWindow(page);
  DialogRegistry& registry = Dialogs();
  std::lock_guard lock(registry.mutex);
  std::erase_if(registry.controls, [&](const auto& entry) { return entry.second.holder == page; });
  registry.dialogs.erase(page);
  std::erase(registry.HolderOf(parent)->pages, page);
}

// Registers the dialog for its loop, when something is there to show it; false when not.
bool RegisterModal(const DialogTemplate& dialog, HWND window, DialogProc proc, uint32_t owner) {
  DialogRegistry& registry = Dialogs();
  std::lock_guard lock(registry.mutex);
  if (!SomethingShowsDialogs(registry)) return false;
  DialogRecord record = MakeDialogRecord(dialog, window, window, std::move(proc));
  record.modalState = std::make_unique<ModalState>(
      ModalState{owner, CurrentThreadId(), ++registry.opened, false, false, 0, {}});
  registry.dialogs.emplace(window, std::move(record));
  return true;
}

// The dialog or page a message is for: the window it was posted to or the holder of that
// control; null when it is neither.
HWND ProcedureWindowOf(HWND window) {
  DialogRegistry& registry = Dialogs();
  std::lock_guard lock(registry.mutex);
  const DialogRecord* holder = registry.HolderOf(window);
  return holder ? holder->window : nullptr;
}

// Draws every tab control of the dialog and of its pages, as opening the dialog shows them: the
// dialog's first, then each page's in creation order.
void DrawAllTabs(HWND modal) {
  std::vector<HWND> tabs;
  {
    DialogRegistry& registry = Dialogs();
    std::lock_guard lock(registry.mutex);
    std::vector<HWND> holders{modal};
    for (size_t i = 0; i < holders.size(); ++i) {
      const DialogRecord* holder = registry.FindDialog(holders[i]);
      holders.insert(holders.end(), holder->pages.begin(), holder->pages.end());
      for (const HWND control : holder->controls) {
        if (registry.FindControl(control)->kind == ControlKind::kTab) tabs.push_back(control);
      }
    }
  }
  for (const HWND tab : tabs) DrawTabs(tab);
}

// Takes the next pending act of the dialog numbered up to upTo; false when there is none or the
// dialog has ended (then every pending act is taken into *failed).
bool NextAct(HWND modal, uint64_t upTo, PendingAct* next, std::deque<PendingAct>* failed) {
  DialogRegistry& registry = Dialogs();
  std::lock_guard lock(registry.mutex);
  ModalState* state = registry.FindDialog(modal)->modalState.get();
  if (state->ended) {
    std::move(state->acts.begin(), state->acts.end(), std::back_inserter(*failed));
    state->acts.clear();
    return false;
  }
  if (state->acts.empty() || state->acts.front().number > upTo) return false;
  *next = std::move(state->acts.front());
  state->acts.pop_front();
  return true;
}

// Runs the pending acts numbered up to upTo. Their wake-ups came after everything posted before
// them, so an act sees what those messages did.
void RunPendingActs(HWND modal, uint64_t upTo) {
  PendingAct act;
  std::deque<PendingAct> failed;
  while (NextAct(modal, upTo, &act, &failed)) act.completion->Finish(act.act());
  for (PendingAct& gone : failed) gone.completion->Finish(false);
}

// Whether the dialog has ended; *actsQueued: the number of the newest act queued so far.
bool Ended(HWND modal, uint64_t* actsQueued) {
  DialogRegistry& registry = Dialogs();
  std::lock_guard lock(registry.mutex);
  const ModalState* state = registry.FindDialog(modal)->modalState.get();
  *actsQueued = state->actsQueued;
  return state->ended;
}

void RunLoop(HWND modal) {
  uint64_t actsQueued = 0;
  TvMessage msg{};
  while (!Ended(modal, &actsQueued)) {
    if (!PeekMessage(&msg, modal)) {
      // Nothing is left unread, so whatever was posted before the acts queued until now has
      // been handled: they may run, also one whose wake-up a full queue dropped. Then the screen
      // catches up with what all of it changed.
      RunPendingActs(modal, actsQueued);
      TellDisplay([modal](DisplayBackend& display) { display.DialogChanged(modal); });
      if (Ended(modal, &actsQueued) || !GetMessage(&msg, modal, -1)) return;
    }
    if (msg.message == kWmWakeDialogLoop) {
      RunPendingActs(modal, msg.wParam);
    } else if (const HWND target = ProcedureWindowOf(msg.hwnd)) {
      SendToProcedure(target, msg.message, msg.wParam, msg.lParam);
    }
  }
}

// Takes the dialog out: acts still pending fail, its windows go, then its records, and waiters
// learn that it has closed. The result it ended with; -1 when its window went without EndDialog.
intptr_t CloseModal(HWND modal) {
  DialogRegistry& registry = Dialogs();
  intptr_t result = -1;
  {
    std::lock_guard lock(registry.mutex);
    ModalState* state = registry.FindDialog(modal)->modalState.get();
    if (state->ended) result = state->result;
    state->ended = true;
  }
  RunPendingActs(modal, UINT64_MAX);
  TellDisplay([modal](DisplayBackend& display) { display.DialogClosed(modal); });
  DestroyWindow(modal);
  {
    std::lock_guard lock(registry.mutex);
    std::erase_if(registry.controls, [&](const auto& entry) {
      const DialogRecord* holder = registry.FindDialog(entry.second.holder);
      return !holder || holder->modal == modal;
    });
    std::erase_if(registry.dialogs, [&](const auto& entry) { return entry.second.modal == modal; });
  }
  registry.changed.notify_all();
  return result;
}

// Queues act for the loop of window's dialog and wakes the loop; false when there is no such
// dialog or it has ended. On the loop's own thread nothing is queued (*onThisThread, act kept).
bool QueueAct(HWND window, std::function<bool()>& act,
              const std::shared_ptr<ActCompletion>& completion, bool* onThisThread) {
  HWND modal = nullptr;
  uint64_t number = 0;
  {
    DialogRegistry& registry = Dialogs();
    std::lock_guard lock(registry.mutex);
    const DialogRecord* holder = registry.HolderOf(window);
    ModalState* state = registry.ModalOf(window);
    if (!holder || !state || state->ended) return false;
    *onThisThread = state->thread == CurrentThreadId();
    if (*onThisThread) return true;
    number = ++state->actsQueued;
    state->acts.push_back(PendingAct{number, std::move(act), completion});
    modal = holder->modal;
  }
  PostMessage(modal, kWmWakeDialogLoop, static_cast<uintptr_t>(number), 0);
  return true;
}

}  // namespace

intptr_t DialogBox(const DialogTemplate& dialog, HWND parent, DialogProc proc, intptr_t initParam,
                   uint32_t owner) {
  if (dialog.child) return -1;
  const HWND window = CreateTopLevelWindow(dialog);
  if (!window) return -1;
  if (!RegisterModal(dialog, window, std::move(proc), owner)) {
    DestroyWindow(window);
    SayHeadlessCancelOnce();
    return kIdCancel;
  }
  if (AddControls(dialog, window, window)) {
    SendToProcedure(window, kWmInitDialog, 0, initParam);
    DrawAllTabs(window);
    DialogRegistry& registry = Dialogs();
    {
      std::lock_guard lock(registry.mutex);
      registry.FindDialog(window)->modalState->ready = true;
    }
    registry.changed.notify_all();
    TellDisplay(
        [window, parent](DisplayBackend& display) { display.DialogOpened(window, parent); });
    RunLoop(window);
  }
  return CloseModal(window);
}

HWND CreateDialog(const DialogTemplate& page, HWND parent, DialogProc proc, intptr_t initParam) {
  if (!page.child) return nullptr;
  HWND modal = nullptr;
  {
    DialogRegistry& registry = Dialogs();
    std::lock_guard lock(registry.mutex);
    const DialogRecord* holder = registry.HolderOf(parent);
    if (!holder || !registry.OnDialogThread(parent)) return nullptr;
    modal = holder->modal;
  }
  const Rect rect = DialogPixelRect(page.rect);
  WindowParams params;
  params.style = kWsChild;
  params.x = rect.left;
  params.y = rect.top;
  params.width = rect.Width();
  params.height = rect.Height();
  params.parent = parent;
  params.queueOf = modal;
  params.dialogPart = true;
  const HWND window = CreateWindow(params);
  if (!window) return nullptr;
  {
    DialogRegistry& registry = Dialogs();
    std::lock_guard lock(registry.mutex);
    registry.dialogs.emplace(window, MakeDialogRecord(page, window, modal, std::move(proc)));
    registry.HolderOf(parent)->pages.push_back(window);
  }
  if (!AddControls(page, window, modal)) {
    DiscardPage(window, parent);
    return nullptr;
  }
  SendToProcedure(window, kWmInitDialog, 0, initParam);
  return window;
}

bool RunOnDialogThread(HWND window, std::function<bool()> act) {
  const auto completion = std::make_shared<ActCompletion>();
  bool onThisThread = false;
  if (!QueueAct(window, act, completion, &onThisThread)) return false;
  return onThisThread ? act() : completion->Wait(kActLimit);
}

bool PostToDialogThread(HWND window, std::function<bool()> act) {
  bool onThisThread = false;
  if (!QueueAct(window, act, std::make_shared<ActCompletion>(), &onThisThread)) return false;
  return onThisThread ? act() : true;
}

}  // namespace tv
