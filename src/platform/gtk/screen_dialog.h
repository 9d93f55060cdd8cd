#pragma once
#include <gtk/gtk.h>

#include <memory>
#include <unordered_map>

#include "platform/display/display_backend.h"

namespace tv::gtk {

// A modal dialog on screen, used on the GTK thread only: a window with one GTK widget per
// control, placed at the control's rectangle. It mirrors the dialog manager's state (Update) and
// hands every act of the user to the host as the automation interface's act of the same name,
// so the dialog's procedure hears the same messages either way.
class ScreenDialog {
 public:
  ScreenDialog(HWND dialog, const DialogView& view, GtkWindow* parent, DisplayHost* host);
  ~ScreenDialog();

  ScreenDialog(const ScreenDialog&) = delete;
  ScreenDialog& operator=(const ScreenDialog&) = delete;

  // Brings the widgets to the state of view; what the user did meanwhile is overwritten by what
  // the dialog made of it.
  void Update(const DialogView& view);

 private:
  struct Control {
    ScreenDialog* dialog;
    DialogControlView view;
    GtkWidget* widget = nullptr;
    GtkWidget* up = nullptr;  // an up-down's two arrow buttons
    GtkWidget* down = nullptr;
  };

  void Add(const DialogControlView& view);
  void Mirror(Control& control, const DialogControlView& view, bool first);
  void Act(const Control& control, DialogAct act, const std::string& text, int32_t value);

  static void Clicked(GtkWidget* widget, gpointer control);
  static void Toggled(GtkToggleButton* button, gpointer control);
  static void EditChanged(GtkEditable* edit, gpointer control);
  static void ScaleMoved(GtkRange* range, gpointer control);
  static void StepUp(GtkWidget* button, gpointer control);
  static void StepDown(GtkWidget* button, gpointer control);
  static void ComboChanged(GtkComboBox* combo, gpointer control);
  static void TabSwitched(GtkNotebook* notebook, GtkWidget* page, guint index, gpointer control);
  static gboolean KeyPressed(GtkWidget* window, GdkEventKey* event, gpointer dialog);
  static gboolean DeleteAsked(GtkWidget* window, GdkEvent* event, gpointer dialog);

  const HWND dialog_;
  DisplayHost* const host_;
  GtkWidget* window_ = nullptr;
  GtkWidget* fixed_ = nullptr;
  std::unordered_map<HWND, std::unique_ptr<Control>> controls_;
  std::unordered_map<HWND, GSList*> radioGroups_;  // by holder: the group being filled
  bool mirroring_ = false;  // widget signals during Mirror are the dialog's doing, not the user's
};

}  // namespace tv::gtk
