/*
 * Runs the display tests against an Xvfb server started for this test process and gives them the
 * means to look at it. A global gtest environment forks the server, learns its display number
 * through a pipe, puts the name into the process environment and opens one Xlib connection. The
 * window search, the screenshots and the close request share that connection, so they work only
 * after the environment's set-up has succeeded. Comparing, scaling and saving pictures work on
 * memory alone. The lists at the end quiet the sanitizers about toolkit libraries.
 */
#include "virtual_display.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

// Last: its macros (None, Bool, Status) would clash with the names above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace display_test {
namespace {

bool XvfbInstalled() { return std::system("command -v Xvfb > /dev/null 2>&1") == 0; }

class VirtualDisplay : public testing::Environment {
 public:
  void SetUp() override {
    if (!XvfbInstalled()) GTEST_SKIP() << "Xvfb is not installed (scripts/setup installs it)";
    int pipeEnds[2];
    // Made before the fork so that both processes hold it; the write end stays open across execlp,
    // where Xvfb finds it under the same number.
    ASSERT_EQ(pipe(pipeEnds), 0);
    server_ = fork();
    ASSERT_GE(server_, 0);
    if (server_ == 0) {
      close(pipeEnds[0]);
      // The server lives as long as this process: GTK's connection to it must not break while
      // the process still runs (GTK ends a process whose display went away).
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      const int quiet = open("/dev/null", O_WRONLY);
      dup2(quiet, STDOUT_FILENO);
      dup2(quiet, STDERR_FILENO);
      // Xvfb picks a free display number itself and writes it to the pipe once it listens.
      const std::string fd = std::to_string(pipeEnds[1]);
      // Depth 24 gives each colour eight bits, which Screenshot relies on when it splits a pixel
      // into bytes.
      const std::string screen =
          std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight) + "x24";
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten",
             "tcp", "-noreset", static_cast<char*>(nullptr));
      // Reached only if execlp failed. _exit skips the exit handlers and stdio buffers copied from
      // the parent, and the closing pipe tells the parent that no server came up.
      _exit(127);
    }
    // The parent must drop its own write end, or the read below would never see end of file when
    // Xvfb dies without writing.
    close(pipeEnds[1]);
    char number[32] = {};
    ssize_t got = 0;
    // The number may arrive in pieces, so reading goes on until the newline, end of file, an error
    // or a full buffer.
    for (ssize_t n; got < static_cast<ssize_t>(sizeof number) - 1 &&
                    (n = read(pipeEnds[0], number + got, sizeof number - 1 - got)) > 0;) {
      got += n;
      if (number[got - 1] == '\n') break;
    }
    close(pipeEnds[0]);
    ASSERT_GT(got, 0) << "Xvfb did not start";
    // Leaves out the last byte read, the newline: "99\n" gives got = 3 and the name ":99".
    const std::string name = ":" + std::string(number, number + got - 1);
    // Set before the tests run, so that GTK here and programs forked by the tests reach this
    // server. With WAYLAND_DISPLAY left in place GTK could pick a Wayland session instead.
    setenv("DISPLAY", name.c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("TAVRO_DISPLAY");
    setenv("TAVRO_SCREEN",
           (std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight)).c_str(), 1);
    display_ = XOpenDisplay(name.c_str());
    ASSERT_NE(display_, nullptr) << "cannot open " << name;
    // Stays null when the set-up stops earlier, which is what tests check through TestDisplay.
    current_ = display_;
  }

  void TearDown() override {
    // Closes only this connection; the server is stopped by the death signal its process asked for
    // before execlp.
    if (display_) XCloseDisplay(display_);
  }

  static Display* current_;

 private:
  pid_t server_ = -1;
  Display* display_ = nullptr;
};

Display* VirtualDisplay::current_ = nullptr;

// Registered during static initialisation, ahead of the test run. gtest takes ownership of the
// object, so nothing here deletes it.
[[maybe_unused]] testing::Environment* const environment =
    testing::AddGlobalTestEnvironment(new VirtualDisplay);

// The window's title as the toolkit sets it (UTF-8, so Japanese titles compare as they are).
std::string TitleOf(Display* display, Window window) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::string title;
  // The length counts 32-bit units, so up to 4096 bytes of title are read. A window without this
  // property leaves data null and falls through to the older WM_NAME below.
  if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), 0, 1024,
                         False, XInternAtom(display, "UTF8_STRING", False), &type, &format, &count,
                         &after, &data) == Success &&
      data) {
    title.assign(reinterpret_cast<char*>(data), count);
    XFree(data);
    return title;
  }
  char* name = nullptr;
  if (XFetchName(display, window, &name) && name) {
    title = name;
    XFree(name);
  }
  return title;
}

// Searches depth first, a window before its children, and returns the first exact match. 0 means
// not found, also when the window vanished before its children could be listed.
Window FindBelow(Display* display, Window window, const std::string& title) {
  if (TitleOf(display, window) == title) return window;
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display, window, &root, &parent, &children, &count)) return 0;
  Window found = 0;
  for (unsigned i = 0; i < count && !found; ++i) found = FindBelow(display, children[i], title);
  if (children) XFree(children);
  return found;
}

// X errors for windows that went away meanwhile are expected here; they must not end the test.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

}  // namespace

Display* TestDisplay() { return VirtualDisplay::current_; }

Picture Screenshot(Window window, int x, int y, int width, int height) {
  Picture picture;
  Display* display = TestDisplay();
  // Errors of earlier requests are delivered here, to the handler they belong to, before it is
  // replaced. The second XSync does the same for errors of this request before the old handler
  // returns.
  XSync(display, False);
  XErrorHandler previous = XSetErrorHandler(IgnoreXError);
  XImage* image = XGetImage(display, window, x, y, width, height, AllPlanes, ZPixmap);
  XSync(display, False);
  XSetErrorHandler(previous);
  // A failed capture, say of a window that is gone or not visible, gives a picture whose size was
  // never set; callers that poll simply try again.
  if (!image) return picture;
  picture.width = width;
  picture.height = height;
  picture.bgr.assign(static_cast<size_t>(picture.Stride()) * height, 0);
  for (int row = 0; row < height; ++row) {
    for (int column = 0; column < width; ++column) {
      const unsigned long pixel = XGetPixel(image, column, row);
      uint8_t* out = picture.bgr.data() + row * picture.Stride() + column * 3;
      // Stores blue, green, red: pixel 0x112233 becomes the bytes 0x33, 0x22, 0x11.
      out[0] = pixel & 0xFF;
      out[1] = (pixel >> 8) & 0xFF;
      out[2] = (pixel >> 16) & 0xFF;
    }
  }
  XDestroyImage(image);
  return picture;
}

Picture ScaledNearest(const Picture& picture, int width, int height) {
  Picture scaled;
  scaled.width = width;
  scaled.height = height;
  scaled.bgr.assign(static_cast<size_t>(scaled.Stride()) * height, 0);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Rows are sampled counting from the bottom, columns from the left: the library scales
      // its bottom-up bitmaps.
      const int fromBottom = (height - 1 - y) * picture.height / height;
      // Halving 480 rows to 240, the top row y = 0 has fromBottom = 239 * 480 / 240 = 478 and so
      // reads source row 1, not 0; the bottom row reads 479. Sampling from the top would be one
      // row off.
      const uint8_t* in = picture.At(x * picture.width / width, picture.height - 1 - fromBottom);
      std::copy(in, in + 3, scaled.bgr.data() + y * scaled.Stride() + x * 3);
    }
  }
  return scaled;
}

int DifferingPixels(const Picture& a, const Picture& b) {
  // Different sizes never count as equal: the result is at least 1 even if a has no area, so a
  // failed screenshot cannot pass for a match.
  if (a.width != b.width || a.height != b.height) return std::max(a.width * a.height, 1);
  int differing = 0;
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      if (!std::equal(a.At(x, y), a.At(x, y) + 3, b.At(x, y))) ++differing;
    }
  }
  return differing;
}

bool WritePng(const Picture& picture, const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool written = false;
  // libpng reports errors by jumping back to this setjmp with a nonzero value; the block is then
  // skipped and written stays false.
  if (info && !setjmp(png_jmpbuf(png))) {
    png_init_io(png, file);
    png_set_IHDR(png, info, picture.width, picture.height, 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Rows are held as blue, green, red, while PNG stores red first; libpng swaps them while
    // writing.
    png_set_bgr(png);
    png_write_info(png, info);
    for (int y = 0; y < picture.height; ++y) {
      png_write_row(png, picture.bgr.data() + y * picture.Stride());
    }
    png_write_end(png, nullptr);
    written = true;
  }
  png_destroy_write_struct(&png, &info);
  // fclose comes first so that the file is closed in every case, and a failure to flush the last
  // bytes counts as a failed write.
  return std::fclose(file) == 0 && written;
}

Window FindWindowTitled(const std::string& title) {
  Display* display = TestDisplay();
  XSync(display, False);
  XErrorHandler previous = XSetErrorHandler(IgnoreXError);
  const Window found = FindBelow(display, DefaultRootWindow(display), title);
  XSync(display, False);
  XSetErrorHandler(previous);
  return found;
}

// Polls every 20 ms and returns 0 once the time is up. With a timeout of zero or less it does not
// look even once.
Window WaitForWindowTitled(const std::string& title, int timeoutMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < end) {
    if (const Window window = FindWindowTitled(title)) return window;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return 0;
}

// Sends the message a window manager sends for a click on the close box. The program itself
// decides what to do, and this returns without waiting, so callers must watch for the window or
// process to end.
void AskWindowToClose(Window window) {
  Display* display = TestDisplay();
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  // Format 32 selects the data.l items, which Xlib takes as longs even where a long has 64 bits.
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
  XFlush(display);
}

}  // namespace display_test

// GTK and the libraries below it keep their process-wide caches until exit; under the leak
// checker those are not this project's leaks.
extern "C" const char* __lsan_default_suppressions() {
  // The leak checker's runtime looks this function up by name, hence the C linkage.
  return display_test::ToolkitLeakSuppressions();
}

namespace display_test {

// The same libraries synchronise their threads in ways ThreadSanitizer does not see (they are
// not built with it): what they do inside themselves is theirs to answer for. Races in this
// project's code, even when GTK calls it, are still reported.
const char* ToolkitLeakSuppressions() {
  return "leak:libgtk-3.so\nleak:libgdk-3.so\nleak:libglib-2.0.so\nleak:libgobject-2.0.so\n"
         "leak:libgio-2.0.so\nleak:libfontconfig.so\nleak:libpango\nleak:libcairo.so\n"
         "leak:libX11.so\nleak:libatk\nleak:libharfbuzz.so\nleak:libgdk_pixbuf\n"
         "leak:libdbus-1.so\nleak:libxml2.so\nleak:libfreetype.so\nleak:libexpat.so\n"
         "leak:libxcb\nleak:libXi.so\nleak:libgmodule\nleak:libGLX\nleak:libEGL\nleak:librsvg\n"
         "leak:libepoxy\nleak:libXrandr\nleak:libXcursor\n";
}

const char* ToolkitRaceSuppressions() {
  // ThreadSanitizer stops the program if one called_from_lib entry matches two loaded libraries,
  // so these names must be narrower than leak patterns such as libpango.
  return "called_from_lib:libfontconfig.so\ncalled_from_lib:libglib-2.0.so\n"
         "called_from_lib:libgobject-2.0.so\ncalled_from_lib:libgio-2.0.so\n"
         "called_from_lib:libgtk-3.so\ncalled_from_lib:libgdk-3.so\ncalled_from_lib:libpango-1.0."
         "so\n"
         "called_from_lib:libpangoft2-1.0.so\ncalled_from_lib:libpangocairo-1.0.so\n"
         "called_from_lib:libcairo.so\ncalled_from_lib:libharfbuzz.so\ncalled_from_lib:libX11.so\n"
         "called_from_lib:libxcb.so\ncalled_from_lib:libfreetype.so\ncalled_from_lib:libpixman-1."
         "so\n"
         "called_from_lib:libgdk_pixbuf-2.0.so\ncalled_from_lib:libatk-1.0.so\n"
         "called_from_lib:libatk-bridge-2.0.so\ncalled_from_lib:libdbus-1.so\n"
         "called_from_lib:libepoxy.so\ncalled_from_lib:libXext.so\ncalled_from_lib:libXi.so\n"
         "called_from_lib:libXrandr.so\ncalled_from_lib:libXcursor.so\n"
         "called_from_lib:libXinerama.so\ncalled_from_lib:libXfixes.so\n"
         "called_from_lib:libXdamage.so\ncalled_from_lib:libXcomposite.so\n"
         "called_from_lib:libXrender.so\nmutex:libX*\nmutex:libxcb*\nmutex:libglib-2.0.so\n"
         "mutex:libfontconfig.so\nmutex:libgdk-3.so\nmutex:libgtk-3.so\nmutex:libGL*\nmutex:libEGL*"
         "\n"
         "called_from_lib:libGLX.so\ncalled_from_lib:libGLdispatch.so\ncalled_from_lib:libEGL.so\n"
         "called_from_lib:libxml2.so\ncalled_from_lib:librsvg-2.so\ncalled_from_lib:libgmodule-2.0."
         "so\n"
         "mutex:libxml2*\nmutex:librsvg*\n";
}

}  // namespace display_test

extern "C" const char* __tsan_default_suppressions() {
  return display_test::ToolkitRaceSuppressions();
}
