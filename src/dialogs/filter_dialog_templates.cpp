// The image filter dialog's templates. The Japanese and English ones differ only in their ids and
// in the host's title and button texts; the pages' texts are the same in both.
#include "dialogs/filter_dialog_templates.h"

#include <string>
#include <vector>

#include "dialogs/property_tab.h"

namespace dialogs {
namespace {

using tv::ControlKind;
using tv::ControlTemplate;
using tv::DialogTemplate;

constexpr tv::DialogUnits kPageSize{0, 0, 251, 142};
constexpr uint32_t kEditStyle = tv::kWsVisible | tv::kEsNumber;
constexpr uint32_t kUpDownStyle = tv::kWsVisible | tv::kUdsSetBuddyInt | tv::kUdsAlignRight |
                                  tv::kUdsArrowKeys | tv::kUdsNoThousands;
constexpr uint32_t kTrackbarStyle = tv::kWsVisible | tv::kTbsBoth | tv::kTbsNoTicks;

ControlTemplate Label(const char* text, tv::DialogUnits rect) {
  return {ControlKind::kStatic, -1, text, rect};
}

// Where a row's four controls go: the label, then the trackbar, the edit and its up-down.
struct RowLayout {
  int x, y;
  int labelWidth, trackbarWidth, editWidth;
};

void AddRow(std::vector<ControlTemplate>& controls, const FilterRow& row, const RowLayout& at) {
  constexpr int kHeight = 10;
  constexpr int kUpDownWidth = 10;
  const int trackbarX = at.x + at.labelWidth + 2;
  const int editX = trackbarX + at.trackbarWidth + 2;
  controls.push_back(Label(row.label, {at.x, at.y + 1, at.labelWidth, 8}));
  controls.push_back({ControlKind::kTrackbar,
                      row.controls.trackbar,
                      "",
                      {trackbarX, at.y, at.trackbarWidth, kHeight},
                      kTrackbarStyle});
  controls.push_back({ControlKind::kEdit,
                      row.controls.edit,
                      "",
                      {editX, at.y, at.editWidth, kHeight},
                      kEditStyle});
  controls.push_back({ControlKind::kUpDown,
                      row.controls.upDown,
                      "",
                      {editX + at.editWidth, at.y, kUpDownWidth, kHeight},
                      kUpDownStyle});
}

// A label with "Once" and "All frames" beside it, at line y.
void AddOnceAndAllFrames(std::vector<ControlTemplate>& controls, const char* label, int labelWidth,
                         int y) {
  const int buttonX = 4 + labelWidth + 4;
  controls.push_back(Label(label, {4, y + 2, labelWidth, 8}));
  controls.push_back({ControlKind::kPushButton, kOnceButton, "Once", {buttonX, y, 40, 12}});
  controls.push_back(
      {ControlKind::kCheckBox, kAllFramesBox, "All frames", {buttonX + 46, y + 1, 60, 10}});
}

// The first button of a row of mode buttons starts their group, so that the grey page's two rows
// are two groups.
uint32_t RadioStyle(int index) {
  return index == 0 ? tv::kWsVisible | tv::kWsGroup : tv::kWsVisible;
}

// The label "Bayer Mode" and the four buttons for modes 0 to 3, labelled with the mode.
void AddBayerModeButtons(std::vector<ControlTemplate>& controls, int buttonsX, int y) {
  controls.push_back(Label("Bayer Mode", {4, y + 1, buttonsX - 8, 8}));
  for (int mode = 0; mode < 4; ++mode) {
    controls.push_back({ControlKind::kRadioButton,
                        kBayerModeButtons[mode],
                        std::to_string(mode),
                        {buttonsX + 26 * mode, y, 22, 10},
                        RadioStyle(mode)});
  }
}

DialogTemplate MakeHost(int id, const char* title, const char* cancel, const char* defaults) {
  return {id,
          title,
          {0, 0, 294, 199},
          false,
          {
              {ControlKind::kTab,
               kTabControl,
               "",
               {7, 7, 280, 166},
               tv::kWsVisible | tv::kTcsOwnerDrawFixed},
              {ControlKind::kPushButton, kFilterDefaultButton, defaults, {7, 178, 56, 14}},
              {ControlKind::kPushButton,
               tv::kIdOk,
               "OK",
               {175, 178, 54, 14},
               tv::kWsVisible | tv::kBsDefPushButton},
              {ControlKind::kPushButton, tv::kIdCancel, cancel, {233, 178, 54, 14}},
          }};
}

// Nine rows down the page, white balance and the Bayer Mode buttons below them.
DialogTemplate MakeImagePage(int id) {
  std::vector<ControlTemplate> controls;
  for (int i = 0; i < kImageFilterRowCount; ++i) {
    AddRow(controls, kImageFilterRows[i], {4, 4 + 11 * i, 44, 136, 36});
  }
  AddOnceAndAllFrames(controls, "Auto white balance", 76, 106);
  AddBayerModeButtons(controls, 88, 124);
  return {id, "", kPageSize, true, controls};
}

// The gain and offset groups side by side, the mode buttons and the auto-gain below them.
DialogTemplate MakeGrayPage(int id) {
  std::vector<ControlTemplate> controls;
  const char* const groups[] = {"Gain", "Offset"};
  for (int group = 0; group < 2; ++group) {
    const int x = 2 + 125 * group;
    controls.push_back({ControlKind::kGroupBox, -1, groups[group], {x, 2, 122, 60}});
    for (int i = 0; i < 4; ++i) {
      AddRow(controls, kGrayFilterRows[4 * group + i], {x + 4, 12 + 12 * i, 26, 52, 24});
    }
  }
  controls.push_back(Label("Filter mode", {4, 70, 44, 8}));
  const char* const modes[] = {"Bayer", "Bayer convert", "Grayscale"};
  const tv::DialogUnits modeRects[] = {{52, 69, 40, 10}, {96, 69, 60, 10}, {160, 69, 50, 10}};
  for (int mode = 0; mode < 3; ++mode) {
    controls.push_back({ControlKind::kRadioButton, kGrayModeButtons[mode], modes[mode],
                        modeRects[mode], RadioStyle(mode)});
  }
  AddOnceAndAllFrames(controls, "Auto Gain", 44, 84);
  AddBayerModeButtons(controls, 52, 101);
  return {id, "", kPageSize, true, controls};
}

}  // namespace

const tv::DialogTemplate& FilterHostTemplate(bool japanese) {
  static const DialogTemplate kJapanese =
      MakeHost(kFilterHostJapanese, "プロパティ", "キャンセル", "規定値(&D)");
  static const DialogTemplate kEnglish =
      MakeHost(kFilterHostEnglish, "Property", "Cancel", "Default(&D)");
  return japanese ? kJapanese : kEnglish;
}

const tv::DialogTemplate& ImageFilterPageTemplate(bool japanese) {
  static const DialogTemplate kJapanese = MakeImagePage(kImageFilterPageJapanese);
  static const DialogTemplate kEnglish = MakeImagePage(kImageFilterPageEnglish);
  return japanese ? kJapanese : kEnglish;
}

const tv::DialogTemplate& GrayFilterPageTemplate(bool japanese) {
  static const DialogTemplate kJapanese = MakeGrayPage(kGrayFilterPageJapanese);
  static const DialogTemplate kEnglish = MakeGrayPage(kGrayFilterPageEnglish);
  return japanese ? kJapanese : kEnglish;
}

}  // namespace dialogs
