#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/dialog/control_kind.h"
#include "platform/window/window.h"

// The seam between the platform's windows and a display backend: a plugin (its own shared
// library) that puts them on a real desktop. The platform loads it at run time only when a
// display is there, so nothing else depends on a toolkit. Both sides talk through the two
// interfaces below only (the plugin links none of the platform's hidden symbols).
namespace tv {

// What the platform tells a backend about one of its windows.
struct DisplayWindow {
  HWND window;
  HWND parent;  // null for a top-level window
  std::string title;
  int x, y;                       // outer position (child: in the parent's client coordinates)
  int clientWidth, clientHeight;  // the size of its surface
  bool visible;
};

// A control of an open modal dialog as the dialog manager holds it, placed in the dialog's client
// area (pages included: their controls are placed where the page puts them).
struct DialogControlView {
  HWND window;
  HWND holder;  // the dialog or page whose acts it takes
  ControlKind kind;
  int id;
  Rect rect;
  uint32_t style;
  std::string text;
  bool enabled, visible, checked;
  int32_t position, minimum, maximum;
  std::vector<std::string> items;  // list entries or tab labels
  int selection;
};

// An open modal dialog: its title, client size and controls, in drawing order (the dialog's
// own, then each page's).
struct DialogView {
  std::string title;
  int clientWidth = 0, clientHeight = 0;
  bool japanese = false;  // the system language is Japanese: its texts need a CJK font
  std::vector<DialogControlView> controls;
};

// A user's act on a dialog's control, as the automation interface names them.
enum class DialogAct { kClick, kType, kDrag, kStep, kPick, kPickTab, kEnter, kEscape, kClose };

// Services of the platform that a backend calls, from its display thread.
class DisplayHost {
 public:
  // The window's newest picture (window.h: top-down 24-bit BGR); copy's storage is reused, so a
  // backend that keeps one copy per window allocates only when the size changes.
  virtual bool CopySurface(HWND window, SurfaceCopy* copy) = 0;
  // The user resized a top-level window: its client area is now width x height.
  virtual void UserResized(HWND window, int width, int height) = 0;
  // The user minimised or restored a top-level window; a minimised window draws nothing.
  virtual void UserMinimised(HWND window, bool minimised) = 0;
  // The user closed a top-level window with its close box: the window is destroyed, as the
  // system's default processing does; its handle then fails harmlessly.
  virtual void UserClosed(HWND window) = 0;

  // The current state of the modal dialog; false once it has ended.
  virtual bool DescribeDialog(HWND dialog, DialogView* view) = 0;
  // Brings a user's act to the dialog's own thread as the automation interface's acts go, without
  // waiting for it: holder and id name the control (the keys and the close box need neither),
  // text, value the act's argument (typed text; position, steps or index).
  virtual void UserActed(HWND dialog, DialogAct act, HWND holder, int id, const std::string& text,
                         int32_t value) = 0;

 protected:
  ~DisplayHost() = default;
};

// A display backend. The platform calls it from any thread, with none of its locks held; every
// call returns without waiting for the display (the backend hands the work to its own thread).
class DisplayBackend {
 public:
  virtual ~DisplayBackend() = default;

  virtual void WindowCreated(const DisplayWindow& window) = 0;
  virtual void WindowDestroyed(HWND window) = 0;
  virtual void WindowPlaced(HWND window, int x, int y, int clientWidth, int clientHeight) = 0;
  virtual void WindowShown(HWND window, bool shown) = 0;
  // A new picture is in the window's surface. The backend reads the newest one when it draws,
  // so pictures drawn faster than the display shows them are dropped.
  virtual void SurfaceDrawn(HWND window) = 0;

  // A modal dialog became ready on its thread (parent: the window it is modal over, or null); it
  // changed (its controls' state, after the messages and acts its loop handled); it ended.
  virtual void DialogOpened(HWND dialog, HWND parent) = 0;
  virtual void DialogChanged(HWND dialog) = 0;
  virtual void DialogClosed(HWND dialog) = 0;

  // A window of another program (an X11 window id) as a parent: its client size, or false with
  // the reason why it cannot be used (none such, or a session that cannot embed). Waits for the
  // display thread; not to be called from it.
  virtual bool NativeWindowSize(uint64_t nativeId, int* width, int* height,
                                std::string* reason) = 0;
  // Makes window, a platform window already announced with WindowCreated, stand for the native
  // window: its children are placed inside it.
  virtual void NativeWindowWrapped(HWND window, uint64_t nativeId) = 0;
};

// The entry point a backend plugin exports (C linkage): the backend, or null with *reason set
// when no display can be opened.
using DisplayBackendFactory = DisplayBackend* (*)(DisplayHost* host, std::string* reason);
constexpr const char* kDisplayBackendEntry = "TvCreateDisplayBackend";
constexpr const char* kDisplayBackendFile = "libtavro_display_gtk.so";

// The loaded backend, or null when there is no display (DISPLAY and WAYLAND_DISPLAY unset,
// TAVRO_DISPLAY=none) or the plugin cannot be loaded (said once on the standard error stream).
// Loaded on the first call and kept for the process's life.
DisplayBackend* Display();

}  // namespace tv
