#pragma once
#include <gtk/gtk.h>

#include <atomic>
#include <cstdint>
#include <string>

#include "tavro/platform.h"

// The viewer's window: the camera's live picture in an area of its own (the library draws into
// it through TvWrapNativeWindow), the frame rate and size, buttons for the three property
// dialogs, a snapshot to a file chosen in a file chooser, and a recording of N seconds with its
// progress. Everything runs on GTK's main thread but the dialogs, which block their caller until
// they end and so run on a thread of their own.
class ViewerWindow {
 public:
  // camera opened with appWindow as its application window.
  ViewerWindow(uint32_t camera, HWND appWindow);
  ~ViewerWindow();
  ViewerWindow(const ViewerWindow&) = delete;
  ViewerWindow& operator=(const ViewerWindow&) = delete;

  GtkWidget* Widget() const { return window_; }

 private:
  void StartPreview();
  void ReadMessages();
  void SetBusy(bool busy);
  void Say(const std::string& text);
  void OpenDialog(int32_t (*open)(uint32_t, HWND));
  void Snapshot();
  void Record();

  static void Realized(GtkWidget* area, gpointer self);
  static gboolean Tick(gpointer self);

  const uint32_t camera_;
  const HWND appWindow_;   // error codes and the end of a recording
  HWND frames_ = nullptr;  // frame announcements
  HWND parent_ = nullptr;  // the picture area, as the library's parent window
  GtkWidget* window_ = nullptr;
  GtkWidget* area_ = nullptr;
  GtkWidget* status_ = nullptr;
  GtkWidget* buttons_ = nullptr;
  GtkWidget* seconds_ = nullptr;
  GtkWidget* progress_ = nullptr;
  guint timer_ = 0;
  int64_t recordStart_ = 0, recordLength_ = 0;  // microseconds of the monotonic clock; 0: none
  // Set by a dialog's thread when the dialog has ended; the main thread's timer takes it.
  std::atomic<bool> dialogEnded_{false};
};
