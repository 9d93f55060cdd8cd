// The property dialogs on a virtual X display, driven with synthetic input (xdotool) as a user
// would: what a click, a key or the close box does on screen is what the same act does through
// the automation interface. Screenshots of the dialogs go to the screenshot folder.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include "acceptance/recorded_codes.h"
#include "acceptance/settings_fixture.h"
#include "platform/camsim/camsim_control.h"
#include "platform/dialog/dialog_automation.h"
#include "support/dialog_session.h"
#include "tavro/platform.h"
#include "tavro/tavro518qx.h"
#include "virtual_display.h"

namespace {

using display_test::TestDisplay;

constexpr int kWaitMs = 20000;
constexpr int kColorModeList = 1009;
constexpr int kOk = 1;

std::optional<int32_t> Stored(const std::string& key, const char* name) {
  uint32_t value = 0;
  if (TvRegGetDword(key.c_str(), name, &value) != 1) return std::nullopt;
  return static_cast<int32_t>(value);
}

// Runs an xdotool command line on the test's display; false when it fails.
bool Xdotool(const std::string& arguments) {
  return std::system(("xdotool " + arguments + " > /dev/null 2>&1").c_str()) == 0;
}

bool XdotoolInstalled() { return std::system("command -v xdotool > /dev/null 2>&1") == 0; }

// Polls condition for up to 10 s.
template <typename Condition>
bool Eventually(Condition condition) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// A camera dialog opened with Tavro_SetCameraDlg on a thread of its own, found on screen by its
// title.
class CameraDialogOnScreen : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(TestDisplay(), nullptr);
    if (!XdotoolInstalled()) GTEST_SKIP() << "xdotool is not installed (scripts/setup installs it)";
    tv::camsim::Config config;
    config.rate = tv::camsim::Rate::kMax;
    config.scene = tv::camsim::Scene::StillBars();
    tv::camsim::Configure(config);
    TvRegDeleteKey(settings_test::kSettingsKey.c_str());
    window_ = TvCreateMessageWindow();
    handle_ = Tavro_Initialize(window_);
    ASSERT_NE(handle_, 0u);
  }

  void TearDown() override {
    if (thread_.joinable()) {
      automation_.Close(dialog_);
      thread_.join();
    }
    if (handle_ != 0) EXPECT_EQ(Tavro_Release(handle_), 1);
    TvDestroyWindow(window_);
    unsetenv("LANG");
  }

  // Opens the dialog and waits until the screen shows it; its window on screen.
  Window Open() {
    thread_ = std::thread([this] { result_ = Tavro_SetCameraDlg(handle_, nullptr); });
    dialog_ = automation_.WaitForDialog(handle_, kWaitMs);
    if (!dialog_) return 0;
    tv::DialogState state;
    if (!automation_.ReadDialog(dialog_, &state)) return 0;
    title_ = state.title;
    const Window window = display_test::WaitForWindowTitled(title_);
    client_ = state.client;
    // Shown once its controls are drawn: wait for the screen to settle.
    if (window) std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return window;
  }

  // Clicks the middle of a control as placed on screen.
  bool ClickControl(Window window, int id) {
    tv::ControlState control;
    if (!automation_.ReadControl(dialog_, id, &control)) return false;
    const int x = (control.placed.left + control.placed.right) / 2;
    const int y = (control.placed.top + control.placed.bottom) / 2;
    return Xdotool("mousemove --window " + std::to_string(window) + " " + std::to_string(x) + " " +
                   std::to_string(y) + " click 1");
  }

  int32_t Result() {
    EXPECT_TRUE(automation_.WaitForClose(dialog_, kWaitMs));
    thread_.join();
    return result_;
  }

  void SaveScreenshot(Window window, const std::string& name) {
    const display_test::Picture shown =
        display_test::Screenshot(window, 0, 0, client_.right, client_.bottom);
    ASSERT_GT(shown.width, 0);
    ASSERT_TRUE(display_test::WritePng(shown, std::string(TAVRO_SCREENSHOT_DIR) + "/" + name));
  }

  tv::DialogAutomation automation_;
  HWND window_ = nullptr;
  uint32_t handle_ = 0;
  HWND dialog_ = nullptr;
  tv::AutomationRect client_{};
  std::string title_;
  std::thread thread_;
  int32_t result_ = 0;
};

// The headless case (camera dialog test: Color 48 and OK stores 4): the list entry picked with
// the mouse and the keys, then OK clicked.
TEST_F(CameraDialogOnScreen, PickingColor48AndClickingOkStoresFour) {
  const Window window = Open();
  ASSERT_NE(window, 0u) << "the dialog is not on screen";
  ASSERT_NO_FATAL_FAILURE(SaveScreenshot(window, "camera-dialog-en.png"));
  ASSERT_TRUE(ClickControl(window, kColorModeList));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  tv::ControlState list;
  ASSERT_TRUE(automation_.ReadControl(dialog_, kColorModeList, &list));
  // The open list shows the entries around the selected one; down to the fifth entry.
  std::string keys;
  for (int i = list.selection; i < 4; ++i) keys += " Down";
  ASSERT_TRUE(Xdotool("key" + keys + " Return"));
  EXPECT_TRUE(Eventually([&] {
    return automation_.ReadControl(dialog_, kColorModeList, &list) && list.selection == 4;
  })) << "the list's selection is "
      << list.selection;
  ASSERT_TRUE(ClickControl(window, kOk));
  EXPECT_EQ(Result(), 1);
  EXPECT_EQ(Stored(settings_test::CameraKey(0), "Color"), 4);
  EXPECT_EQ(Tavro_GetColorMode(handle_), 42);  // what the 48-bit mode reports
}

// Escape cancels, as the Cancel button does: nothing stored. In Japanese, with a CJK font.
TEST_F(CameraDialogOnScreen, EscapeCancelsTheJapaneseDialog) {
  setenv("LANG", "ja_JP.UTF-8", 1);
  const Window window = Open();
  ASSERT_NE(window, 0u) << "the dialog is not on screen";
  ASSERT_NO_FATAL_FAILURE(SaveScreenshot(window, "camera-dialog-ja.png"));
  ASSERT_TRUE(automation_.PickListEntry(dialog_, kColorModeList, 4));
  ASSERT_TRUE(Xdotool("windowfocus --sync " + std::to_string(window) + " key Escape"));
  EXPECT_EQ(Result(), 1);
  EXPECT_NE(Stored(settings_test::CameraKey(0), "Color"), 4);
  EXPECT_EQ(Tavro_GetColorMode(handle_), 24);
}

TEST_F(CameraDialogOnScreen, TheCloseBoxCancels) {
  const Window window = Open();
  ASSERT_NE(window, 0u);
  ASSERT_TRUE(automation_.PickListEntry(dialog_, kColorModeList, 4));
  display_test::AskWindowToClose(window);
  EXPECT_EQ(Result(), 1);
  EXPECT_NE(Stored(settings_test::CameraKey(0), "Color"), 4);
  EXPECT_EQ(Tavro_GetColorMode(handle_), 24);
  EXPECT_TRUE(Eventually([&] { return display_test::FindWindowTitled(title_) == 0; }))
      << "the dialog is still on screen";
}

}  // namespace

namespace {

using tavro::test::DialogSession;

constexpr int kGainTrackbar = 1013;
constexpr int kDefaultButton = 3;
constexpr int kBrightnessEdit = 2002;
constexpr int kRedGainEdit = 2052;

uint32_t SensorGain() {
  return tv::camsim::CameraAt(0).Register(6) | tv::camsim::CameraAt(0).Register(7) << 6;
}

// The analog and image filter dialogs, each with a page in its host, opened through a
// DialogSession.
class PagedDialogOnScreen : public CameraDialogOnScreen {
 protected:
  // The session's dialog on screen; 0 when it does not appear.
  Window Shown(DialogSession& session) {
    dialog_ = session.Host();
    tv::DialogState state;
    if (!dialog_ || !session.Automation().ReadDialog(dialog_, &state)) return 0;
    title_ = state.title;
    client_ = state.client;
    const Window window = display_test::WaitForWindowTitled(title_);
    if (window) std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return window;
  }

  bool Click(DialogSession& session, Window window, HWND holder, int id) {
    tv::ControlState control;
    if (!session.Automation().ReadControl(holder, id, &control)) return false;
    const int x = (control.placed.left + control.placed.right) / 2;
    const int y = (control.placed.top + control.placed.bottom) / 2;
    return Xdotool("mousemove --window " + std::to_string(window) + " " + std::to_string(x) + " " +
                   std::to_string(y) + " click 1");
  }

  // Clicks a button whose click may be pressed again harmlessly until done() holds: a click that
  // comes while a slow machine still lays the window out goes nowhere.
  template <typename Done>
  bool ClickUntil(DialogSession& session, Window window, HWND holder, int id, Done done) {
    for (int attempt = 0; attempt < 10; ++attempt) {
      if (!Click(session, window, holder, id)) return false;
      const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
      while (std::chrono::steady_clock::now() < end) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    }
    return false;
  }
};

// The headless case (analog dialog test: the gain trackbar writes the sensor at once): the
// trackbar clicked and sent to its end with the End key.
TEST_F(PagedDialogOnScreen, TheAnalogDialogsGainTrackbarWritesTheSensorAtOnce) {
  ASSERT_EQ(Tavro_SetGlobalGain(handle_, 512), 1);
  DialogSession session(handle_, [this] { return Tavro_SetAnalogDlg(handle_, nullptr); });
  const Window window = Shown(session);
  ASSERT_NE(window, 0u) << "the dialog is not on screen";
  ASSERT_NO_FATAL_FAILURE(SaveScreenshot(window, "analog-dialog-en.png"));
  ASSERT_TRUE(Click(session, window, session.Page(), kGainTrackbar));
  ASSERT_TRUE(Xdotool("key End"));
  EXPECT_TRUE(Eventually([&] { return SensorGain() == 1023u; })) << SensorGain();
  EXPECT_EQ(Tavro_GetGlobalGain(handle_, nullptr), 1023);
  EXPECT_EQ(session.Control(session.Page(), kGainTrackbar).position, 1023);
  EXPECT_EQ(session.End(1), 1);
}

// The headless case (image dialog test: Default in colour mode two): Default clicked on screen.
TEST_F(PagedDialogOnScreen, TheImageDialogsDefaultButtonResetsTheFilters) {
  ASSERT_EQ(Tavro_SetColorMode(handle_, 24), 1);
  ASSERT_EQ(Tavro_SetBrightness(handle_, 40), 1);
  ASSERT_EQ(Tavro_SetBayerGainRed(handle_, 170), 1);
  ASSERT_EQ(Tavro_SetGamma(handle_, 60), 1);
  ASSERT_EQ(Tavro_SetBayerMode(handle_, 0), 1);
  DialogSession session(handle_, [this] { return Tavro_SetImageDlg(handle_, nullptr); });
  const Window window = Shown(session);
  ASSERT_NE(window, 0u) << "the dialog is not on screen";
  ASSERT_NO_FATAL_FAILURE(SaveScreenshot(window, "image-dialog-en.png"));
  EXPECT_TRUE(ClickUntil(session, window, session.Host(), kDefaultButton,
                         [&] { return Tavro_GetBrightness(handle_, nullptr) == 0; }));
  EXPECT_EQ(session.Text(kBrightnessEdit), "0");
  EXPECT_EQ(session.Text(kRedGainEdit), "100");
  EXPECT_EQ(Tavro_GetBayerGainRed(handle_, nullptr), 100);
  EXPECT_EQ(Tavro_GetGamma(handle_, nullptr), 100);
  EXPECT_EQ(Tavro_GetBayerMode(handle_, nullptr), 3);
  EXPECT_EQ(session.End(1), 1);
  EXPECT_EQ(Tavro_GetBrightness(handle_, nullptr), 0);
}

// In Japanese, with the CJK font: the gain dragged on screen, then Escape (Cancel) puts it back.
TEST_F(PagedDialogOnScreen, EscapeCancelsTheJapaneseAnalogDialog) {
  setenv("LANG", "ja_JP.UTF-8", 1);
  ASSERT_EQ(Tavro_SetGlobalGain(handle_, 300), 1);
  DialogSession session(handle_, [this] { return Tavro_SetAnalogDlg(handle_, nullptr); });
  const Window window = Shown(session);
  ASSERT_NE(window, 0u) << "the dialog is not on screen";
  ASSERT_NO_FATAL_FAILURE(SaveScreenshot(window, "analog-dialog-ja.png"));
  ASSERT_TRUE(Click(session, window, session.Page(), kGainTrackbar));
  ASSERT_TRUE(Xdotool("key End"));
  ASSERT_TRUE(Eventually([&] { return SensorGain() == 1023u; }));
  ASSERT_TRUE(Xdotool("key Escape"));
  EXPECT_EQ(session.Join(), 1);
  EXPECT_EQ(SensorGain(), 300u);
  EXPECT_EQ(Tavro_GetGlobalGain(handle_, nullptr), 300);
}

TEST_F(PagedDialogOnScreen, TheJapaneseImageDialogsCloseBoxCancels) {
  setenv("LANG", "ja_JP.UTF-8", 1);
  ASSERT_EQ(Tavro_SetColorMode(handle_, 24), 1);
  ASSERT_EQ(Tavro_SetBrightness(handle_, 40), 1);
  DialogSession session(handle_, [this] { return Tavro_SetImageDlg(handle_, nullptr); });
  const Window window = Shown(session);
  ASSERT_NE(window, 0u) << "the dialog is not on screen";
  ASSERT_NO_FATAL_FAILURE(SaveScreenshot(window, "image-dialog-ja.png"));
  ASSERT_TRUE(ClickUntil(session, window, session.Host(), kDefaultButton,
                         [&] { return Tavro_GetBrightness(handle_, nullptr) == 0; }));
  display_test::AskWindowToClose(window);
  EXPECT_EQ(session.Join(), 1);
  EXPECT_EQ(Tavro_GetBrightness(handle_, nullptr), 40);
}

}  // namespace
