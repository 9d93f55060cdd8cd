#pragma once
#include <gtk/gtk.h>

#include "platform/display/display_backend.h"

namespace tv::gtk {

// One platform window on screen; used on the GTK thread only. A top-level window is a GtkWindow
// whose drawing area paints the newest picture; a child is a native child window of its parent's
// window, painted as each picture comes (the library's windows do no painting of their own); a
// wrapped native window is another program's window that children are placed in.
class ScreenWindow {
 public:
  static ScreenWindow* TopLevel(const DisplayWindow& window, DisplayHost* host);
  static ScreenWindow* Child(const DisplayWindow& window, GdkWindow* parent);
  static ScreenWindow* Native(HWND window, GdkWindow* native);
  ~ScreenWindow();

  ScreenWindow(const ScreenWindow&) = delete;
  ScreenWindow& operator=(const ScreenWindow&) = delete;

  // The window children are created in.
  GdkWindow* Parent() const;
  // The GTK window of a top-level window (dialogs are placed over it); null for others.
  GtkWindow* TopLevelWindow() const { return toplevel_ ? GTK_WINDOW(toplevel_) : nullptr; }
  void Place(int x, int y, int clientWidth, int clientHeight);
  void Show(bool shown);
  // Takes the window's newest picture from host and shows it.
  void ShowPicture(DisplayHost* host);

 private:
  explicit ScreenWindow(HWND handle) : handle_(handle) {}
  static gboolean Draw(GtkWidget* area, cairo_t* cr, gpointer self);
  static void Allocated(GtkWidget* area, GdkRectangle* allocation, gpointer self);
  static gboolean StateChanged(GtkWidget* window, GdkEventWindowState* event, gpointer self);
  static gboolean DeleteAsked(GtkWidget* window, GdkEvent* event, gpointer self);
  void Paint(cairo_t* cr) const;

  const HWND handle_;
  DisplayHost* host_ = nullptr;    // top-level: where the user's acts go
  GtkWidget* toplevel_ = nullptr;  // top-level window
  GtkWidget* area_ = nullptr;      // its drawing area
  GdkWindow* child_ = nullptr;     // child window
  GdkWindow* native_ = nullptr;    // wrapped window, not ours to destroy
  int allocatedWidth_ = -1, allocatedHeight_ = -1;
  SurfaceCopy copy_;                    // the newest picture as the platform drew it
  cairo_surface_t* picture_ = nullptr;  // the same in the display's pixel format
};

}  // namespace tv::gtk
