/*
 * Shows a dialog as a GTK window with one widget per control, at fixed positions, and keeps it in
 * step with the views it is given. The constructor builds the widgets through Add; after that
 * Update passes each control's new view to Mirror, which adjusts the widget and keeps the view for
 * the next comparison. In the other direction, signal handlers turn what the user does into
 * DialogAct values for the host. Both directions share mirroring_, set while views are applied, so
 * that signals set off by the code itself are not reported as acts of the user. The handlers store
 * no state: a control's view changes only in Mirror.
 */
#include "platform/gtk/screen_dialog.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/dialog/dialog.h"

namespace tv::gtk {
namespace {

// The templates' dialog units assume a 9-point interface font; widgets keep small paddings so
// that each fits the rectangle its template gives it. Japanese texts take a CJK font.
constexpr const char* kDialogStyle =
    "* { font-size: 9pt; }"
    "button, entry, combobox button, spinbutton { padding: 0 3px; min-height: 0; }"
    "notebook tab { padding: 1px 6px; min-height: 0; }"
    "button.arrow { padding: 0; min-height: 0; min-width: 0; border-radius: 0; }";
constexpr const char* kJapaneseStyle = "* { font-family: \"IPAGothic\", \"Noto Sans CJK JP\"; }";

// A provider added to a style context styles that one widget and not its children, hence the walk
// down the tree. gtk_container_forall also visits internal children, such as the button inside a
// combo box, which gtk_container_foreach would leave out.
void StyleWidgetTree(GtkWidget* widget, GtkCssProvider* provider) {
  gtk_style_context_add_provider(gtk_widget_get_style_context(widget), GTK_STYLE_PROVIDER(provider),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  if (GTK_IS_CONTAINER(widget)) {
    gtk_container_forall(
        GTK_CONTAINER(widget),
        [](GtkWidget* child, gpointer data) {
          StyleWidgetTree(child, static_cast<GtkCssProvider*>(data));
        },
        provider);
  }
}

// A template's text with its access key marked as the toolkit marks it: "&S" underlines S, "&&"
// is an ampersand, an underscore stays one.
std::string Mnemonic(const std::string& text) {
  std::string marked;
  // "A && B_1 &Go" becomes "A & B__1 _Go". A lone & at the very end has no letter to mark and is
  // copied as it is.
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '_') {
      marked += "__";
    } else if (text[i] == '&' && i + 1 < text.size()) {
      marked += text[i + 1] == '&' ? "&" : "_";
      if (text[i + 1] == '&') ++i;
    } else {
      marked += text[i];
    }
  }
  return marked;
}

// Makes the bare widget without signals or state. Add connects the handlers, fills the empty box
// of an up-down control with its arrows, and makes radio buttons itself.
GtkWidget* NewWidget(const DialogControlView& view) {
  switch (view.kind) {
    case ControlKind::kTab: {
      GtkWidget* notebook = gtk_notebook_new();
      gtk_notebook_set_scrollable(GTK_NOTEBOOK(notebook), TRUE);
      return notebook;
    }
    case ControlKind::kTrackbar: {
      // The range 0 to 100 only serves to create the scale; Mirror sets the control's own range
      // before the dialog is shown.
      GtkWidget* scale = gtk_scale_new_with_range(GTK_ORIENTATION_HORIZONTAL, 0, 100, 1);
      gtk_scale_set_draw_value(GTK_SCALE(scale), FALSE);
      return scale;
    }
    case ControlKind::kUpDown:
      return gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    case ControlKind::kEdit: {
      GtkWidget* entry = gtk_entry_new();
      // An entry asks by default for room for many characters, which would override a narrower
      // template rectangle; with one character the size request set in Add decides.
      gtk_entry_set_width_chars(GTK_ENTRY(entry), 1);
      return entry;
    }
    case ControlKind::kComboBox:
      return gtk_combo_box_text_new();
    case ControlKind::kCheckBox:
      return gtk_check_button_new_with_mnemonic(Mnemonic(view.text).c_str());
    case ControlKind::kRadioButton:
      return nullptr;  // made with its group (Add)
    case ControlKind::kPushButton:
      return gtk_button_new_with_mnemonic(Mnemonic(view.text).c_str());
    case ControlKind::kStatic: {
      GtkWidget* label = gtk_label_new_with_mnemonic(Mnemonic(view.text).c_str());
      gtk_label_set_xalign(GTK_LABEL(label), 0);
      gtk_label_set_yalign(GTK_LABEL(label), 0);
      return label;
    }
    case ControlKind::kGroupBox: {
      // The label is made by hand because a frame's own label text knows no access keys. It must
      // be shown explicitly, as the dialog never calls gtk_widget_show_all.
      GtkWidget* frame = gtk_frame_new(nullptr);
      GtkWidget* label = gtk_label_new_with_mnemonic(Mnemonic(view.text).c_str());
      gtk_widget_show(label);
      gtk_frame_set_label_widget(GTK_FRAME(frame), label);
      return frame;
    }
  }
  return nullptr;
}

}  // namespace

ScreenDialog::ScreenDialog(HWND dialog, const DialogView& view, GtkWindow* parent,
                           DisplayHost* host)
    : dialog_(dialog), host_(host) {
  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* window = GTK_WINDOW(window_);
  gtk_window_set_title(window, view.title.c_str());
  gtk_window_set_modal(window, TRUE);
  gtk_window_set_resizable(window, FALSE);
  gtk_window_set_type_hint(window, GDK_WINDOW_TYPE_HINT_DIALOG);
  if (parent) {
    gtk_window_set_transient_for(window, parent);
    gtk_window_set_position(window, GTK_WIN_POS_CENTER_ON_PARENT);
  } else {
    gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  }
  fixed_ = gtk_fixed_new();
  gtk_widget_set_size_request(fixed_, view.clientWidth, view.clientHeight);
  gtk_container_add(GTK_CONTAINER(window_), fixed_);
  g_signal_connect(window_, "key-press-event", G_CALLBACK(KeyPressed), this);
  g_signal_connect(window_, "delete-event", G_CALLBACK(DeleteAsked), this);
  // Add connects the signals before it applies the first state, and filling a notebook or checking
  // a button already emits them. Without the flag, opening a dialog would report acts nobody made.
  mirroring_ = true;
  for (const DialogControlView& control : view.controls) Add(control);
  mirroring_ = false;

  GtkCssProvider* provider = gtk_css_provider_new();
  std::string style = kDialogStyle;
  if (view.japanese) style += kJapaneseStyle;
  gtk_css_provider_load_from_data(provider, style.c_str(), -1, nullptr);
  StyleWidgetTree(window_, provider);
  // Each style context holds its own reference by now, so the provider lives as long as the
  // widgets that use it.
  g_object_unref(provider);
  // Shown one by one: gtk_widget_show_all would also reveal the controls that Mirror has just
  // hidden.
  gtk_widget_show(fixed_);
  gtk_widget_show(window_);
  // Applies the same view again now that the window is shown. Texts and item lists compare equal
  // and are left alone; selections, ranges, positions and check marks are set once more.
  Update(view);
}

// Destroying the window destroys its widgets too. This runs before the members are released, so
// the Control records that the handlers point to are still there meanwhile.
ScreenDialog::~ScreenDialog() { gtk_widget_destroy(window_); }

void ScreenDialog::Add(const DialogControlView& view) {
  auto control = std::make_unique<Control>();
  control->dialog = this;
  // The handlers keep this raw pointer. It stays valid when the unique_ptr moves into controls_,
  // because the Control itself does not move.
  Control* c = control.get();
  GtkWidget* widget = nullptr;
  // A control marked as a group's first starts a new group of radio buttons in its holder.
  if (view.style & kWsGroup) radioGroups_[view.holder] = nullptr;
  if (view.kind == ControlKind::kRadioButton) {
    // A reference, so that the list head is written back: GTK puts each new button at the front of
    // its group, which changes the head. After a null head the button starts a group of its own,
    // and the next one in the same holder joins it.
    GSList*& group = radioGroups_[view.holder];
    widget = gtk_radio_button_new_with_mnemonic(group, Mnemonic(view.text).c_str());
    group = gtk_radio_button_get_group(GTK_RADIO_BUTTON(widget));
  } else {
    widget = NewWidget(view);
  }
  c->widget = widget;
  switch (view.kind) {
    case ControlKind::kTab:
      g_signal_connect(widget, "switch-page", G_CALLBACK(TabSwitched), c);
      break;
    case ControlKind::kTrackbar:
      g_signal_connect(widget, "value-changed", G_CALLBACK(ScaleMoved), c);
      break;
    case ControlKind::kUpDown:
      c->up = gtk_button_new_from_icon_name("pan-up-symbolic", GTK_ICON_SIZE_MENU);
      c->down = gtk_button_new_from_icon_name("pan-down-symbolic", GTK_ICON_SIZE_MENU);
      for (GtkWidget* arrow : {c->up, c->down}) {
        // Half the control's height each, however small the toolkit would draw them.
        gtk_style_context_add_class(gtk_widget_get_style_context(arrow), "arrow");
        // A control 24 pixels high gets two buttons of 12 with icons of 24 / 2 - 2 = 10 pixels;
        // for heights below 14 the icon stays at 4.
        gtk_image_set_pixel_size(GTK_IMAGE(gtk_button_get_image(GTK_BUTTON(arrow))),
                                 std::max(view.rect.Height() / 2 - 2, 4));
        gtk_widget_set_size_request(arrow, -1, view.rect.Height() / 2);
        gtk_widget_set_vexpand(arrow, TRUE);
        gtk_box_pack_start(GTK_BOX(widget), arrow, TRUE, TRUE, 0);
        gtk_widget_show(arrow);
      }
      g_signal_connect(c->up, "clicked", G_CALLBACK(StepUp), c);
      g_signal_connect(c->down, "clicked", G_CALLBACK(StepDown), c);
      break;
    case ControlKind::kEdit:
      // Read-only stops the user's typing only; Mirror can still set the text. The style is read
      // here once and not followed later.
      gtk_editable_set_editable(GTK_EDITABLE(widget), !(view.style & kEsReadOnly));
      g_signal_connect(widget, "changed", G_CALLBACK(EditChanged), c);
      break;
    case ControlKind::kComboBox:
      g_signal_connect(widget, "changed", G_CALLBACK(ComboChanged), c);
      break;
    case ControlKind::kCheckBox:
    case ControlKind::kRadioButton:
      g_signal_connect(widget, "toggled", G_CALLBACK(Toggled), c);
      break;
    case ControlKind::kPushButton:
      g_signal_connect(widget, "clicked", G_CALLBACK(Clicked), c);
      break;
    case ControlKind::kStatic:
    case ControlKind::kGroupBox:
      break;
  }
  // At least 1 each way, since -1 would mean the widget's natural size to GTK. The request is a
  // minimum: a widget that needs more room still takes it.
  gtk_widget_set_size_request(widget, std::max(view.rect.Width(), 1),
                              std::max(view.rect.Height(), 1));
  gtk_fixed_put(GTK_FIXED(fixed_), widget, view.rect.left, view.rect.top);
  Mirror(*c, view, true);
  controls_.emplace(view.window, std::move(control));
}

// Controls in the view that have no widget are skipped, and widgets that the view does not mention
// keep their state. The flag does not nest: it is off on return, whatever it was before.
void ScreenDialog::Update(const DialogView& view) {
  mirroring_ = true;
  for (const DialogControlView& current : view.controls) {
    auto it = controls_.find(current.window);
    if (it != controls_.end()) Mirror(*it->second, current, false);
  }
  mirroring_ = false;
}

void ScreenDialog::Mirror(Control& control, const DialogControlView& view, bool first) {
  // A reference to the stored view, not a copy, so it holds the old values only until the
  // assignment at the end.
  const DialogControlView& last = control.view;
  GtkWidget* widget = control.widget;
  if (first || last.visible != view.visible) gtk_widget_set_visible(widget, view.visible);
  if (first || last.enabled != view.enabled) gtk_widget_set_sensitive(widget, view.enabled);
  switch (view.kind) {
    case ControlKind::kTab:
      if (first || last.items != view.items) {
        while (gtk_notebook_get_n_pages(GTK_NOTEBOOK(widget)) > 0) {
          gtk_notebook_remove_page(GTK_NOTEBOOK(widget), -1);
        }
        for (const std::string& label : view.items) {
          // The page is an empty box, there because a notebook needs a child for each tab; the
          // dialog's controls all lie in fixed_. It has to be visible, or GTK refuses to switch to
          // it.
          GtkWidget* page = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
          gtk_widget_show(page);
          gtk_notebook_append_page(GTK_NOTEBOOK(widget), page, gtk_label_new(label.c_str()));
        }
      }
      // GTK would take -1 for the last page, so a negative selection leaves the current page as it
      // is.
      if (view.selection >= 0) gtk_notebook_set_current_page(GTK_NOTEBOOK(widget), view.selection);
      break;
    case ControlKind::kTrackbar:
      // Keeps the range from being empty: minimum 5 and maximum 5 give 5 to 6. It has to come
      // before the value, which GTK clamps to the range in force.
      gtk_range_set_range(GTK_RANGE(widget), view.minimum,
                          std::max(view.maximum, view.minimum + 1));
      gtk_range_set_value(GTK_RANGE(widget), view.position);
      break;
    case ControlKind::kEdit: {
      const char* shown = gtk_entry_get_text(GTK_ENTRY(widget));
      // Compared with the entry itself, because typing changes the entry but not the stored view.
      // Text that already matches is not set again, so the cursor stays where the user has it.
      if (view.text != shown) gtk_entry_set_text(GTK_ENTRY(widget), view.text.c_str());
      break;
    }
    case ControlKind::kComboBox:
      if (first || last.items != view.items) {
        gtk_combo_box_text_remove_all(GTK_COMBO_BOX_TEXT(widget));
        for (const std::string& item : view.items) {
          gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(widget), item.c_str());
        }
      }
      // Here -1 is meaningful: it clears the selection. Set after the items, since the index
      // refers to the new list.
      gtk_combo_box_set_active(GTK_COMBO_BOX(widget), view.selection);
      break;
    case ControlKind::kCheckBox:
    case ControlKind::kRadioButton:
      if (last.text != view.text)
        gtk_button_set_label(GTK_BUTTON(widget), Mnemonic(view.text).c_str());
      // Set without a look at the last view: a click has already flipped the widget, and the view
      // may say that the state did not change.
      gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(widget), view.checked);
      break;
    case ControlKind::kPushButton:
      // The button was made with a mnemonic, so GTK goes on reading underscores in a new label as
      // access keys.
      if (last.text != view.text)
        gtk_button_set_label(GTK_BUTTON(widget), Mnemonic(view.text).c_str());
      break;
    case ControlKind::kStatic:
      if (last.text != view.text) {
        gtk_label_set_text_with_mnemonic(GTK_LABEL(widget), Mnemonic(view.text).c_str());
      }
      break;
    case ControlKind::kGroupBox:
      if (last.text != view.text) {
        gtk_label_set_text_with_mnemonic(GTK_LABEL(gtk_frame_get_label_widget(GTK_FRAME(widget))),
                                         Mnemonic(view.text).c_str());
      }
      break;
    case ControlKind::kUpDown:
      break;
  }
  // Must come last, as the comparisons above need the old view. The handlers then read holder, id,
  // position and selection from here.
  control.view = view;
}

void ScreenDialog::Act(const Control& control, DialogAct act, const std::string& text,
                       int32_t value) {
  // GTK emits these signals during the setter call itself, so the flag is still on when a change
  // made by Mirror arrives here.
  if (mirroring_) return;
  host_->UserActed(dialog_, act, control.view.holder, control.view.id, text, value);
}

void ScreenDialog::Clicked(GtkWidget*, gpointer data) {
  auto* control = static_cast<Control*>(data);
  control->dialog->Act(*control, DialogAct::kClick, {}, 0);
}

void ScreenDialog::Toggled(GtkToggleButton* button, gpointer data) {
  auto* control = static_cast<Control*>(data);
  // A radio button going out is the other half of a click on its neighbour.
  if (control->view.kind == ControlKind::kRadioButton && !gtk_toggle_button_get_active(button)) {
    return;
  }
  control->dialog->Act(*control, DialogAct::kClick, {}, 0);
}

void ScreenDialog::EditChanged(GtkEditable* edit, gpointer data) {
  auto* control = static_cast<Control*>(data);
  // Sends the whole text after the change, not the key typed.
  control->dialog->Act(*control, DialogAct::kType, gtk_entry_get_text(GTK_ENTRY(edit)), 0);
}

void ScreenDialog::ScaleMoved(GtkRange* range, gpointer data) {
  auto* control = static_cast<Control*>(data);
  // The scale moves in fractions. With a mirrored position of 41, 41.4 rounds to 41 and is
  // dropped, while 41.6 is reported as 42.
  const auto position = static_cast<int32_t>(std::lround(gtk_range_get_value(range)));
  if (position == control->view.position) return;
  control->dialog->Act(*control, DialogAct::kDrag, {}, position);
}

void ScreenDialog::StepUp(GtkWidget*, gpointer data) {
  auto* control = static_cast<Control*>(data);
  // The value is a direction, 1 or -1, not a new position; no widget changes here.
  control->dialog->Act(*control, DialogAct::kStep, {}, 1);
}

void ScreenDialog::StepDown(GtkWidget*, gpointer data) {
  auto* control = static_cast<Control*>(data);
  control->dialog->Act(*control, DialogAct::kStep, {}, -1);
}

void ScreenDialog::ComboChanged(GtkComboBox* combo, gpointer data) {
  auto* control = static_cast<Control*>(data);
  const int index = gtk_combo_box_get_active(combo);
  // GTK gives -1 when no item of the list is active, which is no pick.
  if (index < 0 || index == control->view.selection) return;
  control->dialog->Act(*control, DialogAct::kPick, {}, index);
}

void ScreenDialog::TabSwitched(GtkNotebook*, GtkWidget*, guint index, gpointer data) {
  auto* control = static_cast<Control*>(data);
  // The index comes from the signal because it is emitted before the notebook switches; asking for
  // the current page here would give the old one.
  if (static_cast<int>(index) == control->view.selection) return;
  control->dialog->Act(*control, DialogAct::kPickTab, {}, static_cast<int32_t>(index));
}

// Connected to the window, so it runs before the key reaches the focused widget. TRUE keeps Enter
// and Escape from it; FALSE lets other keys through to it. Holder null and id 0 go with acts on
// the dialog as a whole.
gboolean ScreenDialog::KeyPressed(GtkWidget*, GdkEventKey* event, gpointer data) {
  auto* dialog = static_cast<ScreenDialog*>(data);
  DialogAct act;
  if (event->keyval == GDK_KEY_Return || event->keyval == GDK_KEY_KP_Enter) {
    act = DialogAct::kEnter;
  } else if (event->keyval == GDK_KEY_Escape) {
    act = DialogAct::kEscape;
  } else {
    return FALSE;
  }
  dialog->host_->UserActed(dialog->dialog_, act, nullptr, 0, {}, 0);
  return TRUE;
}

gboolean ScreenDialog::DeleteAsked(GtkWidget*, GdkEvent*, gpointer data) {
  auto* dialog = static_cast<ScreenDialog*>(data);
  // The close box is the dialog's to handle; the window goes when the dialog ends.
  dialog->host_->UserActed(dialog->dialog_, DialogAct::kClose, nullptr, 0, {}, 0);
  // TRUE stops GTK from destroying the window by itself, which would leave window_ dangling for
  // the destructor.
  return TRUE;
}

}  // namespace tv::gtk
