#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tavro/platform.h"

// Platform windows: message-only, top-level and child windows with client size, visibility and
// an in-memory surface (the headless backend), per-window and per-thread message queues. Every
// HWND is a checked handle: an operation on a destroyed or unknown window fails harmlessly.
namespace tv {

struct Rect {
  int32_t left, top, right, bottom;
  int32_t Width() const { return right - left; }
  int32_t Height() const { return bottom - top; }
};

// Window styles the library uses (same bit values as the system it came from).
constexpr uint32_t kWsChild = 0x40000000;
constexpr uint32_t kWsVisible = 0x10000000;
constexpr uint32_t kWsClipSiblings = 0x04000000;
constexpr uint32_t kWsClipChildren = 0x02000000;
constexpr uint32_t kWsCaption = 0x00C00000;
constexpr uint32_t kWsSysMenu = 0x00080000;
constexpr uint32_t kWsThickFrame = 0x00040000;
constexpr uint32_t kWsMinimizeBox = 0x00020000;
constexpr uint32_t kWsMaximizeBox = 0x00010000;

constexpr int kSmCxScreen = 0;
constexpr int kSmCyScreen = 1;

bool RegisterWindowClass(const std::string& className);
bool UnregisterWindowClass(const std::string& className);  // false while a live window uses it
bool IsWindowClassRegistered(const std::string& className);

struct WindowParams {
  std::string className;  // must be registered; empty for the platform's own plain class
  std::string title;
  uint32_t style = 0;
  int x = 0, y = 0;           // outer position (child: in the parent's client coordinates)
  int width = 0, height = 0;  // outer size
  HWND parent = nullptr;
  int childId = 0;
  // null: the window gets a queue of its own. Else it posts into that window's queue, so that
  // everything posted to a dialog, its pages and its controls reaches the dialog's one loop; the
  // queue closes when the window that made it is destroyed.
  HWND queueOf = nullptr;
  // A dialog, page or control: a display backend shows it as a part of its dialog, not as a
  // plain window.
  bool dialogPart = false;
};
// null when the class is unknown, the parent is not a window, kWsChild comes without a parent,
// the style has bits other than those above, the size is negative, an edge (x + width,
// y + height) would pass INT32_MAX, the area exceeds kMaxPicturePixels, or queueOf is not a
// window.
// Every window but a message-only one has a surface of its client size.
HWND CreateWindow(const WindowParams& params);
HWND CreateMessageOnlyWindow();
bool DestroyWindow(HWND window);  // also destroys its children
bool IsWindow(HWND window);

std::string GetWindowTitle(HWND window);
uint32_t GetWindowStyle(HWND window);
int GetWindowChildId(HWND window);
HWND GetParentWindow(HWND window);
bool GetWindowRect(HWND window, Rect* rect);  // outer rectangle (child: parent client coords)
bool GetClientRect(HWND window, Rect* rect);  // (0, 0, client width, client height)
// The outer rectangle; false for a placement CreateWindow refuses.
bool MoveWindow(HWND window, int x, int y, int width, int height);
bool ShowWindow(HWND window, bool show);
bool IsWindowVisible(HWND window);  // the window and all its ancestors are shown, none minimised
// What a display backend reports of the user's acts on a top-level window: a new client size
// (the outer rectangle grows or shrinks with it), minimised or restored.
bool ResizeClientArea(HWND window, int width, int height);
bool SetWindowMinimised(HWND window, bool minimised);
bool SetFocus(HWND window);
bool UpdateWindow(HWND window);

// A window of another program, by its native id (an X11 window), as a parent of the library's
// windows: a visible window of that client size whose children a display backend places inside
// it. null, with the reason in *reason, without a display backend or where the session cannot
// embed (a Wayland session), or for an id that names no window.
HWND WrapNativeWindow(uint64_t nativeId, std::string* reason);

// The frame that a style adds around a client area (caption, borders); false for a bad style.
bool AdjustWindowRect(Rect* rect, uint32_t style);
int GetSystemMetrics(int index);  // screen size: TAVRO_SCREEN=WxH, default 1920 x 1080

// Posting never blocks; a full queue drops its oldest message (message_queue.h). A null window
// posts to the calling thread's queue; false for a window that does not exist. A tag (any
// address the poster owns, e.g. the record a frame announcement points to) first removes every
// unread message of that queue posted with the same tag, so at most one of them is pending.
bool PostMessage(HWND window, uint32_t message, uintptr_t wParam, intptr_t lParam,
                 const void* tag = nullptr);
// Removes every unread message posted with the tag to that window (null: the calling thread's
// queue), e.g. before the record they point to is freed; how many were removed. Withdrawn
// messages do not count as dropped.
std::size_t WithdrawMessages(HWND window, const void* tag);
// Messages the queue dropped since it was made (overflow and replacement by tag); 0 for an
// unknown window.
uint64_t DroppedMessageCount(HWND window);
// Waits for a message of that window (null: the calling thread's queue, which holds only what
// that thread posted to no window); false after timeoutMs
// (negative: no limit) or when the window is destroyed.
bool GetMessage(TvMessage* msg, HWND window, int timeoutMs);
bool PeekMessage(TvMessage* msg, HWND window);

// The client area's surface: a top-down 24-bit BGR picture of client size, rows padded to 4 bytes,
// that drawing through the window's device context (gdi/) writes into. Copies it out for tests
// and for a display backend; false for a window without a surface.
struct SurfaceCopy {
  int width = 0, height = 0, stride = 0;
  std::vector<uint8_t> pixels;
};
bool ReadWindowSurface(HWND window, SurfaceCopy* copy);
// Number of frames drawn into the window's surface since it was created.
uint64_t WindowDrawCount(HWND window);

}  // namespace tv
