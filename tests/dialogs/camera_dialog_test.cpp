// The camera dialog on its own: a store of presets in memory, the dialog run modally on a thread
// of its own and driven through the automation interface as a user would.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "dialogs/camera_dialog.h"
#include "dialogs/camera_dialog_templates.h"
#include "dialogs/property_tab.h"
#include "platform/dialog/dialog_automation.h"
#include "platform/scoped_env.h"

namespace settings {
void PrintTo(const CAPTUREWINDOW& p, std::ostream* out) {
  *out << "{" << p.nTotalH << " " << p.nTotalV << " " << p.nWidth << " " << p.nHeight << " "
       << p.nStartH << " " << p.nStartV << " " << p.nBufferCount << "}";
}
}  // namespace settings

namespace {

using settings::CAPTUREWINDOW;
using settings::PRESETTABLE;
using Strings = std::vector<std::string>;

constexpr uint32_t kOwner = 77;
constexpr int kWaitMs = 10000;

// The presets and video format of one camera, in memory. The dialog's thread loads and saves;
// the test reads what was saved.
class StoreInMemory final : public dialogs::CameraDialogPort {
 public:
  explicit StoreInMemory(std::optional<PRESETTABLE> stored) : stored_(std::move(stored)) {}

  int LoadPresetTable(PRESETTABLE& table) override {
    std::lock_guard lock(mutex_);
    if (!stored_) return 0;
    table = *stored_;
    return 1;
  }
  int SavePresetTable(const PRESETTABLE& table) override {
    std::lock_guard lock(mutex_);
    saves_.push_back(table);
    return 1;
  }
  std::vector<PRESETTABLE> Saves() {
    std::lock_guard lock(mutex_);
    return saves_;
  }

 private:
  std::mutex mutex_;
  std::optional<PRESETTABLE> stored_;
  std::vector<PRESETTABLE> saves_;
};

constexpr CAPTUREWINDOW kFullSensor = {1600, 1200, 1600, 1200, 0, 0, 4};
constexpr CAPTUREWINDOW kVga = {1600, 1200, 640, 480, 16, 8, 2};
constexpr CAPTUREWINDOW kSxga = {1600, 1200, 1280, 1024, 32, 24, 3};

PRESETTABLE Table(std::vector<CAPTUREWINDOW> presets, int32_t selected, int32_t colorMode = 2,
                  int32_t waitTime = 1, int32_t clock = 2) {
  return {std::move(presets), selected, {colorMode, 0, waitTime, clock}};
}

// A camera dialog opened over the store, on a thread of its own.
class CameraDialogTest : public testing::Test {
 protected:
  // Opens the dialog on stored (none: the camera key is missing).
  void Open(std::optional<PRESETTABLE> stored) {
    dialog_.reset();
    store_.emplace(std::move(stored));
    dialog_.emplace(*store_);
    thread_ = std::thread([this] { result_ = dialog_->Run(nullptr, kOwner); });
    window = automation.WaitForDialog(kOwner, kWaitMs);
    ASSERT_NE(window, nullptr) << "the dialog opened";
  }
  // The dialog's result once it has ended.
  intptr_t Ended() {
    EXPECT_TRUE(automation.WaitForClose(window, kWaitMs));
    thread_.join();
    return result_;
  }
  void TearDown() override {
    if (thread_.joinable()) {
      automation.Close(window);
      thread_.join();
    }
  }

  tv::ControlState Control(int id) {
    tv::ControlState state{};
    EXPECT_TRUE(automation.ReadControl(window, id, &state)) << "control " << id;
    return state;
  }
  std::vector<PRESETTABLE> Saves() { return store_->Saves(); }
  // The texts of the six preset edits and the wait time edit.
  Strings EditTexts() {
    Strings texts;
    for (const int id :
         {dialogs::kTotalHEdit, dialogs::kTotalVEdit, dialogs::kWidthEdit, dialogs::kHeightEdit,
          dialogs::kStartHEdit, dialogs::kStartVEdit, dialogs::kWaitTimeEdit}) {
      texts.push_back(Control(id).text);
    }
    return texts;
  }

  tv::DialogAutomation automation;
  HWND window = nullptr;

 private:
  std::optional<StoreInMemory> store_;
  std::optional<dialogs::CameraDialog> dialog_;
  std::thread thread_;
  intptr_t result_ = 0;
};

TEST_F(CameraDialogTest, ShowsTheStoredTableWithOnlyColourModeAndWaitTimeEnabled) {
  Open(Table({kVga, kSxga}, 1, 3, 25, 1));
  EXPECT_EQ(Control(dialogs::kColorModeList).selection, 3);
  const tv::ControlState presets = Control(dialogs::kPresetList);
  EXPECT_EQ(presets.items, (Strings{"640 x 480", "1280 x 1024", "Custom"}));
  EXPECT_EQ(presets.selection, 1);
  EXPECT_EQ(Control(dialogs::kSubSampleList).items, Strings{"1/1"});
  EXPECT_EQ(Control(dialogs::kSubSampleList).selection, 0);
  EXPECT_EQ(Control(dialogs::kClockList).selection, 1);
  EXPECT_EQ(EditTexts(), (Strings{"1600", "1200", "1280", "1024", "32", "24", "25"}));

  for (const int id : {dialogs::kColorModeList, dialogs::kWaitTimeEdit, tv::kIdOk, tv::kIdCancel}) {
    EXPECT_TRUE(Control(id).enabled) << id;
  }
  for (const int id :
       {dialogs::kPresetList, dialogs::kSubSampleList, dialogs::kClockList, dialogs::kTotalHEdit,
        dialogs::kTotalVEdit, dialogs::kWidthEdit, dialogs::kHeightEdit, dialogs::kStartHEdit,
        dialogs::kStartVEdit, dialogs::kApplyButton}) {
    EXPECT_FALSE(Control(id).enabled) << id;
  }
  EXPECT_TRUE(Saves().empty());
}

// OK stores the table once: the chosen colour mode, every preset as it was (its buffer count
// too), the selection, sub-sampling code 0.
TEST_F(CameraDialogTest, OkStoresTheChosenColourModeWithThePresetsAsTheyWere) {
  Open(Table({kVga, kSxga}, 1));
  ASSERT_TRUE(automation.PickListEntry(window, dialogs::kColorModeList, 4));
  EXPECT_TRUE(Control(dialogs::kApplyButton).enabled);
  ASSERT_TRUE(automation.Click(window, tv::kIdOk));
  EXPECT_EQ(Ended(), tv::kIdOk);
  const std::vector<PRESETTABLE> saves = Saves();
  ASSERT_EQ(saves.size(), 1u);
  EXPECT_EQ(saves[0].video.nColorMode, 4);
  EXPECT_EQ(saves[0].video.nSubSample, 0);
  EXPECT_EQ(saves[0].video.nWaitTime, 1);
  EXPECT_EQ(saves[0].video.nClock, 2);
  EXPECT_EQ(saves[0].nSelected, 1);
  EXPECT_EQ(saves[0].presets, (std::vector<CAPTUREWINDOW>{kVga, kSxga}));
}

TEST_F(CameraDialogTest, ApplyStoresAndKeepsTheDialogOpenThenCancelStoresNothingMore) {
  Open(Table({kVga}, 0));
  ASSERT_TRUE(automation.Type(window, dialogs::kWaitTimeEdit, "30"));
  EXPECT_TRUE(Control(dialogs::kApplyButton).enabled);
  ASSERT_TRUE(automation.Click(window, dialogs::kApplyButton));
  ASSERT_EQ(Saves().size(), 1u);
  EXPECT_EQ(Saves()[0].video.nWaitTime, 30);
  EXPECT_EQ(Saves()[0].presets, std::vector<CAPTUREWINDOW>{kVga});
  EXPECT_FALSE(Control(dialogs::kApplyButton).enabled);
  EXPECT_EQ(Control(dialogs::kPresetList).items, (Strings{"640 x 480", "Custom"}));

  ASSERT_TRUE(automation.Click(window, tv::kIdCancel));
  EXPECT_EQ(Ended(), tv::kIdCancel);
  EXPECT_EQ(Saves().size(), 1u);
}

// Every way out but OK stores nothing, also after a change.
TEST_F(CameraDialogTest, CancelEscapeAndTheCloseBoxStoreNothing) {
  struct Way {
    const char* name;
    bool (*leave)(tv::DialogAutomation&, HWND);
  };
  const Way ways[] = {
      {"Cancel", [](tv::DialogAutomation& a, HWND w) { return a.Click(w, tv::kIdCancel); }},
      {"Escape", [](tv::DialogAutomation& a, HWND w) { return a.PressEscape(w); }},
      {"close box", [](tv::DialogAutomation& a, HWND w) { return a.Close(w); }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    Open(Table({kVga}, 0));
    ASSERT_TRUE(automation.PickListEntry(window, dialogs::kColorModeList, 0));
    ASSERT_TRUE(automation.Type(window, dialogs::kWaitTimeEdit, "7"));
    ASSERT_TRUE(way.leave(automation, window));
    EXPECT_EQ(Ended(), tv::kIdCancel);
    EXPECT_TRUE(Saves().empty());
  }
}

TEST_F(CameraDialogTest, EnterIsOk) {
  Open(Table({kVga}, 0));
  ASSERT_TRUE(automation.Type(window, dialogs::kWaitTimeEdit, "12"));
  ASSERT_TRUE(automation.PressEnter(window));
  EXPECT_EQ(Ended(), tv::kIdOk);
  ASSERT_EQ(Saves().size(), 1u);
  EXPECT_EQ(Saves()[0].video.nWaitTime, 12);
}

// Without a camera key the dialog shows its initial values: no presets, so the custom entry
// alone, with the full sensor in the edits. OK makes the custom entry a preset of its own.
TEST_F(CameraDialogTest, WithoutStoredTableTheCustomEntryBecomesTheFirstPreset) {
  Open(std::nullopt);
  EXPECT_EQ(Control(dialogs::kPresetList).items, Strings{"Custom"});
  EXPECT_EQ(Control(dialogs::kPresetList).selection, 0);
  EXPECT_EQ(EditTexts(), (Strings{"1600", "1200", "1600", "1200", "0", "0", "1"}));
  EXPECT_EQ(Control(dialogs::kColorModeList).selection, 2);
  EXPECT_EQ(Control(dialogs::kClockList).selection, 2);

  ASSERT_TRUE(automation.PickListEntry(window, dialogs::kColorModeList, 0));
  ASSERT_TRUE(automation.Click(window, dialogs::kApplyButton));
  EXPECT_EQ(Control(dialogs::kPresetList).items, (Strings{"1600 x 1200", "Custom"}));
  EXPECT_EQ(Control(dialogs::kPresetList).selection, 0);
  ASSERT_TRUE(automation.Click(window, tv::kIdOk));
  EXPECT_EQ(Ended(), tv::kIdOk);
  const std::vector<PRESETTABLE> saves = Saves();
  ASSERT_EQ(saves.size(), 2u);
  for (const PRESETTABLE& saved : saves) {
    EXPECT_EQ(saved.presets, std::vector<CAPTUREWINDOW>{kFullSensor});
    EXPECT_EQ(saved.nSelected, 0);
    EXPECT_EQ(saved.video.nColorMode, 0);
    EXPECT_EQ(saved.video.nWaitTime, 1);
    EXPECT_EQ(saved.video.nClock, 2);
  }
}

// A stored selection that names no preset selects the custom entry, which OK adds as a preset
// after the others; with the table full (no custom entry) the last preset is selected.
TEST_F(CameraDialogTest, ASelectionBeyondThePresetsSelectsTheCustomEntry) {
  Open(Table({kVga, kSxga}, 5));
  EXPECT_EQ(Control(dialogs::kPresetList).selection, 2);
  EXPECT_EQ(EditTexts(), (Strings{"1600", "1200", "1600", "1200", "0", "0", "1"}));
  ASSERT_TRUE(automation.Click(window, tv::kIdOk));
  EXPECT_EQ(Ended(), tv::kIdOk);
  ASSERT_EQ(Saves().size(), 1u);
  EXPECT_EQ(Saves()[0].presets, (std::vector<CAPTUREWINDOW>{kVga, kSxga, kFullSensor}));
  EXPECT_EQ(Saves()[0].nSelected, 2);
}

TEST_F(CameraDialogTest, ANegativeSelectionSelectsTheCustomEntry) {
  Open(Table({kVga}, -1));
  EXPECT_EQ(Control(dialogs::kPresetList).selection, 1);
  EXPECT_EQ(Control(dialogs::kPresetList).items[1], "Custom");
}

std::vector<CAPTUREWINDOW> Presets(int count) {
  std::vector<CAPTUREWINDOW> presets;
  for (int i = 0; i < count; ++i)
    presets.push_back({1600, 1200, 8 * (i + 1), 6 * (i + 1), 0, 0, 4});
  return presets;
}

// The table holds at most 100 presets: the custom entry is offered only while one more fits.
TEST_F(CameraDialogTest, AFullTableOffersNoCustomEntry) {
  Open(Table(Presets(100), 100));
  const tv::ControlState list = Control(dialogs::kPresetList);
  ASSERT_EQ(list.items.size(), 100u);
  EXPECT_EQ(list.items.back(), "800 x 600");
  EXPECT_EQ(list.selection, 99);
  EXPECT_EQ(EditTexts(), (Strings{"1600", "1200", "800", "600", "0", "0", "1"}));
  ASSERT_TRUE(automation.Click(window, tv::kIdOk));
  EXPECT_EQ(Ended(), tv::kIdOk);
  ASSERT_EQ(Saves().size(), 1u);
  EXPECT_EQ(Saves()[0].presets, Presets(100));
  EXPECT_EQ(Saves()[0].nSelected, 99);
}

// The custom entry that fills the table becomes the hundredth preset, and the entry goes.
TEST_F(CameraDialogTest, TheHundredthPresetTakesTheCustomEntryAway) {
  Open(Table(Presets(99), 99));
  ASSERT_EQ(Control(dialogs::kPresetList).items.size(), 100u);
  EXPECT_EQ(Control(dialogs::kPresetList).items.back(), "Custom");
  ASSERT_TRUE(automation.Type(window, dialogs::kWaitTimeEdit, "2"));
  ASSERT_TRUE(automation.Click(window, dialogs::kApplyButton));
  const tv::ControlState list = Control(dialogs::kPresetList);
  ASSERT_EQ(list.items.size(), 100u);
  EXPECT_EQ(list.items.back(), "1600 x 1200");
  EXPECT_EQ(list.selection, 99);

  ASSERT_TRUE(automation.Type(window, dialogs::kWaitTimeEdit, "3"));
  ASSERT_TRUE(automation.Click(window, dialogs::kApplyButton));
  const std::vector<PRESETTABLE> saves = Saves();
  ASSERT_EQ(saves.size(), 2u);
  std::vector<CAPTUREWINDOW> full = Presets(99);
  full.push_back(kFullSensor);
  for (const PRESETTABLE& saved : saves) {
    EXPECT_EQ(saved.presets, full);
    EXPECT_EQ(saved.nSelected, 99);
  }
  EXPECT_EQ(saves[1].video.nWaitTime, 3);
}

// A stored colour mode or clock the lists have no entry for shows no selection and is stored
// again as it was, not as a missing selection.
TEST_F(CameraDialogTest, StoredValuesOutsideTheListsAreKept) {
  Open(Table({kVga}, 0, 9, 1, 7));
  EXPECT_EQ(Control(dialogs::kColorModeList).selection, -1);
  EXPECT_EQ(Control(dialogs::kClockList).selection, -1);
  ASSERT_TRUE(automation.Click(window, tv::kIdOk));
  EXPECT_EQ(Ended(), tv::kIdOk);
  ASSERT_EQ(Saves().size(), 1u);
  EXPECT_EQ(Saves()[0].video.nColorMode, 9);
  EXPECT_EQ(Saves()[0].video.nClock, 7);
}

// Edits show and give back the stored values as unsigned numbers.
TEST_F(CameraDialogTest, PresetValuesAreShownUnsigned) {
  Open(Table({{1600, 1200, 640, 480, -2, 0, 4}}, 0, 2, 0));
  EXPECT_EQ(Control(dialogs::kStartHEdit).text, "4294967294");
  EXPECT_EQ(Control(dialogs::kWaitTimeEdit).text, "0");
  ASSERT_TRUE(automation.Click(window, tv::kIdOk));
  EXPECT_EQ(Ended(), tv::kIdOk);
  ASSERT_EQ(Saves().size(), 1u);
  EXPECT_EQ(Saves()[0].presets[0].nStartH, -2);
}

TEST_F(CameraDialogTest, TheTabIsDrawnOnTheButtonFace) {
  Open(Table({kVga}, 0));
  const tv::ControlState tab = Control(dialogs::kTabControl);
  EXPECT_EQ(tab.items, Strings{"Stream Format"});
  const auto drawn = automation.DrawnTexts(tab.window);
  ASSERT_FALSE(drawn.empty());
  EXPECT_EQ(drawn.back().text, "Stream Format");
  EXPECT_EQ(drawn.back().background, tv::GetSysColor(tv::kColorBtnFace));
}

// What each language shows: the title and template, every text of the template, the tab and
// the lists' entries.
struct Language {
  const char* lang;
  int templateId;
  std::string title;
  Strings texts;  // statics, group boxes and buttons, in template order
  Strings colorModes;
  std::string custom;
  Strings clocks;
  std::string tab;
};

const Language kLanguages[] = {
    {"en_US.UTF-8",
     106,
     "Property",
     {"Video Format", "Color / Compression(&C):", "Size(&S):", "Sub Sample(&B):", "Camera Size",
      "H Total", "H Effective", "H Start", "V Total", "V Effective", "V Start", "Frame Rate",
      "Wait Time(&T):", "Clock(&C):",
      "* In the WORD forwarding mode, please set the clock to the half.", "OK", "Cancel",
      "Apply(&A)"},
     {"Monochrome 8bit", "Monochrome 10bit *", "Color 24bit", "Color 32bit", "Color 48bit *",
      "Color 64bit *"},
     "Custom",
     {"Nomal(24MHz)", "Half(12MHz)", "High(40MHz)"},
     "Stream Format"},
    {"ja_JP.UTF-8",
     101,
     "プロパティ",
     {"ビデオ形式", "色空間 / 圧縮(&C):", "出力サイズ(&S):", "間引き転送モード(&B):",
      "カスタムサイズ", "総水平画素", "有効水平画素", "有効水平起点", "総垂直画素", "有効垂直画素",
      "有効垂直起点", "フレームレート", "フレーム間待ち時間(&T):", "動作クロック(&C):",
      "※WORD転送モードの際は動作クロックをハーフに設定してください", "OK", "キャンセル",
      "適用(&A)"},
     {"白黒 8bit", "白黒 10bit ※", "カラー 24bit", "カラー 32bit", "カラー 48bit ※",
      "カラー 64bit ※"},
     "カスタム",
     {"標準(24MHz)", "ハーフ(12MHz)", "高速(40MHz)"},
     "ストリーム形式"},
};

TEST_F(CameraDialogTest, TextsOfBothLanguages) {
  for (const Language& language : kLanguages) {
    SCOPED_TRACE(language.lang);
    const tavro::test::ScopedEnv all("LC_ALL", std::nullopt);
    const tavro::test::ScopedEnv messages("LC_MESSAGES", std::nullopt);
    const tavro::test::ScopedEnv lang("LANG", language.lang);
    Open(Table({kVga}, 0));
    tv::DialogState state{};
    ASSERT_TRUE(automation.ReadDialog(window, &state));
    EXPECT_EQ(state.templateId, language.templateId);
    EXPECT_EQ(state.title, language.title);
    Strings texts;
    for (const tv::ControlState& control : automation.ReadControls(window)) {
      if (control.kind == tv::ControlKind::kStatic || control.kind == tv::ControlKind::kGroupBox ||
          control.kind == tv::ControlKind::kPushButton) {
        texts.push_back(control.text);
      }
    }
    EXPECT_EQ(texts, language.texts);
    EXPECT_EQ(Control(dialogs::kColorModeList).items, language.colorModes);
    EXPECT_EQ(Control(dialogs::kPresetList).items, (Strings{"640 x 480", language.custom}));
    EXPECT_EQ(Control(dialogs::kSubSampleList).items, Strings{"1/1"});
    EXPECT_EQ(Control(dialogs::kClockList).items, language.clocks);
    EXPECT_EQ(Control(dialogs::kTabControl).items, Strings{language.tab});
    ASSERT_TRUE(automation.Click(window, tv::kIdCancel));
    EXPECT_EQ(Ended(), tv::kIdCancel);
  }
}

}  // namespace
