/*
 * Keeps the live windows in one registry keyed by handle and carries out window and message calls
 * as short lookups under its mutex. An entry holds geometry, style and parent by value, but its
 * queue and surface through shared pointers, so a caller can copy a pointer, release the lock and
 * then wait or read pixels. The display backend is likewise called after the lock is released,
 * with values copied while it was held. Destroying a window first removes its whole subtree from
 * the registry, then closes queues and surfaces, then tells the backend.
 */
#include "platform/window/window.h"

#include <climits>

#include <algorithm>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/display/display_backend.h"
#include "platform/gdi/gdi.h"
#include "platform/window/message_queue.h"
#include "platform/window/window_frame.h"
#include "platform/window/window_surface.h"

namespace tv {
namespace {

// One registry entry. While it is in the map it is read and changed only under the registry mutex;
// whatever is needed after unlocking is copied out first.
struct Window {
  std::string className;
  std::string title;
  uint32_t style = 0;
  Rect outer{};
  // Derived from outer and style by Place; not set on its own.
  int clientWidth = 0, clientHeight = 0;
  HWND parent = nullptr;
  int childId = 0;
  // Shared so that a reader waiting in Take keeps the queue alive after the window has left the
  // registry.
  std::shared_ptr<MessageQueue> queue = std::make_shared<MessageQueue>();
  bool ownsQueue = true;                   // false when it shares another window's queue
  std::shared_ptr<WindowSurface> surface;  // null for a message-only window
  bool dialogPart = false;
  // Kept apart from kWsVisible, so restoring a window brings back whatever shown state it had.
  bool minimised = false;

  // Whether a display backend shows it as a plain window.
  bool OnDisplay() const { return surface && !dialogPart; }
  // A self-contained copy for telling the backend after unlocking. It pairs the outer rectangle's
  // corner with the client size, not the outer size.
  DisplayWindow Described(HWND handle) const {
    return DisplayWindow{handle,    parent,      title,        outer.left,
                         outer.top, clientWidth, clientHeight, (style & kWsVisible) != 0};
  }
};

// Live windows by handle, and the registered class names. Handles are never reused, so a
// destroyed window's handle stays unknown for good.
class WindowRegistry {
 public:
  // The caller locks this around every use of the members and methods here; none of them locks by
  // itself.
  std::mutex mutex;
  std::unordered_map<HWND, Window> windows;
  std::unordered_set<std::string> classes;

  // Steps before returning, so the first handle is 0x10010.
  HWND NewHandle() {
    nextId_ += 0x10;
    return reinterpret_cast<HWND>(nextId_);
  }

  // The pointer may be used only while the mutex stays held, since another thread could destroy
  // the window right after.
  Window* Find(HWND handle) {
    auto it = windows.find(handle);
    return it == windows.end() ? nullptr : &it->second;
  }

  bool ClassInUse(const std::string& className) const {
    return std::any_of(windows.begin(), windows.end(),
                       [&](const auto& entry) { return entry.second.className == className; });
  }

 private:
  uintptr_t nextId_ = 0x10000;
};

// Never destroyed: worker threads may still post or draw while the process exits.
WindowRegistry& Registry() {
  static WindowRegistry* registry = new WindowRegistry;
  return *registry;
}

// Messages posted to no window; each thread reads only its own.
MessageQueue& ThreadQueue() {
  thread_local MessageQueue queue;
  return queue;
}

// Applies the outer rectangle and derives the client size from the style's frame.
// A placement whose size is not negative, whose far edges fit an int and whose area is within
// the picture bound.
bool IsPlacement(int64_t x, int64_t y, int64_t width, int64_t height) {
  // The 64-bit parameters keep the sums and the product from wrapping. For example, x = 2147483000
  // with width 1000 gives 2147484000, which is past INT32_MAX (2147483647) and is refused.
  return width >= 0 && height >= 0 && x + width <= INT32_MAX && y + height <= INT32_MAX &&
         width * height <= kMaxPicturePixels;
}

// Keeps the outer rectangle, the client size and the surface size in step, so every change of
// geometry goes through here. The client size stops at 0: if the insets were 4 on each side, an
// outer width of 5 would give 0, not -3. For a window already in the registry the caller holds the
// lock.
void Place(Window* window, const Rect& outer) {
  FrameInsets insets;
  FrameInsetsOf(window->style, &insets);
  window->outer = outer;
  window->clientWidth = std::max(0, outer.Width() - insets.left - insets.right);
  window->clientHeight = std::max(0, outer.Height() - insets.top - insets.bottom);
  if (window->surface) window->surface->Resize(window->clientWidth, window->clientHeight);
}

// Reads a property of a live window under the registry lock; fallback for any other handle.
template <typename Result, typename ReadFn>
Result ReadWindow(HWND handle, Result fallback, ReadFn read) {
  WindowRegistry& registry = Registry();
  std::lock_guard lock(registry.mutex);
  const Window* window = registry.Find(handle);
  // read runs with the lock held, so it must return a copy and must not call a function that takes
  // the registry lock again.
  return window ? read(*window) : fallback;
}

// Runs fn on the window's queue (null: the calling thread's) outside the registry lock, so a
// waiting reader holds up no other window; fallback for an unknown window.
template <typename Result, typename QueueFn>
Result OnQueue(HWND handle, Result fallback, QueueFn fn) {
  if (!handle) return fn(ThreadQueue());
  // This copy of the pointer keeps the queue alive while fn runs, even if the window is destroyed
  // meanwhile; fn then works on a closed queue if that window owned it.
  const std::shared_ptr<MessageQueue> queue = ReadWindow(
      handle, std::shared_ptr<MessageQueue>(), [](const Window& window) { return window.queue; });
  return queue ? fn(*queue) : fallback;
}

// Enters a new window and tells the display backend about it, outside the registry lock (the
// backend reads windows back). The window may be gone again by the time the backend hears of it;
// it then ignores the handle.
HWND Announced(WindowRegistry& registry, std::unique_lock<std::mutex> lock, HWND handle,
               Window window) {
  // Both values have to be taken before the move below empties the window.
  const bool onDisplay = window.OnDisplay();
  const DisplayWindow described = window.Described(handle);
  registry.windows.emplace(handle, std::move(window));
  lock.unlock();
  if (DisplayBackend* display = onDisplay ? Display() : nullptr) display->WindowCreated(described);
  return handle;
}

// Tells the display backend, if there is one, about a change of a window it shows.
template <typename TellFn>
void TellDisplay(bool onDisplay, TellFn tell) {
  if (!onDisplay) return;
  if (DisplayBackend* display = Display()) tell(*display);
}

}  // namespace

bool RegisterWindowClass(const std::string& className) {
  // An empty name is refused because CreateWindow reads it as the plain class, which needs no
  // registration.
  if (className.empty()) return false;
  WindowRegistry& registry = Registry();
  std::lock_guard lock(registry.mutex);
  // False when the name was already registered.
  return registry.classes.insert(className).second;
}

bool UnregisterWindowClass(const std::string& className) {
  WindowRegistry& registry = Registry();
  std::lock_guard lock(registry.mutex);
  // Like the system's: a class that live windows still use stays registered.
  if (registry.ClassInUse(className)) return false;
  return registry.classes.erase(className) == 1;
}

bool IsWindowClassRegistered(const std::string& className) {
  WindowRegistry& registry = Registry();
  std::lock_guard lock(registry.mutex);
  return registry.classes.count(className) == 1;
}

HWND CreateWindow(const WindowParams& params) {
  FrameInsets insets;
  // These checks need no registry and run before locking. FrameInsetsOf serves here as the check
  // of the style; Place computes the insets again for its own use.
  if (!IsPlacement(params.x, params.y, params.width, params.height) ||
      !FrameInsetsOf(params.style, &insets)) {
    return nullptr;
  }
  if ((params.style & kWsChild) && !params.parent) return nullptr;
  WindowRegistry& registry = Registry();
  // Held from the parent and class checks until Announced has entered the window. Otherwise the
  // parent could be destroyed in between, leaving a child that the descent in DestroyWindow would
  // never reach.
  std::unique_lock lock(registry.mutex);
  if (!params.className.empty() && registry.classes.count(params.className) == 0) return nullptr;
  if (params.parent && !registry.Find(params.parent)) return nullptr;
  const Window* queueOwner = params.queueOf ? registry.Find(params.queueOf) : nullptr;
  if (params.queueOf && !queueOwner) return nullptr;

  Window window;
  window.className = params.className;
  window.title = params.title;
  window.style = params.style;
  window.parent = params.parent;
  window.childId = params.childId;
  if (queueOwner) {
    // If the named window itself shares a queue, this is that same queue, so a chain of windows
    // ends at the one that made it.
    window.queue = queueOwner->queue;
    window.ownsQueue = false;
  }
  window.dialogPart = params.dialogPart;
  // Starts empty; Place then resizes it to the client size.
  window.surface = std::make_shared<WindowSurface>(0, 0);
  Place(&window, Rect{params.x, params.y, params.x + params.width, params.y + params.height});
  const HWND handle = registry.NewHandle();
  return Announced(registry, std::move(lock), handle, std::move(window));
}

HWND CreateMessageOnlyWindow() {
  WindowRegistry& registry = Registry();
  std::lock_guard lock(registry.mutex);
  const HWND handle = registry.NewHandle();
  // Without a surface the window is refused by the move, resize, minimise and show calls, is never
  // visible and is not announced to the backend.
  registry.windows.emplace(handle, Window{});
  return handle;
}

bool DestroyWindow(HWND handle) {
  WindowRegistry& registry = Registry();
  std::vector<Window> destroyed;
  // doomed, destroyed and onDisplay run in parallel: index i means the same window in all three.
  std::vector<HWND> doomed{handle};
  std::vector<bool> onDisplay;
  {
    std::lock_guard lock(registry.mutex);
    if (!registry.Find(handle)) return false;
    // The window and every descendant: collect breadth-first, then take them out.
    for (size_t i = 0; i < doomed.size(); ++i) {
      // Found children are appended and examined by later rounds of the outer loop. A window with
      // a child and a grandchild grows the list from one to two to three entries. Indexing is
      // needed because push_back may move the elements. The loop ends because a parent must exist
      // before its child and is never changed, so there are no cycles.
      for (const auto& [child, window] : registry.windows) {
        if (window.parent == doomed[i]) doomed.push_back(child);
      }
    }
    for (HWND h : doomed) {
      // Extracting instead of erasing keeps the queue and surface pointers for the closing step
      // after the lock is released.
      auto node = registry.windows.extract(h);
      onDisplay.push_back(node.mapped().OnDisplay());
      destroyed.push_back(std::move(node.mapped()));
    }
  }
  // The handles are already unknown here, so no new call can find these windows. Closing wakes
  // readers still waiting on a queue.
  for (Window& window : destroyed) {
    // A control or page that shares a dialog's queue must leave it open, or destroying one control
    // would end the dialog's message loop.
    if (window.ownsQueue) window.queue->Close();
    if (window.surface) window.surface->Close();
  }
  // Goes in the order of collection, so the backend hears of a parent before its children.
  for (size_t i = 0; i < doomed.size(); ++i) {
    TellDisplay(onDisplay[i],
                [h = doomed[i]](DisplayBackend& display) { display.WindowDestroyed(h); });
  }
  return true;
}

bool IsWindow(HWND handle) {
  return ReadWindow(handle, false, [](const Window&) { return true; });
}

std::string GetWindowTitle(HWND handle) {
  return ReadWindow(handle, std::string(), [](const Window& window) { return window.title; });
}

uint32_t GetWindowStyle(HWND handle) {
  // 0 is returned for an unknown handle but is also a valid style; IsWindow tells the two apart.
  return ReadWindow(handle, uint32_t{0}, [](const Window& window) { return window.style; });
}

int GetWindowChildId(HWND handle) {
  return ReadWindow(handle, 0, [](const Window& window) { return window.childId; });
}

HWND GetParentWindow(HWND handle) {
  // Null both for a window without a parent and for an unknown handle.
  return ReadWindow(handle, HWND{nullptr}, [](const Window& window) { return window.parent; });
}

bool GetWindowRect(HWND handle, Rect* rect) {
  if (!rect) return false;
  // The caller's rectangle is left unchanged when the window is unknown.
  return ReadWindow(handle, false, [rect](const Window& window) {
    *rect = window.outer;
    return true;
  });
}

bool GetClientRect(HWND handle, Rect* rect) {
  if (!rect) return false;
  return ReadWindow(handle, false, [rect](const Window& window) {
    *rect = Rect{0, 0, window.clientWidth, window.clientHeight};
    return true;
  });
}

bool MoveWindow(HWND handle, int x, int y, int width, int height) {
  if (!IsPlacement(x, y, width, height)) return false;
  DisplayWindow placed{};
  bool onDisplay = false;
  {
    WindowRegistry& registry = Registry();
    std::lock_guard lock(registry.mutex);
    Window* window = registry.Find(handle);
    if (!window || !window->surface) return false;
    Place(window, Rect{x, y, x + width, y + height});
    // Copied under the lock, so the corner and size told to the backend belong to the same
    // placement.
    placed = window->Described(handle);
    onDisplay = window->OnDisplay();
  }
  TellDisplay(onDisplay, [&placed](DisplayBackend& display) {
    display.WindowPlaced(placed.window, placed.x, placed.y, placed.clientWidth,
                         placed.clientHeight);
  });
  return true;
}

bool ResizeClientArea(HWND handle, int width, int height) {
  if (width < 0 || height < 0) return false;
  WindowRegistry& registry = Registry();
  std::lock_guard lock(registry.mutex);
  Window* window = registry.Find(handle);
  if (!window || !window->surface) return false;
  // Works outwards from the client size: if the insets were 4 and 4, a client width of 100 would
  // give an outer width of 108, from which Place takes the 8 off again. The top-left corner stays
  // where it is.
  FrameInsets insets;
  FrameInsetsOf(window->style, &insets);
  const Rect& outer = window->outer;
  // The int64_t operands make these sums 64-bit. The check has to precede the int sums below,
  // which could otherwise overflow.
  if (!IsPlacement(outer.left, outer.top, int64_t{insets.left} + width + insets.right,
                   int64_t{insets.top} + height + insets.bottom)) {
    return false;
  }
  Place(window, Rect{outer.left, outer.top, outer.left + insets.left + width + insets.right,
                     outer.top + insets.top + height + insets.bottom});
  // The backend is not told, since this call is how it reports a size the user has already given
  // the window.
  return true;
}

bool SetWindowMinimised(HWND handle, bool minimised) {
  WindowRegistry& registry = Registry();
  std::lock_guard lock(registry.mutex);
  Window* window = registry.Find(handle);
  if (!window || !window->surface) return false;
  window->minimised = minimised;
  return true;
}

bool ShowWindow(HWND handle, bool show) {
  bool onDisplay = false;
  {
    WindowRegistry& registry = Registry();
    std::lock_guard lock(registry.mutex);
    Window* window = registry.Find(handle);
    if (!window || !window->surface) return false;
    // Changes this window's bit only. Children keep theirs, and IsWindowVisible accounts for a
    // hidden parent by walking up.
    window->style = show ? window->style | kWsVisible : window->style & ~kWsVisible;
    onDisplay = window->OnDisplay();
  }
  TellDisplay(onDisplay,
              [handle, show](DisplayBackend& display) { display.WindowShown(handle, show); });
  return true;
}

HWND WrapNativeWindow(uint64_t nativeId, std::string* reason) {
  DisplayBackend* display = Display();
  if (!display) {
    *reason = "no display: set DISPLAY (and leave TAVRO_DISPLAY unset) to embed in a native window";
    return nullptr;
  }
  int width = 0, height = 0;
  // Asked before a handle exists, so a failure leaves nothing to undo in the registry.
  if (!display->NativeWindowSize(nativeId, &width, &height, reason)) return nullptr;
  Window window;
  window.title = "native window";
  // No caption or border bits, so the native size serves as both the outer and the client size.
  window.style = kWsVisible;
  window.surface = std::make_shared<WindowSurface>(0, 0);
  Place(&window, Rect{0, 0, width, height});
  HWND handle = nullptr;
  {
    // Not announced as a window of its own: the backend learns that it stands for the native one.
    WindowRegistry& registry = Registry();
    std::lock_guard lock(registry.mutex);
    handle = registry.NewHandle();
    registry.windows.emplace(handle, std::move(window));
  }
  // Comes after the window is entered, so the backend can already look the handle up, and outside
  // the lock, so that lookup does not deadlock.
  display->NativeWindowWrapped(handle, nativeId);
  return handle;
}

bool IsWindowVisible(HWND handle) {
  WindowRegistry& registry = Registry();
  std::lock_guard lock(registry.mutex);
  // Climbs from the window to its topmost ancestor under one lock, so the whole chain is judged at
  // one moment. The first hidden, minimised or surfaceless window ends it with false; true needs a
  // window without a parent to be reached.
  for (const Window* window = registry.Find(handle); window;
       window = window->parent ? registry.Find(window->parent) : nullptr) {
    if (!window->surface || !(window->style & kWsVisible) || window->minimised) return false;
    if (!window->parent) return true;
  }
  return false;  // unknown window, or an ancestor that no longer exists
}

bool SetFocus(HWND handle) { return IsWindow(handle); }

bool UpdateWindow(HWND handle) { return IsWindow(handle); }

bool PostMessage(HWND handle, uint32_t message, uintptr_t wParam, intptr_t lParam,
                 const void* tag) {
  // The message carries its target handle, which lets the reader of a shared queue tell which
  // window it was posted to.
  const TvMessage msg{handle, message, wParam, lParam};
  // False also when the window exists but its queue has been closed, as happens when the window
  // that owned a shared queue is gone.
  return OnQueue(handle, false, [&](MessageQueue& queue) { return queue.Post(msg, tag); });
}

std::size_t WithdrawMessages(HWND handle, const void* tag) {
  return OnQueue(handle, std::size_t{0},
                 [tag](MessageQueue& queue) { return queue.Withdraw(tag); });
}

uint64_t DroppedMessageCount(HWND handle) {
  return OnQueue(handle, uint64_t{0},
                 [](const MessageQueue& queue) { return queue.DroppedCount(); });
}

bool GetMessage(TvMessage* msg, HWND handle, int timeoutMs) {
  if (!msg) return false;
  // The wait takes place in Take without the registry lock, so other threads can go on posting to
  // this window or destroy it, which ends the wait with false.
  return OnQueue(handle, false, [&](MessageQueue& queue) { return queue.Take(msg, timeoutMs); });
}

// Removes the message it returns, just as GetMessage does; the zero time-out only means it does
// not wait.
bool PeekMessage(TvMessage* msg, HWND handle) { return GetMessage(msg, handle, 0); }

std::shared_ptr<WindowSurface> WindowSurfaceOf(HWND handle) {
  // The surface can outlive its window through this pointer; DestroyWindow closes it but does not
  // free it while a holder remains.
  return ReadWindow(handle, std::shared_ptr<WindowSurface>(),
                    [](const Window& window) { return window.surface; });
}

bool ReadWindowSurface(HWND handle, SurfaceCopy* copy) {
  const std::shared_ptr<WindowSurface> surface = WindowSurfaceOf(handle);
  if (!surface || !copy) return false;
  // Reading happens outside the registry lock, so copying a large picture does not hold up calls
  // on other windows.
  surface->Read(copy);
  return true;
}

uint64_t WindowDrawCount(HWND handle) {
  const std::shared_ptr<WindowSurface> surface = WindowSurfaceOf(handle);
  // 0 stands for an unknown window, one without a surface, and one not drawn into yet.
  return surface ? surface->DrawCount() : 0;
}

}  // namespace tv
