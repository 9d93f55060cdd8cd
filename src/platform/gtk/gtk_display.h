#pragma once
#include <gtk/gtk.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/display/display_backend.h"
#include "platform/gtk/screen_dialog.h"
#include "platform/gtk/screen_window.h"

namespace tv::gtk {

// The GTK 3 display backend. GTK runs on one thread: the backend's own display thread in a
// program without GTK, else the program's main loop (the default main context), which must then
// be running for anything to appear.
class GtkDisplay final : public DisplayBackend {
 public:
  // Opens the display: null, with the reason, when GTK cannot.
  static GtkDisplay* Open(DisplayHost* host, std::string* reason);

  void WindowCreated(const DisplayWindow& window) override;
  void WindowDestroyed(HWND window) override;
  void WindowPlaced(HWND window, int x, int y, int clientWidth, int clientHeight) override;
  void WindowShown(HWND window, bool shown) override;
  void SurfaceDrawn(HWND window) override;
  bool NativeWindowSize(uint64_t nativeId, int* width, int* height, std::string* reason) override;
  void NativeWindowWrapped(HWND window, uint64_t nativeId) override;
  void DialogOpened(HWND dialog, HWND parent) override;
  void DialogChanged(HWND dialog) override;
  void DialogClosed(HWND dialog) override;

 private:
  explicit GtkDisplay(DisplayHost* host) : host_(host) {}

  // Hands work to the GTK thread without waiting.
  void Post(std::function<void()> task);
  // Runs task on the GTK thread and waits for it (at once when called there, or when no thread
  // runs the main context).
  void RunAndWait(std::function<void()> task);
  static gboolean RunPosted(gpointer self);
  static gboolean ShowPosted(gpointer self);
  void ShowNewPictures();
  void UpdateChangedDialogs();
  void Wake();  // with mutex_ held

  ScreenWindow* Find(HWND window);
  GdkWindow* ParentOf(HWND parent);

  DisplayHost* const host_;
  // Set once the backend is made. GLib hands work to the GTK thread in a way ThreadSanitizer
  // cannot see; the GTK thread reads this first, so what the making thread wrote is seen to
  // come before (release here, acquire there).
  std::atomic<bool> made_{false};

  // mutex_ guards tasks_, drawn_, changedDialogs_, wakePending_ and picturesPending_: any thread
  // adds, the GTK thread takes.
  std::mutex mutex_;
  std::vector<std::function<void()>> tasks_;
  std::unordered_set<HWND> drawn_;  // windows with a picture newer than the one on screen
  std::unordered_set<HWND> changedDialogs_;
  bool wakePending_ = false;
  bool picturesPending_ = false;  // a showing of the newest pictures is scheduled

  // GTK thread only.
  std::unordered_map<HWND, std::unique_ptr<ScreenWindow>> windows_;
  std::unordered_map<HWND, std::unique_ptr<ScreenDialog>> dialogs_;
  DialogView view_;  // reused for every description
};

}  // namespace tv::gtk
