/* Host services of the 518QX camera library that applications use directly: windows that receive
 * the library's notifications, and the per-user settings store. Exported by libtavro_platform.so.
 */
#ifndef TAVRO_PLATFORM_H
#define TAVRO_PLATFORM_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* A window: an opaque handle. Message-only windows receive posted messages; top-level and child
 * windows also have a client area that the library draws the preview into. */
typedef struct TvWindow *HWND;

typedef struct TvMessage {
  HWND hwnd;
  uint32_t message;
  uintptr_t wParam;
  intptr_t lParam;
} TvMessage;

/* A window that only receives posted messages. */
HWND TvCreateMessageWindow(void);
/* A top-level window (parent NULL) or a child window; width and height are its client size. */
HWND TvCreateWindow(HWND parent, int x, int y, int width, int height, const char *title);
/* 1, or 0 for an unknown window. */
int TvDestroyWindow(HWND window);
/* 1 while the window exists; 0 once it is destroyed, also by the user closing it on screen. */
int TvIsWindow(HWND window);
/* A window of another program as a parent of the library's windows, such as the preview's: an
 * X11 window id (as a toolkit gives it for its own window). Its size is read once. NULL when
 * there is no display, the session cannot embed (Wayland) or no such window exists; then the
 * reason is written into reason (when not NULL, cut to reasonSize bytes with its final 0). */
HWND TvWrapNativeWindow(uint64_t nativeId, char *reason, size_t reasonSize);
/* 1 taken, 0 timed out; window NULL: the calling thread's queue; timeoutMs < 0 waits without limit.
 */
int TvGetMessage(TvMessage *msg, HWND window, int timeoutMs);
/* 1 taken, 0 none; never waits. */
int TvPeekMessage(TvMessage *msg, HWND window);
/* A queue keeps at most 4096 unread messages: posting to a full one drops its oldest, and a newer
 * frame announcement of a camera replaces its unread older one. How many messages the window's
 * queue (NULL: the calling thread's) dropped so far; 0 for an unknown window. */
uint64_t TvGetDroppedMessageCount(HWND window);

/* Settings below HKEY_CURRENT_USER; key is backslash-separated and created as needed. 1 or 0. */
int TvRegSetDword(const char *key, const char *name, uint32_t value);
/* 1 found, 0 missing (or not a 32-bit value). */
int TvRegGetDword(const char *key, const char *name, uint32_t *value);
/* Deletes the key and everything below it; 1 or 0. */
int TvRegDeleteKey(const char *key);
/* The settings store's file (TAVRO_REGISTRY, else $XDG_CONFIG_HOME/tavro/registry.sqlite, else
 * ~/.config/tavro/registry.sqlite), NUL-terminated into path (size bytes, cut to fit; path may be
 * NULL). Returns the full length, so a buffer of one more byte takes it whole; 0 when there is no
 * place for it (none of the three set). */
int TvRegGetStorePath(char *path, int size);
/* 1 when settings can be stored now (the store is created when missing); 0 when not, with the
 * reason, the system's where it gave one, NUL-terminated into reason (size bytes; may be NULL). */
int TvRegCanStore(char *reason, int size);

#ifdef __cplusplus
}
#endif

#endif /* TAVRO_PLATFORM_H */
