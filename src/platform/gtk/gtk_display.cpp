#include "platform/gtk/gtk_display.h"

#include <gdk/gdkx.h>

#include <condition_variable>
#include <future>
#include <thread>

namespace tv::gtk {
namespace {

// Runs the display thread of a program without GTK: GTK is set up there and its main loop runs
// for the rest of the process. The reason, empty on success, once it is known.
void RunDisplayThread(std::promise<std::string> opened) {
  if (!gtk_init_check(nullptr, nullptr)) {
    const char* name = gdk_get_display_arg_name();
    opened.set_value(std::string("cannot open the display ") + (name ? name : ""));
    return;
  }
  opened.set_value({});
  gtk_main();
}

// Whether another program's window can be used as a parent here, and why not.
bool CanEmbed(GdkDisplay* display, std::string* reason) {
  if (GDK_IS_X11_DISPLAY(display)) return true;
  *reason =
      "a window of another program cannot be a parent in this session (Wayland): embedding "
      "needs an X11 session (DISPLAY, with GDK_BACKEND=x11)";
  return false;
}

// An X11 window of another program; null (with the reason) when the id names none.
GdkWindow* ForeignWindow(uint64_t nativeId, std::string* reason) {
  GdkDisplay* display = gdk_display_get_default();
  if (!CanEmbed(display, reason)) return nullptr;
  GdkWindow* window =
      gdk_x11_window_foreign_new_for_display(display, static_cast<Window>(nativeId));
  if (!window) *reason = "no X11 window with the id " + std::to_string(nativeId);
  return window;
}

}  // namespace

GtkDisplay* GtkDisplay::Open(DisplayHost* host, std::string* reason) {
  // A program that set GTK up already runs its main loop: the backend's work goes there.
  if (!gdk_display_get_default()) {
    std::promise<std::string> opened;
    std::future<std::string> result = opened.get_future();
    std::thread(RunDisplayThread, std::move(opened)).detach();
    *reason = result.get();
    if (!reason->empty()) return nullptr;
  }
  auto* display = new GtkDisplay(host);
  display->made_.store(true, std::memory_order_release);
  return display;
}

void GtkDisplay::Wake() {
  if (wakePending_) return;
  wakePending_ = true;
  g_idle_add_full(G_PRIORITY_DEFAULT, RunPosted, this, nullptr);
}

void GtkDisplay::Post(std::function<void()> task) {
  std::lock_guard lock(mutex_);
  tasks_.push_back(std::move(task));
  Wake();
}

gboolean GtkDisplay::RunPosted(gpointer self) {
  auto* display = static_cast<GtkDisplay*>(self);
  display->made_.load(std::memory_order_acquire);
  std::vector<std::function<void()>> tasks;
  {
    std::lock_guard lock(display->mutex_);
    tasks.swap(display->tasks_);
    display->wakePending_ = false;
  }
  for (auto& task : tasks) task();
  display->UpdateChangedDialogs();
  return G_SOURCE_REMOVE;
}

gboolean GtkDisplay::ShowPosted(gpointer self) {
  auto* display = static_cast<GtkDisplay*>(self);
  display->made_.load(std::memory_order_acquire);
  display->ShowNewPictures();
  return G_SOURCE_REMOVE;
}

void GtkDisplay::RunAndWait(std::function<void()> task) {
  struct Call {
    std::function<void()> task;
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::atomic<bool> made{false};  // as made_: the GTK thread's way to see the call whole
  };
  // Lives here until the GTK thread has run it: this thread waits for that.
  Call call;
  call.task = std::move(task);
  call.made.store(true, std::memory_order_release);
  // Runs at once when this thread owns the main context or nobody does.
  g_main_context_invoke_full(
      nullptr, G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        auto* call = static_cast<Call*>(data);
        call->made.load(std::memory_order_acquire);
        call->task();
        std::lock_guard lock(call->mutex);
        call->done = true;
        call->finished.notify_all();
        return G_SOURCE_REMOVE;
      },
      &call, nullptr);
  std::unique_lock lock(call.mutex);
  call.finished.wait(lock, [&] { return call.done; });
}

void GtkDisplay::ShowNewPictures() {
  std::unordered_set<HWND> drawn;
  {
    std::lock_guard lock(mutex_);
    drawn.swap(drawn_);
    picturesPending_ = false;
  }
  for (const HWND window : drawn) {
    if (ScreenWindow* screen = Find(window)) screen->ShowPicture(host_);
  }
}

ScreenWindow* GtkDisplay::Find(HWND window) {
  auto it = windows_.find(window);
  return it == windows_.end() ? nullptr : it->second.get();
}

GdkWindow* GtkDisplay::ParentOf(HWND parent) {
  ScreenWindow* screen = Find(parent);
  return screen ? screen->Parent() : nullptr;
}

void GtkDisplay::WindowCreated(const DisplayWindow& window) {
  Post([this, window] {
    // A window destroyed before this runs has no surface any more: nothing to show.
    SurfaceCopy probe;
    if (!host_->CopySurface(window.window, &probe)) return;
    ScreenWindow* screen = nullptr;
    if (!window.parent) {
      screen = ScreenWindow::TopLevel(window, host_);
    } else if (GdkWindow* parent = ParentOf(window.parent)) {
      screen = ScreenWindow::Child(window, parent);
    }
    if (screen) windows_[window.window].reset(screen);
  });
}

void GtkDisplay::WindowDestroyed(HWND window) {
  Post([this, window] { windows_.erase(window); });
}

void GtkDisplay::WindowPlaced(HWND window, int x, int y, int clientWidth, int clientHeight) {
  Post([=, this] {
    if (ScreenWindow* screen = Find(window)) screen->Place(x, y, clientWidth, clientHeight);
  });
}

void GtkDisplay::WindowShown(HWND window, bool shown) {
  Post([=, this] {
    if (ScreenWindow* screen = Find(window)) screen->Show(shown);
  });
}

// A screen shows at most about 60 pictures a second: the newest of those drawn meanwhile is
// taken then, so a camera delivering faster costs the display no more than that.
constexpr guint kPictureIntervalMs = 16;

void GtkDisplay::SurfaceDrawn(HWND window) {
  std::lock_guard lock(mutex_);
  drawn_.insert(window);
  if (picturesPending_) return;
  picturesPending_ = true;
  g_timeout_add_full(G_PRIORITY_DEFAULT, kPictureIntervalMs, ShowPosted, this, nullptr);
}

void GtkDisplay::UpdateChangedDialogs() {
  std::unordered_set<HWND> changed;
  {
    std::lock_guard lock(mutex_);
    changed.swap(changedDialogs_);
  }
  for (const HWND dialog : changed) {
    auto it = dialogs_.find(dialog);
    if (it != dialogs_.end() && host_->DescribeDialog(dialog, &view_)) it->second->Update(view_);
  }
}

void GtkDisplay::DialogOpened(HWND dialog, HWND parent) {
  Post([this, dialog, parent] {
    if (!host_->DescribeDialog(dialog, &view_)) return;
    ScreenWindow* owner = Find(parent);
    dialogs_[dialog] = std::make_unique<ScreenDialog>(
        dialog, view_, owner ? owner->TopLevelWindow() : nullptr, host_);
  });
}

void GtkDisplay::DialogChanged(HWND dialog) {
  std::lock_guard lock(mutex_);
  changedDialogs_.insert(dialog);
  Wake();
}

void GtkDisplay::DialogClosed(HWND dialog) {
  Post([this, dialog] { dialogs_.erase(dialog); });
}

bool GtkDisplay::NativeWindowSize(uint64_t nativeId, int* width, int* height, std::string* reason) {
  bool found = false;
  RunAndWait([&] {
    GdkWindow* window = ForeignWindow(nativeId, reason);
    if (!window) return;
    *width = gdk_window_get_width(window);
    *height = gdk_window_get_height(window);
    g_object_unref(window);
    found = true;
  });
  return found;
}

void GtkDisplay::NativeWindowWrapped(HWND window, uint64_t nativeId) {
  Post([this, window, nativeId] {
    std::string reason;
    if (GdkWindow* native = ForeignWindow(nativeId, &reason)) {
      windows_[window].reset(ScreenWindow::Native(window, native));
    }
  });
}

}  // namespace tv::gtk

// The plugin's entry point (display_backend.h).
extern "C" __attribute__((visibility("default"))) tv::DisplayBackend* TvCreateDisplayBackend(
    tv::DisplayHost* host, std::string* reason) {
  return tv::gtk::GtkDisplay::Open(host, reason);
}
