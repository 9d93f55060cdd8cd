/*
 * Builds the viewer's window and keeps it current from a 100 ms timer. Realizing the picture area
 * gives the library its parent window and starts the preview. From then on Tick drains two queues:
 * frames_ feeds the status line, appWindow_ reports errors and the end of a recording. A recording
 * or a dialog disables the buttons, and the timer enables them again once the end message or the
 * dialog's flag is seen. A dialog's thread touches no widget of this window itself; it calls the
 * library and sets the flag.
 */
#include "viewer_window.h"

#include <gdk/gdkx.h>

#include <cstring>
#include <string>
#include <thread>

#include "tavro/tavro518qx.h"

namespace {

// Used both for the area's requested size and for the preview's rectangle in it, so the two agree.
constexpr int kAreaWidth = 800;
constexpr int kAreaHeight = 600;

// The still format of a file name's extension: PNG unless it names another.
int32_t FormatOf(const std::string& name) {
  const auto ends = [&](const char* extension) {
    const size_t length = std::strlen(extension);
    // The length is tested first: for a name shorter than the extension the subtraction would wrap
    // and compare would throw.
    return name.size() >= length && name.compare(name.size() - length, length, extension) == 0;
  };
  if (ends(".bmp")) return 0;
  if (ends(".raw")) return 1;
  if (ends(".jpg") || ends(".jpeg")) return 2;
  if (ends(".tif") || ends(".tiff")) return 6;
  return 5;
}

GtkWidget* Button(GtkWidget* box, const char* label, GCallback clicked, gpointer self) {
  GtkWidget* button = gtk_button_new_with_mnemonic(label);
  // The swapped form passes self as the callback's first argument, which is why the handlers take
  // only a Self*.
  g_signal_connect_swapped(button, "clicked", clicked, self);
  gtk_box_pack_start(GTK_BOX(box), button, FALSE, FALSE, 0);
  return button;
}

}  // namespace

ViewerWindow::ViewerWindow(uint32_t camera, HWND appWindow)
    : camera_(camera), appWindow_(appWindow), frames_(TvCreateMessageWindow()) {
  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window_), "tavro viewer");
  GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_container_set_border_width(GTK_CONTAINER(column), 6);
  gtk_container_add(GTK_CONTAINER(window_), column);

  area_ = gtk_drawing_area_new();
  gtk_widget_set_size_request(area_, kAreaWidth, kAreaHeight);
  // The area has no window to wrap until it is realized, so the preview starts from this signal
  // and not from the constructor.
  g_signal_connect(area_, "realize", G_CALLBACK(Realized), this);
  gtk_box_pack_start(GTK_BOX(column), area_, TRUE, TRUE, 0);

  status_ = gtk_label_new("starting");
  gtk_label_set_xalign(GTK_LABEL(status_), 0);
  gtk_box_pack_start(GTK_BOX(column), status_, FALSE, FALSE, 0);

  buttons_ = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_box_pack_start(GTK_BOX(column), buttons_, FALSE, FALSE, 0);
  using Self = ViewerWindow;
  // The plus turns the lambda into a plain function pointer, which G_CALLBACK can cast.
  Button(buttons_, "_Camera…",
         G_CALLBACK(+[](Self* self) { self->OpenDialog(Tavro_SetCameraDlg); }), this);
  Button(buttons_, "_Analog…",
         G_CALLBACK(+[](Self* self) { self->OpenDialog(Tavro_SetAnalogDlg); }), this);
  Button(buttons_, "_Image…", G_CALLBACK(+[](Self* self) { self->OpenDialog(Tavro_SetImageDlg); }),
         this);
  Button(buttons_, "_Snapshot…", G_CALLBACK(+[](Self* self) { self->Snapshot(); }), this);
  seconds_ = gtk_spin_button_new_with_range(1, 3600, 1);
  gtk_spin_button_set_value(GTK_SPIN_BUTTON(seconds_), 5);
  gtk_box_pack_start(GTK_BOX(buttons_), seconds_, FALSE, FALSE, 0);
  Button(buttons_, "_Record", G_CALLBACK(+[](Self* self) { self->Record(); }), this);
  progress_ = gtk_progress_bar_new();
  gtk_widget_set_valign(progress_, GTK_ALIGN_CENTER);
  gtk_box_pack_start(GTK_BOX(buttons_), progress_, TRUE, TRUE, 0);

  timer_ = g_timeout_add(100, Tick, this);
}

ViewerWindow::~ViewerWindow() {
  // The timer goes first, so that Tick cannot run on a half-destroyed object; then the preview
  // stops before the windows it uses are destroyed.
  g_source_remove(timer_);
  Tavro_StopPreview(camera_);
  if (parent_) TvDestroyWindow(parent_);
  TvDestroyWindow(frames_);
}

void ViewerWindow::Realized(GtkWidget* area, gpointer data) {
  auto* self = static_cast<ViewerWindow*>(data);
  GdkWindow* window = gtk_widget_get_window(area);
  std::string reason = "not an X11 session";
  // The picture area gets a window of the display's own, which the library draws into.
  if (gdk_window_ensure_native(window) && GDK_IS_X11_WINDOW(window)) {
    char why[256] = "";
    // Null when wrapping fails, with the cause in why; it then replaces the default reason, which
    // stands for sessions other than X11.
    self->parent_ = TvWrapNativeWindow(gdk_x11_window_get_xid(window), why, sizeof why);
    reason = why;
  }
  if (!self->parent_) self->Say("preview in a window of its own: " + reason);
  self->StartPreview();
}

void ViewerWindow::StartPreview() {
  // Without a parent (a Wayland session) the library's own top-level window shows the picture.
  Tavro_SetPreviewWindow(camera_, parent_, 0, 0, parent_ ? kAreaWidth : Tavro_Width(camera_),
                         parent_ ? kAreaHeight : Tavro_Height(camera_));
  // Frames are announced to frames_, apart from the errors and recording messages that go to
  // appWindow_. Also called after a recording, and when one fails to start.
  if (Tavro_CallBackPreview(camera_, frames_, nullptr, 0, 1) != 1) {
    Say("the preview did not start (error " + std::to_string(Tavro_GetLastError(camera_)) + ")");
  }
}

void ViewerWindow::Say(const std::string& text) {
  gtk_label_set_text(GTK_LABEL(status_), text.c_str());
}

void ViewerWindow::SetBusy(bool busy) { gtk_widget_set_sensitive(buttons_, !busy); }

gboolean ViewerWindow::Tick(gpointer data) {
  static_cast<ViewerWindow*>(data)->ReadMessages();
  return G_SOURCE_CONTINUE;
}

void ViewerWindow::ReadMessages() {
  TvMessage message{};
  const FRAMEINFO* last = nullptr;
  // Empties the queue but keeps only the newest frame, so the label is set once a tick: at 30
  // frames per second, about three messages give one update.
  while (TvPeekMessage(&message, frames_)) {
    if (message.message == TAVRO_MSG_FRAME && message.wParam != 0) {
      last = reinterpret_cast<const FRAMEINFO*>(message.wParam);
    }
  }
  if (last) {
    char line[96];
    // The frame rate comes in tenths: 299 is shown as 29.9.
    std::snprintf(line, sizeof line, "%d x %d, %d bits, %.1f frames per second", last->nWidth,
                  last->nHeight, last->nBitCount, last->nFrameRate / 10.0);
    Say(line);
  }
  while (TvPeekMessage(&message, appWindow_)) {
    if (message.message == TAVRO_MSG_RECORD_DONE) {
      // Zero marks that no recording runs, so the block below leaves the bar at full. The preview
      // is started again because Record stopped it.
      recordLength_ = 0;
      gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(progress_), 1);
      Say("recorded " + std::to_string(message.wParam) + " frames");
      SetBusy(false);
      StartPreview();
    } else if (message.message == TAVRO_MSG_ERROR) {
      Say("camera error " + std::to_string(message.lParam));
    }
  }
  if (recordLength_ > 0) {
    // Two seconds into a recording of five, 2000000 / 5000000 gives 0.4. The end message may come
    // after the planned time, so the fraction is held at 1 until then.
    const double done = static_cast<double>(g_get_monotonic_time() - recordStart_) / recordLength_;
    gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(progress_), done < 1 ? done : 1);
  }
  // Reads and clears the flag in one step, so an end reported by the dialog's thread at that
  // moment is not lost.
  if (dialogEnded_.exchange(false)) SetBusy(false);
}

void ViewerWindow::OpenDialog(int32_t (*open)(uint32_t, HWND)) {
  // Keeps a second dialog, a snapshot or a recording from being started while this dialog is open.
  SetBusy(true);
  // The dialog blocks its caller until it ends, and GTK's main loop must go on meanwhile.
  std::thread([this, open] {
    open(camera_, parent_);
    dialogEnded_ = true;
  }).detach();
}

void ViewerWindow::Snapshot() {
  GtkWidget* chooser = gtk_file_chooser_dialog_new(
      "Save the picture", GTK_WINDOW(window_), GTK_FILE_CHOOSER_ACTION_SAVE, "_Cancel",
      GTK_RESPONSE_CANCEL, "_Save", GTK_RESPONSE_ACCEPT, nullptr);
  gtk_file_chooser_set_do_overwrite_confirmation(GTK_FILE_CHOOSER(chooser), TRUE);
  gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(chooser), "snapshot.png");
  if (gtk_dialog_run(GTK_DIALOG(chooser)) == GTK_RESPONSE_ACCEPT) {
    char* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(chooser));
    const bool saved = Tavro_SaveImage(camera_, name, FormatOf(name)) == 1;
    Say(std::string(saved ? "saved " : "could not save ") + name);
    // The chooser hands over ownership of the name, so it is freed here, after its last use in the
    // message.
    g_free(name);
  }
  gtk_widget_destroy(chooser);
}

void ViewerWindow::Record() {
  GtkWidget* chooser = gtk_file_chooser_dialog_new(
      "Record to", GTK_WINDOW(window_), GTK_FILE_CHOOSER_ACTION_SAVE, "_Cancel",
      GTK_RESPONSE_CANCEL, "_Record", GTK_RESPONSE_ACCEPT, nullptr);
  gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(chooser), "clip.avi");
  if (gtk_dialog_run(GTK_DIALOG(chooser)) == GTK_RESPONSE_ACCEPT) {
    char* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(chooser));
    const int seconds = gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(seconds_));
    // Stopped only once a file has been chosen, so cancelling leaves the preview running. It comes
    // back through RECORD_DONE, or below when the recording does not start.
    Tavro_StopPreview(camera_);
    // The recording shows its frames in the same place.
    if (Tavro_Record(camera_, name, seconds * 1000, 1) == 1) {
      SetBusy(true);
      recordStart_ = g_get_monotonic_time();
      // The library takes milliseconds, the progress microseconds: 5 seconds are 5000 and 5000000.
      // Widened before multiplying, since the longest choice, 3600 seconds, gives 3600000000, too
      // much for a 32-bit int.
      recordLength_ = int64_t{seconds} * 1000000;
      Say(std::string("recording ") + name);
    } else {
      Say("the recording did not start");
      StartPreview();
    }
    g_free(name);
  }
  gtk_widget_destroy(chooser);
}
