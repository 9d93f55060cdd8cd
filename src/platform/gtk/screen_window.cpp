#include "platform/gtk/screen_window.h"

#include <cairo-xlib.h>
#include <gdk/gdkx.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace tv::gtk {
namespace {

// Brings a top-down 24-bit BGR picture into a cairo image of the same size (32 bits, the fourth
// byte unused), made anew only when the size changes.
void ConvertPicture(const SurfaceCopy& copy, cairo_surface_t** picture) {
  if (*picture && (cairo_image_surface_get_width(*picture) != copy.width ||
                   cairo_image_surface_get_height(*picture) != copy.height)) {
    cairo_surface_destroy(*picture);
    *picture = nullptr;
  }
  if (copy.width <= 0 || copy.height <= 0) return;
  if (!*picture) *picture = cairo_image_surface_create(CAIRO_FORMAT_RGB24, copy.width, copy.height);
  cairo_surface_flush(*picture);
  uint8_t* target = cairo_image_surface_get_data(*picture);
  const int targetStride = cairo_image_surface_get_stride(*picture);
  for (int y = 0; y < copy.height; ++y) {
    const uint8_t* in = copy.pixels.data() + static_cast<size_t>(y) * copy.stride;
    auto* out = reinterpret_cast<uint32_t*>(target + static_cast<size_t>(y) * targetStride);
    for (int x = 0; x < copy.width; ++x, in += 3) {
      out[x] = 0xFF000000u | uint32_t{in[2]} << 16 | uint32_t{in[1]} << 8 | in[0];
    }
  }
  cairo_surface_mark_dirty(*picture);
}

// Runs an operation on a child window, whose parent may be another program's window: that
// program can destroy it (and with it the child) at any time, and the display's complaint about
// a window gone must not end this process.
template <typename Operation>
void OnChildWindow(Operation operation) {
  GdkDisplay* display = gdk_display_get_default();
  const bool x11 = GDK_IS_X11_DISPLAY(display);
  if (x11) gdk_x11_display_error_trap_push(display);
  operation();
  if (x11) gdk_x11_display_error_trap_pop_ignored(display);
}

}  // namespace

ScreenWindow* ScreenWindow::TopLevel(const DisplayWindow& window, DisplayHost* host) {
  auto* screen = new ScreenWindow(window.window);
  screen->host_ = host;
  screen->toplevel_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* toplevel = GTK_WINDOW(screen->toplevel_);
  gtk_window_set_title(toplevel, window.title.c_str());
  gtk_window_set_default_size(toplevel, window.clientWidth, window.clientHeight);
  gtk_window_move(toplevel, window.x, window.y);
  screen->area_ = gtk_drawing_area_new();
  gtk_container_add(GTK_CONTAINER(toplevel), screen->area_);
  g_signal_connect(screen->area_, "draw", G_CALLBACK(Draw), screen);
  g_signal_connect(screen->area_, "size-allocate", G_CALLBACK(Allocated), screen);
  g_signal_connect(screen->toplevel_, "window-state-event", G_CALLBACK(StateChanged), screen);
  g_signal_connect(screen->toplevel_, "delete-event", G_CALLBACK(DeleteAsked), screen);
  // Realised at once, so that children can be placed in it before it is first shown.
  gtk_widget_realize(screen->toplevel_);
  gtk_widget_show(screen->area_);
  if (window.visible) gtk_widget_show(screen->toplevel_);
  return screen;
}

ScreenWindow* ScreenWindow::Child(const DisplayWindow& window, GdkWindow* parent) {
  auto* screen = new ScreenWindow(window.window);
  GdkWindowAttr attributes{};
  attributes.window_type = GDK_WINDOW_CHILD;
  attributes.wclass = GDK_INPUT_OUTPUT;
  attributes.x = window.x;
  attributes.y = window.y;
  attributes.width = window.clientWidth > 0 ? window.clientWidth : 1;
  attributes.height = window.clientHeight > 0 ? window.clientHeight : 1;
  attributes.event_mask = GDK_EXPOSURE_MASK;
  OnChildWindow([&] {
    screen->child_ = gdk_window_new(parent, &attributes, GDK_WA_X | GDK_WA_Y);
    // A window of the display server of its own: it clips the parent's painting, and it can sit
    // in another program's window.
    gdk_window_ensure_native(screen->child_);
    const GdkRGBA black{0, 0, 0, 1};
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gdk_window_set_background_rgba(screen->child_, &black);
    G_GNUC_END_IGNORE_DEPRECATIONS
    if (window.visible) gdk_window_show(screen->child_);
  });
  return screen;
}

ScreenWindow* ScreenWindow::Native(HWND window, GdkWindow* native) {
  auto* screen = new ScreenWindow(window);
  screen->native_ = native;
  return screen;
}

ScreenWindow::~ScreenWindow() {
  if (toplevel_) gtk_widget_destroy(toplevel_);
  if (child_) OnChildWindow([this] { gdk_window_destroy(child_); });
  if (native_) g_object_unref(native_);
  if (picture_) cairo_surface_destroy(picture_);
}

GdkWindow* ScreenWindow::Parent() const {
  if (toplevel_) return gtk_widget_get_window(toplevel_);
  return child_ ? child_ : native_;
}

void ScreenWindow::Place(int x, int y, int clientWidth, int clientHeight) {
  if (toplevel_) {
    gtk_window_move(GTK_WINDOW(toplevel_), x, y);
    gtk_window_resize(GTK_WINDOW(toplevel_), clientWidth > 0 ? clientWidth : 1,
                      clientHeight > 0 ? clientHeight : 1);
  } else if (child_) {
    OnChildWindow([&] {
      gdk_window_move_resize(child_, x, y, clientWidth > 0 ? clientWidth : 1,
                             clientHeight > 0 ? clientHeight : 1);
    });
  }
}

void ScreenWindow::Show(bool shown) {
  if (toplevel_) {
    gtk_widget_set_visible(toplevel_, shown);
  } else if (child_) {
    OnChildWindow([&] { shown ? gdk_window_show(child_) : gdk_window_hide(child_); });
  }
}

void ScreenWindow::ShowPicture(DisplayHost* host) {
  if (native_ || !host->CopySurface(handle_, &copy_)) return;
  ConvertPicture(copy_, &picture_);
  if (area_) {
    gtk_widget_queue_draw(area_);
    return;
  }
  if (!child_ || !gdk_window_is_visible(child_)) return;
  OnChildWindow([this] {
    if (GDK_IS_X11_WINDOW(child_)) {
      // Straight into the child's own X11 window: a drawing frame is only to be had for a window
      // at the top of this program's window tree, which a child inside the program's own window
      // (a GTK program embedding the preview) is not. One paint, so nothing half drawn is seen.
      cairo_surface_t* target =
          cairo_xlib_surface_create(GDK_WINDOW_XDISPLAY(child_), GDK_WINDOW_XID(child_),
                                    GDK_VISUAL_XVISUAL(gdk_window_get_visual(child_)),
                                    gdk_window_get_width(child_), gdk_window_get_height(child_));
      cairo_t* cr = cairo_create(target);
      Paint(cr);
      cairo_destroy(cr);
      cairo_surface_flush(target);
      cairo_surface_destroy(target);
      return;
    }
    cairo_region_t* region = gdk_window_get_visible_region(child_);
    GdkDrawingContext* context = gdk_window_begin_draw_frame(child_, region);
    Paint(gdk_drawing_context_get_cairo_context(context));
    gdk_window_end_draw_frame(child_, context);
    cairo_region_destroy(region);
  });
}

void ScreenWindow::Paint(cairo_t* cr) const {
  // Black where no picture is (before the first, or beside one of an older size).
  cairo_set_source_rgb(cr, 0, 0, 0);
  if (!picture_) {
    cairo_paint(cr);
    return;
  }
  const int width = cairo_image_surface_get_width(picture_);
  const int height = cairo_image_surface_get_height(picture_);
  double left = 0, top = 0, right = 0, bottom = 0;
  cairo_clip_extents(cr, &left, &top, &right, &bottom);
  cairo_rectangle(cr, width, 0, std::max(right - width, 0.0), bottom);
  cairo_rectangle(cr, 0, height, width, std::max(bottom - height, 0.0));
  cairo_fill(cr);
  cairo_set_source_surface(cr, picture_, 0, 0);
  cairo_rectangle(cr, 0, 0, width, height);
  cairo_fill(cr);
}

gboolean ScreenWindow::Draw(GtkWidget*, cairo_t* cr, gpointer self) {
  static_cast<ScreenWindow*>(self)->Paint(cr);
  return TRUE;
}

void ScreenWindow::Allocated(GtkWidget*, GdkRectangle* allocation, gpointer self) {
  auto* screen = static_cast<ScreenWindow*>(self);
  if (allocation->width == screen->allocatedWidth_ &&
      allocation->height == screen->allocatedHeight_) {
    return;
  }
  screen->allocatedWidth_ = allocation->width;
  screen->allocatedHeight_ = allocation->height;
  screen->host_->UserResized(screen->handle_, allocation->width, allocation->height);
}

gboolean ScreenWindow::StateChanged(GtkWidget*, GdkEventWindowState* event, gpointer self) {
  if (event->changed_mask & GDK_WINDOW_STATE_ICONIFIED) {
    auto* screen = static_cast<ScreenWindow*>(self);
    screen->host_->UserMinimised(screen->handle_,
                                 (event->new_window_state & GDK_WINDOW_STATE_ICONIFIED) != 0);
  }
  return FALSE;
}

gboolean ScreenWindow::DeleteAsked(GtkWidget*, GdkEvent*, gpointer self) {
  auto* screen = static_cast<ScreenWindow*>(self);
  // The platform destroys the window, and this one goes when it hears of that.
  screen->host_->UserClosed(screen->handle_);
  return TRUE;
}

}  // namespace tv::gtk
