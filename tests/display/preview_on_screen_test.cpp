// The preview window on a virtual X display: what the screen shows is the frame the library
// delivered, in a top-level window of its own and in a child of another program's window.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "acceptance/recorded_codes.h"
#include "platform/camsim/camsim_control.h"
#include "tavro/platform.h"
#include "tavro/tavro518qx.h"
#include "virtual_display.h"

// Last: its macros (None, Bool, Status) would clash with the names above.
#include <X11/Xlib.h>

namespace {

using display_test::DifferingPixels;
using display_test::Picture;
using display_test::ScaledNearest;
using display_test::Screenshot;
using display_test::TestDisplay;

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kFrameBytes = kHeight * kWidth * 3;

// A camera on the still chart, 640 x 480 read out from the middle of the sensor, frames as fast
// as they are made and delivered top row first into frame.
class PreviewOnScreen : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(TestDisplay(), nullptr);
    tv::camsim::Config config;
    config.rate = tv::camsim::Rate::kMax;
    config.scene = tv::camsim::Scene::StillBars();
    tv::camsim::Configure(config);
    TvRegDeleteKey("Software\\Halvern\\Tavro518QXRQTSdk");
    window_ = TvCreateMessageWindow();
    frameWindow_ = TvCreateMessageWindow();
    handle_ = Tavro_Initialize(window_);
    ASSERT_NE(handle_, 0u);
    ASSERT_EQ(Tavro_SetCaptureWindowEx(handle_, 1600, 480, kWidth, 1200, 360, kHeight), 1);
    // The still chart makes every frame this picture; the worker writes frame_ while preview
    // runs, so the screen is compared with this copy and frame_ is read once preview stopped.
    ASSERT_EQ(Tavro_SnapShot(handle_, chart_.data(), kFrameBytes, 1), 1);
    Codes();
  }

  void TearDown() override {
    if (handle_ != 0) EXPECT_EQ(Tavro_Release(handle_), 1);
    EXPECT_EQ(frame_, chart_) << "the frames delivered are not the picture on screen";
    TvDestroyWindow(frameWindow_);
    TvDestroyWindow(window_);
  }

  std::vector<int32_t> Codes() { return acceptance::RecordedCodes(handle_, window_); }

  void StartPreview() {
    ASSERT_EQ(Tavro_CallBackPreview(handle_, frameWindow_, frame_.data(), kFrameBytes, 1), 1);
    NextFrame();
  }

  // Waits for the next frame.
  void NextFrame() {
    TvMessage message{};
    ASSERT_EQ(TvGetMessage(&message, frameWindow_, 20000), 1) << "no frame";
    ASSERT_EQ(message.message, static_cast<uint32_t>(TAVRO_MSG_FRAME));
    ASSERT_EQ(message.lParam, 0) << "frame problem";
  }

  // Every delivered frame (checked against frame_ at the end).
  Picture Delivered() const { return Picture{kWidth, kHeight, chart_}; }

  // Waits until the window's area shows expected; the last screenshot's differing pixels.
  int AwaitPicture(Window window, int x, int y, const Picture& expected) {
    int differing = -1;
    // Generous: only a broken display waits this long, and sanitizer builds are slow.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < end) {
      differing =
          DifferingPixels(Screenshot(window, x, y, expected.width, expected.height), expected);
      if (differing == 0) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (differing != 0) {
      const Picture shown = Screenshot(window, x, y, expected.width, expected.height);
      for (int row = 0; row < expected.height; ++row) {
        for (int column = 0; column < expected.width; ++column) {
          if (!std::equal(shown.At(column, row), shown.At(column, row) + 3,
                          expected.At(column, row))) {
            ADD_FAILURE() << "first differing pixel at " << column << ", " << row;
            return differing;
          }
        }
      }
    }
    return differing;
  }

  HWND window_ = nullptr;
  HWND frameWindow_ = nullptr;
  uint32_t handle_ = 0;
  std::vector<uint8_t> frame_ = std::vector<uint8_t>(kFrameBytes);
  std::vector<uint8_t> chart_ = std::vector<uint8_t>(kFrameBytes);
};

// The chart has detail, so a black or misplaced picture cannot pass for it.
bool HasDetail(const Picture& picture) {
  return std::any_of(picture.bgr.begin(), picture.bgr.end(),
                     [&](uint8_t b) { return b != picture.bgr[0]; });
}

TEST_F(PreviewOnScreen, ATopLevelWindowShowsTheDeliveredFrameAtItsPlace) {
  ASSERT_NO_FATAL_FAILURE(StartPreview());
  const Window window = display_test::WaitForWindowTitled("Active Window");
  ASSERT_NE(window, 0u) << "no window titled Active Window on the display";
  ASSERT_TRUE(HasDetail(Delivered()));
  EXPECT_EQ(AwaitPicture(window, 0, 0, Delivered()), 0);

  XWindowAttributes attributes{};
  ASSERT_TRUE(XGetWindowAttributes(TestDisplay(), window, &attributes));
  EXPECT_EQ(attributes.width, kWidth);
  EXPECT_EQ(attributes.height, kHeight);
  // Centred: the library's frame (8-pixel borders, 23-pixel caption) around the client area.
  int x = 0, y = 0;
  Window child = 0;
  XTranslateCoordinates(TestDisplay(), window, DefaultRootWindow(TestDisplay()), 0, 0, &x, &y,
                        &child);
  EXPECT_EQ(x, (display_test::kScreenWidth - (kWidth + 16)) / 2);
  EXPECT_EQ(y, (display_test::kScreenHeight - (kHeight + 16 + 23)) / 2);
  ASSERT_EQ(Tavro_StopPreview(handle_), 1);
  EXPECT_TRUE(Codes().empty());
}

TEST_F(PreviewOnScreen, ResizingTheWindowScalesThePictureToIt) {
  ASSERT_NO_FATAL_FAILURE(StartPreview());
  const Window window = display_test::WaitForWindowTitled("Active Window");
  ASSERT_NE(window, 0u);
  ASSERT_EQ(AwaitPicture(window, 0, 0, Delivered()), 0);
  // As a user dragging the frame would.
  XResizeWindow(TestDisplay(), window, kWidth / 2, kHeight / 2);
  XFlush(TestDisplay());
  EXPECT_EQ(AwaitPicture(window, 0, 0, ScaledNearest(Delivered(), kWidth / 2, kHeight / 2)), 0);
  ASSERT_EQ(Tavro_StopPreview(handle_), 1);
  EXPECT_TRUE(Codes().empty());
}

TEST_F(PreviewOnScreen, AWindowClosedOnScreenLeavesThePreviewRunning) {
  ASSERT_NO_FATAL_FAILURE(StartPreview());
  const Window window = display_test::WaitForWindowTitled("Active Window");
  ASSERT_NE(window, 0u);
  display_test::AskWindowToClose(window);
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (display_test::FindWindowTitled("Active Window") != 0 &&
         std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(display_test::FindWindowTitled("Active Window"), 0u) << "the window is still there";
  for (int frame = 0; frame < 10; ++frame) ASSERT_NO_FATAL_FAILURE(NextFrame());
  ASSERT_EQ(Tavro_StopPreview(handle_), 1);
  EXPECT_TRUE(Codes().empty());
  // And again: a new window comes up for the next preview.
  ASSERT_NO_FATAL_FAILURE(StartPreview());
  EXPECT_NE(display_test::WaitForWindowTitled("Active Window"), 0u);
  ASSERT_EQ(Tavro_StopPreview(handle_), 1);
  EXPECT_TRUE(Codes().empty());
}

TEST_F(PreviewOnScreen, AChildPreviewShowsTheFrameScaledInsideAPlainX11Window) {
  Display* display = TestDisplay();
  const Window host = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 800, 600, 0, 0,
                                          WhitePixel(display, DefaultScreen(display)));
  XMapWindow(display, host);
  XSync(display, False);
  char reason[256] = "";
  const HWND parent = TvWrapNativeWindow(host, reason, sizeof reason);
  ASSERT_NE(parent, nullptr) << reason;
  ASSERT_EQ(Tavro_SetPreviewWindow(handle_, parent, 10, 20, kWidth / 2, kHeight / 2), 1);
  ASSERT_NO_FATAL_FAILURE(StartPreview());
  EXPECT_EQ(AwaitPicture(host, 10, 20, ScaledNearest(Delivered(), kWidth / 2, kHeight / 2)), 0);
  // Beside the child, the program's own window is untouched.
  const Picture beside = Screenshot(host, 400, 300, 8, 8);
  EXPECT_TRUE(
      std::all_of(beside.bgr.begin(), beside.bgr.end(), [](uint8_t b) { return b == 255; }));
  ASSERT_EQ(Tavro_StopPreview(handle_), 1);
  EXPECT_TRUE(Codes().empty());
  EXPECT_EQ(TvDestroyWindow(parent), 1);
  XDestroyWindow(display, host);
  XSync(display, False);
}

TEST(NativeWindow, AnIdThatNamesNoWindowFailsWithTheReason) {
  ASSERT_NE(TestDisplay(), nullptr);
  char reason[256] = "";
  EXPECT_EQ(TvWrapNativeWindow(0x7FFFFFF0, reason, sizeof reason), nullptr);
  EXPECT_NE(std::strstr(reason, "no X11 window"), nullptr) << reason;
}

}  // namespace
