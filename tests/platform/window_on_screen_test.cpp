// What a display backend reports of the user's acts on a window, and the native-window call
// without a display.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/window/window.h"

namespace {

// Releases the window on early exits too, since a failed ASSERT returns from the test at once.
struct WindowGuard {
  HWND handle;
  ~WindowGuard() { tv::DestroyWindow(handle); }
};

TEST(UserResize, TheClientAreaTakesTheNewSizeAndTheFrameFollows) {
  WindowGuard window{TvCreateWindow(nullptr, 100, 50, 640, 480, "resized")};
  ASSERT_NE(window.handle, nullptr);
  tv::Rect before{};
  ASSERT_TRUE(tv::GetWindowRect(window.handle, &before));
  ASSERT_TRUE(tv::ResizeClientArea(window.handle, 320, 200));
  tv::Rect client{}, outer{};
  ASSERT_TRUE(tv::GetClientRect(window.handle, &client));
  EXPECT_EQ(client.Width(), 320);
  EXPECT_EQ(client.Height(), 200);
  ASSERT_TRUE(tv::GetWindowRect(window.handle, &outer));
  EXPECT_EQ(outer.left, before.left);
  EXPECT_EQ(outer.top, before.top);
  // The frame is the same before and after, so it cancels out: 640 - 320 = 320 and 480 - 200 = 280
  // are pure client-area differences.
  EXPECT_EQ(before.Width() - outer.Width(), 320);
  EXPECT_EQ(before.Height() - outer.Height(), 280);
  tv::SurfaceCopy surface;
  ASSERT_TRUE(tv::ReadWindowSurface(window.handle, &surface));
  EXPECT_EQ(surface.width, 320);
  EXPECT_EQ(surface.height, 200);
  EXPECT_FALSE(tv::ResizeClientArea(window.handle, -1, 10));
}

TEST(UserMinimise, AMinimisedWindowAndItsChildrenAreNotVisibleUntilRestored) {
  WindowGuard window{TvCreateWindow(nullptr, 0, 0, 200, 100, "minimised")};
  // The child is never minimised itself; it loses and regains visibility through its parent alone.
  const HWND child = TvCreateWindow(window.handle, 10, 10, 50, 50, "child");
  ASSERT_NE(child, nullptr);
  ASSERT_TRUE(tv::SetWindowMinimised(window.handle, true));
  EXPECT_FALSE(tv::IsWindowVisible(window.handle));
  EXPECT_FALSE(tv::IsWindowVisible(child));
  ASSERT_TRUE(tv::SetWindowMinimised(window.handle, false));
  EXPECT_TRUE(tv::IsWindowVisible(window.handle));
  EXPECT_TRUE(tv::IsWindowVisible(child));
}

TEST(UserActs, FailHarmlesslyOnAWindowThatIsGone) {
  const HWND window = TvCreateWindow(nullptr, 0, 0, 200, 100, "gone");
  ASSERT_EQ(TvIsWindow(window), 1);
  ASSERT_EQ(TvDestroyWindow(window), 1);
  // The handle value is kept after destruction on purpose: acts of the user may still arrive for a
  // window that has just gone.
  EXPECT_EQ(TvIsWindow(window), 0);
  EXPECT_FALSE(tv::ResizeClientArea(window, 10, 10));
  EXPECT_FALSE(tv::SetWindowMinimised(window, true));
}

// The tests keep windows off screen (TAVRO_DISPLAY=none), as a headless program has them.
TEST(NativeWindow, WithoutADisplayTheCallFailsAndSaysWhy) {
  char reason[200];
  // With the buffer filled beforehand, the text and its terminator can only come from the call.
  std::memset(reason, 'x', sizeof reason);
  EXPECT_EQ(TvWrapNativeWindow(0x400001, reason, sizeof reason), nullptr);
  EXPECT_NE(std::strstr(reason, "no display"), nullptr) << reason;
  char shortReason[8];
  EXPECT_EQ(TvWrapNativeWindow(0x400001, shortReason, sizeof shortReason), nullptr);
  // The reason is cut to 7 characters and still terminated within the 8 bytes.
  EXPECT_EQ(std::strlen(shortReason), sizeof shortReason - 1);
  // A caller that does not want the reason may pass no buffer at all.
  EXPECT_EQ(TvWrapNativeWindow(0x400001, nullptr, 0), nullptr);
}

}  // namespace
