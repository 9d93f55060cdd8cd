// The camera dialog through Tavro_SetCameraDlg on the simulated camera, driven as a user would
// with the automation interface: what it shows, what it stores, and how acquisition stops or
// pauses around it and goes on afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "acquisition_fixture.h"
#include "platform/dialog/dialog_automation.h"
#include "platform/scoped_env.h"
#include "settings_fixture.h"

namespace {

using acquisition_test::FrameBytes;
using acquisition_test::HasDetail;
using acquisition_test::kHeight;
using acquisition_test::kWidth;
using acquisition_test::OpenedCamera;
using settings_test::CameraKey;
using settings_test::kSettingsKey;
using tv::camsim::CameraAt;
using Strings = std::vector<std::string>;

constexpr int kWaitMs = 20000;
constexpr int kOk = 1;
constexpr int kCancel = 2;
constexpr int kColorModeList = 1009;
constexpr int kPresetList = 1010;
constexpr int kClockList = 1014;
constexpr int kApply = 1002;
constexpr int kWaitTimeEdit = 1045;
constexpr int kFirstPresetEdit = 1039;  // to 1044: TH, TV, EH, EV, EHS, EVS

std::optional<int32_t> Stored(const std::string& key, const char* name) {
  uint32_t value = 0;
  if (TvRegGetDword(key.c_str(), name, &value) != 1) return std::nullopt;
  return static_cast<int32_t>(value);
}

void StorePreset(int camera, int index, const std::vector<int32_t>& values) {
  static const char* const kNames[] = {"TH", "TV", "EH", "EV", "EHS", "EVS", "Buf"};
  char name[16];
  std::snprintf(name, sizeof name, "\\Size_%02d", index);
  const std::string key = CameraKey(camera) + name;
  for (std::size_t i = 0; i < values.size(); ++i) {
    ASSERT_EQ(TvRegSetDword(key.c_str(), kNames[i], static_cast<uint32_t>(values[i])), 1);
  }
}

// Tavro_SetCameraDlg on a thread of its own (it returns once the dialog has ended), with the
// dialog it opened.
class DialogCall {
 public:
  DialogCall(tv::DialogAutomation& automation, uint32_t handle)
      : automation_(automation),
        thread_([this, handle] { result_ = Tavro_SetCameraDlg(handle, nullptr); }),
        dialog(automation.WaitForDialog(handle, kWaitMs)) {}
  // A test that failed half-way leaves no dialog open behind.
  ~DialogCall() {
    if (thread_.joinable()) {
      automation_.Close(dialog);
      thread_.join();
    }
  }
  DialogCall(const DialogCall&) = delete;
  DialogCall& operator=(const DialogCall&) = delete;

  // The export's result once the dialog has ended.
  int32_t Result() {
    EXPECT_TRUE(automation_.WaitForClose(dialog, kWaitMs));
    thread_.join();
    return result_;
  }

  tv::ControlState Control(int id) {
    tv::ControlState state{};
    EXPECT_TRUE(automation_.ReadControl(dialog, id, &state)) << "control " << id;
    return state;
  }

 private:
  tv::DialogAutomation& automation_;
  int32_t result_ = 0;
  std::thread thread_;

 public:
  const HWND dialog;
};

class CameraDialog : public OpenedCamera {
 protected:
  using OpenedCamera::OpenedCamera;

  // The capture window the fixture set, stored as the selected preset, so that OK keeps it.
  static void StoreTheCaptureWindowAsPreset() {
    StorePreset(0, 0, {1600, 1200, kWidth, kHeight, acquisition_test::kChartX, 0, 4});
    ASSERT_EQ(TvRegSetDword(CameraKey(0).c_str(), "Size", 0), 1);
  }

  tv::DialogAutomation automation;
};

TEST_F(CameraDialog, OneStoredPresetIsListedWithTheCustomEntryAndTheClocks) {
  DialogCall call(automation, handle);
  ASSERT_NE(call.dialog, nullptr);
  EXPECT_EQ(call.Control(kPresetList).items, (Strings{"1600 x 1200", "Custom"}));
  EXPECT_EQ(call.Control(kPresetList).selection, 0);
  EXPECT_EQ(call.Control(kClockList).items,
            (Strings{"Nomal(24MHz)", "Half(12MHz)", "High(40MHz)"}));
  EXPECT_EQ(call.Control(kClockList).selection, 2);
  EXPECT_EQ(call.Control(kColorModeList).selection, 2);
  ASSERT_TRUE(automation.Click(call.dialog, kCancel));
  EXPECT_EQ(call.Result(), 1);
  EXPECT_TRUE(Codes().empty());
}

// Capture mode is stopped while the dialog is open and taken up again afterwards, in the
// colour mode chosen: a snapshot then fills a 48-bit frame.
TEST_F(CameraDialog, Color48AndOkStoresFourAndCapturesIn48Bits) {
  ASSERT_NO_FATAL_FAILURE(StoreTheCaptureWindowAsPreset());
  ASSERT_EQ(Tavro_Capture(handle), 1);
  {
    DialogCall call(automation, handle);
    ASSERT_NE(call.dialog, nullptr);
    ASSERT_EQ(call.Control(kColorModeList).items[4], "Color 48bit *");
    ASSERT_TRUE(automation.PickListEntry(call.dialog, kColorModeList, 4));
    ASSERT_TRUE(automation.Click(call.dialog, kOk));
    EXPECT_EQ(call.Result(), 1);
  }
  EXPECT_EQ(Stored(CameraKey(0), "Color"), 4);
  EXPECT_EQ(Tavro_GetColorMode(handle), 42);  // what the 48-bit mode reports
  EXPECT_EQ(Tavro_Width(handle), kWidth);
  EXPECT_EQ(Tavro_Height(handle), kHeight);
  std::vector<uint8_t> frame(FrameBytes(6));
  ASSERT_EQ(Tavro_SnapShot(handle, frame.data(), static_cast<int32_t>(frame.size()), 1), 1);
  EXPECT_TRUE(HasDetail(frame, 6));
  EXPECT_TRUE(CameraAt(0).SixteenBitSamples());
  // Whole sensor lines down to the window's last.
  EXPECT_EQ(CameraAt(0).FrameSamples(), static_cast<uint32_t>(1600 * kHeight));
  // Back in capture mode, where preview cannot start.
  EXPECT_EQ(Tavro_StartPreview(handle), 0);
  EXPECT_EQ(Codes(), std::vector<int32_t>{ErrNotAvailable});
}

TEST_F(CameraDialog, WaitTimeAppliedThenCancelledIsStoredButNotUsed) {
  {
    DialogCall call(automation, handle);
    ASSERT_NE(call.dialog, nullptr);
    ASSERT_TRUE(automation.Type(call.dialog, kWaitTimeEdit, "30"));
    ASSERT_TRUE(automation.Click(call.dialog, kApply));
    EXPECT_FALSE(call.Control(kApply).enabled);
    ASSERT_TRUE(automation.Click(call.dialog, kCancel));
    EXPECT_EQ(call.Result(), 1);
  }
  EXPECT_EQ(Stored(CameraKey(0), "WaitTime"), 30);
  EXPECT_EQ(Tavro_GetWaitTime(handle), 1);
  EXPECT_TRUE(Codes().empty());
}

// In trigger mode the worker is paused while the dialog is open: a trigger then reads no frame
// and announces none. Afterwards the worker takes triggers again, whichever button ended it.
TEST_F(CameraDialog, TriggerModeIsPausedWhileOpenAndGoesOnAfterwards) {
  ASSERT_NO_FATAL_FAILURE(StoreTheCaptureWindowAsPreset());
  std::vector<uint8_t> frames(FrameBytes(3));
  ASSERT_EQ(
      Tavro_Trigger(handle, frameWindow, frames.data(), static_cast<int32_t>(frames.size()), 1), 1);
  for (const int button : {kOk, kCancel}) {
    SCOPED_TRACE(button);
    CameraAt(0).FireTrigger();
    ASSERT_NE(NextFrameReady(), nullptr);
    {
      DialogCall call(automation, handle);
      ASSERT_NE(call.dialog, nullptr);
      const uint64_t delivered = CameraAt(0).FramesDelivered();
      CameraAt(0).FireTrigger();
      TvMessage message{};
      EXPECT_EQ(TvGetMessage(&message, frameWindow, 200), 0) << "no frame while open";
      EXPECT_EQ(CameraAt(0).FramesDelivered(), delivered);
      ASSERT_TRUE(automation.Click(call.dialog, button));
      EXPECT_EQ(call.Result(), 1);
    }
    EXPECT_TRUE(CameraAt(0).TriggerMode());
    CameraAt(0).FireTrigger();
    const FRAMEINFO* frame = NextFrameReady();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->nBitCount, 24);
    // The trigger the camera held during the pause may bring a second frame.
    TvMessage extra{};
    while (TvGetMessage(&extra, frameWindow, 200) == 1) {
      EXPECT_EQ(extra.lParam, 0) << "frame problem";
    }
  }
  ASSERT_EQ(Tavro_StopPreview(handle), 1);
  EXPECT_TRUE(HasDetail(frames, 3));
  EXPECT_TRUE(Codes().empty());
}

TEST_F(CameraDialog, WithoutCameraKeyItShowsTheInitialValuesAndOnlyTheCustomEntry) {
  ASSERT_EQ(TvRegDeleteKey(kSettingsKey.c_str()), 1);
  {
    DialogCall call(automation, handle);
    ASSERT_NE(call.dialog, nullptr);
    EXPECT_EQ(call.Control(kPresetList).items, Strings{"Custom"});
    EXPECT_EQ(call.Control(kPresetList).selection, 0);
    Strings edits;
    for (int id = kFirstPresetEdit; id <= kWaitTimeEdit; ++id)
      edits.push_back(call.Control(id).text);
    EXPECT_EQ(edits, (Strings{"1600", "1200", "1600", "1200", "0", "0", "1"}));
    EXPECT_EQ(call.Control(kColorModeList).selection, 2);
    EXPECT_EQ(call.Control(kClockList).selection, 2);
    ASSERT_TRUE(automation.Click(call.dialog, kCancel));
    EXPECT_EQ(call.Result(), 1);
  }
  EXPECT_EQ(Stored(CameraKey(0), "Size"), std::nullopt);
}

// A second camera dialog on the same camera while one is open is refused; the first one goes on.
TEST_F(CameraDialog, ASecondOpeningWhileOneIsOpenIsZeroWithCodeOne) {
  DialogCall call(automation, handle);
  ASSERT_NE(call.dialog, nullptr);
  EXPECT_EQ(Tavro_SetCameraDlg(handle, nullptr), 0);
  EXPECT_EQ(Codes(), std::vector<int32_t>{ErrNotAvailable});
  ASSERT_TRUE(automation.Type(call.dialog, kWaitTimeEdit, "4"));
  ASSERT_TRUE(automation.Click(call.dialog, kOk));
  EXPECT_EQ(call.Result(), 1);
  EXPECT_EQ(Tavro_GetWaitTime(handle), 4);
}

// The presets belong to the device the driver has selected: after EnumDevice has reset the
// driver's index to 0, device 0's presets are shown, whatever device was selected before.
class CameraDialogOnTwoCameras : public CameraDialog {
 protected:
  CameraDialogOnTwoCameras() : CameraDialog(TwoSlots()) {}
  static tv::camsim::Config TwoSlots() {
    tv::camsim::Config config = acquisition_test::ChartCamera();
    config.slots = {0, 1};
    return config;
  }
  Strings ListedPresets() {
    DialogCall call(automation, handle);
    EXPECT_NE(call.dialog, nullptr);
    const Strings listed = call.Control(kPresetList).items;
    EXPECT_TRUE(automation.Click(call.dialog, kCancel));
    EXPECT_EQ(call.Result(), 1);
    return listed;
  }
};

TEST_F(CameraDialogOnTwoCameras, PresetsOfTheDriversSelectedDevice) {
  ASSERT_NO_FATAL_FAILURE(StorePreset(0, 0, {1600, 1200, 800, 600, 0, 0, 4}));
  ASSERT_NO_FATAL_FAILURE(StorePreset(1, 0, {1600, 1200, 640, 480, 0, 0, 4}));
  ASSERT_EQ(Tavro_SetDeviceNumber(handle, 1), 1);
  EXPECT_EQ(ListedPresets(), (Strings{"640 x 480", "Custom"}));
  char entries[32][256] = {};
  ASSERT_EQ(Tavro_EnumDevice(handle, entries), 2);
  EXPECT_EQ(ListedPresets(), (Strings{"800 x 600", "Custom"}));
  EXPECT_TRUE(Codes().empty());
}

// What each language shows, byte for byte.
struct Language {
  const char* lang;
  std::string title;
  std::string colorMode10;
  std::string custom;
  std::string clockHigh;
  Strings texts;  // statics, group boxes and buttons, in template order
};

const Language kLanguages[] = {
    {"C",
     "Property",
     "Monochrome 10bit *",
     "Custom",
     "High(40MHz)",
     {"Video Format", "Color / Compression(&C):", "Size(&S):", "Sub Sample(&B):", "Camera Size",
      "H Total", "H Effective", "H Start", "V Total", "V Effective", "V Start", "Frame Rate",
      "Wait Time(&T):", "Clock(&C):",
      "* In the WORD forwarding mode, please set the clock to the half.", "OK", "Cancel",
      "Apply(&A)"}},
    {"ja_JP.UTF-8",
     "プロパティ",
     "白黒 10bit ※",
     "カスタム",
     "高速(40MHz)",
     {"ビデオ形式", "色空間 / 圧縮(&C):", "出力サイズ(&S):", "間引き転送モード(&B):",
      "カスタムサイズ", "総水平画素", "有効水平画素", "有効水平起点", "総垂直画素", "有効垂直画素",
      "有効垂直起点", "フレームレート", "フレーム間待ち時間(&T):", "動作クロック(&C):",
      "※WORD転送モードの際は動作クロックをハーフに設定してください", "OK", "キャンセル",
      "適用(&A)"}},
};

TEST_F(CameraDialog, TextsFollowTheSystemLanguage) {
  for (const Language& language : kLanguages) {
    SCOPED_TRACE(language.lang);
    const tavro::test::ScopedEnv all("LC_ALL", std::nullopt);
    const tavro::test::ScopedEnv messages("LC_MESSAGES", std::nullopt);
    const tavro::test::ScopedEnv lang("LANG", language.lang);
    DialogCall call(automation, handle);
    ASSERT_NE(call.dialog, nullptr);
    tv::DialogState state{};
    ASSERT_TRUE(automation.ReadDialog(call.dialog, &state));
    EXPECT_EQ(state.title, language.title);
    Strings texts;
    for (const tv::ControlState& control : automation.ReadControls(call.dialog)) {
      if (control.kind == tv::ControlKind::kStatic || control.kind == tv::ControlKind::kGroupBox ||
          control.kind == tv::ControlKind::kPushButton) {
        texts.push_back(control.text);
      }
    }
    EXPECT_EQ(texts, language.texts);
    EXPECT_EQ(call.Control(kColorModeList).items.at(1), language.colorMode10);
    EXPECT_EQ(call.Control(kPresetList).items.back(), language.custom);
    EXPECT_EQ(call.Control(kClockList).items.at(2), language.clockHigh);
    ASSERT_TRUE(automation.Click(call.dialog, kCancel));
    EXPECT_EQ(call.Result(), 1);
  }
}

// With no automation and no display the dialog cannot be shown: the call returns 1 at once as
// after Cancel, stores nothing, and a callback preview goes on into its buffer.
class UnshownCameraDialog : public OpenedCamera {};

TEST_F(UnshownCameraDialog, ReturnsOneAtOnceAsCancelledAndStoresNothing) {
  const tavro::test::ScopedEnv display("DISPLAY", std::nullopt);
  const tavro::test::ScopedEnv wayland("WAYLAND_DISPLAY", std::nullopt);
  std::vector<uint8_t> frames(FrameBytes(3));
  ASSERT_EQ(Tavro_CallBackPreview(handle, frameWindow, frames.data(),
                                  static_cast<int32_t>(frames.size()), 1),
            1);
  ASSERT_NE(NextFrameReady(), nullptr);
  const char* const names[] = {"Size", "Color", "SubSample", "WaitTime", "Clock"};
  std::vector<std::optional<int32_t>> before;
  for (const char* name : names) before.push_back(Stored(CameraKey(0), name));

  EXPECT_EQ(Tavro_SetCameraDlg(handle, nullptr), 1);

  std::vector<std::optional<int32_t>> after;
  for (const char* name : names) after.push_back(Stored(CameraKey(0), name));
  EXPECT_EQ(after, before);
  EXPECT_EQ(Stored(CameraKey(0) + "\\Size_01", "EH"), std::nullopt);
  // The preview was stopped and started again with its frame target: frames still come into
  // the buffer.
  TvMessage earlier{};
  while (TvPeekMessage(&earlier, frameWindow)) {
  }
  std::fill(frames.begin(), frames.end(), 0);
  // The first announcement may be of a frame written before the fill, the second of one being
  // written while it ran (an unread announcement is replaced by the next, so the second was
  // posted after the first was taken); the third frame was written after the fill.
  for (int frame = 0; frame < 3; ++frame) ASSERT_NE(NextFrameReady(), nullptr);
  ASSERT_EQ(Tavro_StopPreview(handle), 1);
  EXPECT_TRUE(HasDetail(frames, 3));
  EXPECT_TRUE(Codes().empty());
}

TEST(CameraDialogWithoutDriver, IsZeroWithCodeOne) {
  // A shared device table that cannot be opened ends the camera's initialisation before its
  // driver is made.
  const tavro::test::ScopedEnv table("TAVRO_SHM_NAME", std::string(300, 'x'));
  const uint32_t handle = Tavro_Initialize(nullptr);
  ASSERT_NE(handle, 0u);
  ASSERT_EQ(Tavro_GetLastError(handle), ErrResource);
  ASSERT_EQ(Tavro_GetLastError(handle), 0);
  EXPECT_EQ(Tavro_SetCameraDlg(handle, nullptr), 0);
  EXPECT_EQ(Tavro_GetLastError(handle), ErrNotAvailable);
  EXPECT_EQ(Tavro_GetLastError(handle), 0);
  EXPECT_EQ(Tavro_Release(handle), 1);
}

}  // namespace
