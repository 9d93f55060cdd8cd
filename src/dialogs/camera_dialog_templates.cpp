/*
 * Supplies the camera dialog's control layout and the entries of its lists in English and
 * Japanese. MakeTemplate puts the controls at fixed positions and takes only the id and the texts
 * from the language, so both dialogs share their geometry and control ids. The combo boxes are
 * laid out empty; CameraDialog fills them from CameraDialogListTexts when it initialises, and adds
 * the stored presets itself.
 */
#include "dialogs/camera_dialog_templates.h"

#include <cstdio>

#include "dialogs/property_tab.h"

namespace dialogs {
namespace {

// The control texts of one language.
struct TemplateTexts {
  // The two tables below fill these fields by position. All have the same type, so a swapped pair
  // still compiles and labels the wrong controls, and a text missing at the end becomes a null
  // pointer.
  const char* title;
  const char* videoFormat;
  const char* colorMode;
  const char* size;
  const char* subSample;
  const char* cameraSize;
  const char* totalH;
  const char* totalV;
  const char* width;
  const char* height;
  const char* startH;
  const char* startV;
  const char* frameRate;
  const char* waitTime;
  const char* clock;
  const char* note;
  const char* ok;
  const char* cancel;
  const char* apply;
};

constexpr TemplateTexts kEnglish = {
    "Property",
    "Video Format",
    "Color / Compression(&C):",
    "Size(&S):",
    "Sub Sample(&B):",
    "Camera Size",
    "H Total",
    "V Total",
    "H Effective",
    "V Effective",
    "H Start",
    "V Start",
    "Frame Rate",
    "Wait Time(&T):",
    "Clock(&C):",
    "* In the WORD forwarding mode, please set the clock to the half.",
    "OK",
    "Cancel",
    "Apply(&A)",
};

constexpr TemplateTexts kJapanese = {
    "プロパティ",
    "ビデオ形式",
    "色空間 / 圧縮(&C):",
    "出力サイズ(&S):",
    "間引き転送モード(&B):",
    "カスタムサイズ",
    "総水平画素",
    "総垂直画素",
    "有効水平画素",
    "有効垂直画素",
    "有効水平起点",
    "有効垂直起点",
    "フレームレート",
    "フレーム間待ち時間(&T):",
    "動作クロック(&C):",
    "※WORD転送モードの際は動作クロックをハーフに設定してください",
    "OK",
    "キャンセル",
    "適用(&A)",
};

using tv::ControlKind;
constexpr uint32_t kVisible = tv::kWsVisible;
// CameraDialog reads these edits back as unsigned numbers, so digits are all they need to accept.
constexpr uint32_t kDigits = tv::kWsVisible | tv::kEsNumber;
constexpr uint32_t kReadOnlyDigits = kDigits | tv::kEsReadOnly;

// A label left of its control, on the control's row.
void AddLabelled(std::vector<tv::ControlTemplate>& controls, const char* label, int labelX,
                 int labelWidth, tv::ControlTemplate control) {
  // The rect must be read before the next statement moves the control away. The 2-unit drop
  // centres the 8-unit label on a 12-unit edit: at y 103 the label spans 105 to 113.
  controls.push_back(
      {ControlKind::kStatic, -1, label, {labelX, control.rect.y + 2, labelWidth, 8}});
  controls.push_back(std::move(control));
}

// The layout, in dialog units: the tab control over the upper part with the three groups inside
// it, the buttons in a row below it.
tv::DialogTemplate MakeTemplate(int id, const TemplateTexts& t) {
  // The tab ends at 7 + 192 = 199 and the buttons start at 206. The tab and Apply share the right
  // edge 306, 7 units inside the width of 313.
  std::vector<tv::ControlTemplate> c;
  c.push_back(
      {ControlKind::kTab, kTabControl, "", {7, 7, 299, 192}, kVisible | tv::kTcsOwnerDrawFixed});

  c.push_back({ControlKind::kGroupBox, -1, t.videoFormat, {15, 25, 283, 62}});
  AddLabelled(c, t.colorMode, 23, 100,
              {ControlKind::kComboBox, kColorModeList, "", {128, 37, 162, 14}});
  AddLabelled(c, t.size, 23, 100, {ControlKind::kComboBox, kPresetList, "", {128, 53, 162, 14}});
  AddLabelled(c, t.subSample, 23, 100,
              {ControlKind::kComboBox, kSubSampleList, "", {128, 69, 162, 14}});

  // Two rows (horizontal, vertical) of three columns (total, effective, start), each a label
  // and an edit; the totals are read-only.
  c.push_back({ControlKind::kGroupBox, -1, t.cameraSize, {15, 91, 283, 46}});
  const struct {
    const char* label;
    int id;
  } sizeEdits[2][3] = {
      {{t.totalH, kTotalHEdit}, {t.width, kWidthEdit}, {t.startH, kStartHEdit}},
      {{t.totalV, kTotalVEdit}, {t.height, kHeightEdit}, {t.startV, kStartVEdit}},
  };
  for (int row = 0; row < 2; ++row) {
    for (int column = 0; column < 3; ++column) {
      // Columns start at 21, 113 and 205, with each edit 50 further right. The last edit ends at
      // 205 + 50 + 36 = 291, inside the group's right edge at 298.
      const int x = 21 + 92 * column;
      AddLabelled(c, sizeEdits[row][column].label, x, 48,
                  {ControlKind::kEdit,
                   sizeEdits[row][column].id,
                   "",
                   {x + 50, 103 + 16 * row, 36, 12},
                   column == 0 ? kReadOnlyDigits : kDigits});
    }
  }

  c.push_back({ControlKind::kGroupBox, -1, t.frameRate, {15, 141, 283, 52}});
  AddLabelled(c, t.waitTime, 23, 96,
              {ControlKind::kEdit, kWaitTimeEdit, "", {122, 153, 40, 12}, kDigits});
  // Shares the wait time's row: that edit ends at 162, the clock label starts at 170, and the list
  // ends at 290 like the lists above.
  AddLabelled(c, t.clock, 170, 40, {ControlKind::kComboBox, kClockList, "", {212, 153, 78, 14}});
  // The note's leading mark, * or ※, is the one carried by the 10, 48 and 64 bit entries of the
  // colour mode list, so the two must stay alike.
  c.push_back({ControlKind::kStatic, -1, t.note, {23, 171, 267, 18}});

  c.push_back({ControlKind::kPushButton,
               tv::kIdOk,
               t.ok,
               {139, 206, 50, 14},
               kVisible | tv::kBsDefPushButton});
  c.push_back({ControlKind::kPushButton, tv::kIdCancel, t.cancel, {195, 206, 50, 14}});
  // Starts disabled because nothing has changed yet. CameraDialog enables it on a list selection
  // or an edit and disables it again once the controls are collected.
  c.push_back({ControlKind::kPushButton,
               kApplyButton,
               t.apply,
               {251, 206, 55, 14},
               kVisible | tv::kWsDisabled});
  return {id, t.title, {0, 0, 313, 229}, false, std::move(c)};
}

// A list entry made from one of the texts' formats.
std::string Filled(const char* format, int value) {
  // The format must hold exactly one %d: "High(%dMHz)" with 40 gives "High(40MHz)". A result over
  // 63 bytes would be cut off, not overflow.
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

}  // namespace

const tv::DialogTemplate& CameraDialogTemplate(bool japanese) {
  static const tv::DialogTemplate english = MakeTemplate(kCameraDialogEnglish, kEnglish);
  static const tv::DialogTemplate japaneseTemplate = MakeTemplate(kCameraDialogJapanese, kJapanese);
  return japanese ? japaneseTemplate : english;
}

const CameraDialogTexts& CameraDialogListTexts(bool japanese) {
  // An entry's position is what gets stored: choosing "Color 24bit" saves colour mode 2, and the
  // clock list works the same way. Reordering entries would change the meaning of saved settings.
  // The sub-sampling list needs one code in the dialog's kSubSampleCodes per entry.
  static const CameraDialogTexts english = {
      "Stream Format",
      {"Monochrome 8bit", "Monochrome 10bit *", "Color 24bit", "Color 32bit", "Color 48bit *",
       "Color 64bit *"},
      "Custom",
      {"1/1"},
      {"Nomal(24MHz)", "Half(12MHz)", Filled("High(%dMHz)", 40)},
  };
  // Same entries in the same order as the English lists, so a stored index selects the same mode
  // in either language.
  static const CameraDialogTexts japaneseTexts = {
      "ストリーム形式",
      {"白黒 8bit", Filled("白黒 %dbit ※", 10), "カラー 24bit", "カラー 32bit", "カラー 48bit ※",
       "カラー 64bit ※"},
      "カスタム",
      {"1/1"},
      {"標準(24MHz)", "ハーフ(12MHz)", Filled("高速(%dMHz)", 40)},
  };
  return japanese ? japaneseTexts : english;
}

}  // namespace dialogs
