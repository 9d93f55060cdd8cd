/*
 * Builds the analog dialog's host and page as plain data in dialog units; no window is made here.
 * AnalogHostTemplate and AnalogPageTemplate each hand a few measures per language to one shared
 * layout function, which works the rectangles out from them, so both languages get the same
 * controls under the same ids. The finished templates live in function-local statics and are
 * returned by reference.
 */
#include "dialogs/analog_dialog_templates.h"

#include <string>
#include <vector>

#include "dialogs/property_tab.h"

namespace dialogs {
namespace {

using tv::ControlKind;
using tv::ControlTemplate;
using tv::DialogTemplate;
using tv::DialogUnits;

// kEsNumber restricts typing to digits; it is no range check, so a value's limits have to be
// applied elsewhere.
constexpr uint32_t kEditStyle = tv::kWsVisible | tv::kEsNumber;
// kUdsSetBuddyInt makes the arrows write the number into the buddy edit, and kUdsNoThousands keeps
// it at 1251 rather than 1,251. No flag here picks the buddy, so the edit has to be assigned to
// its up-down once both exist.
constexpr uint32_t kUpDownStyle = tv::kWsVisible | tv::kUdsSetBuddyInt | tv::kUdsAlignRight |
                                  tv::kUdsArrowKeys | tv::kUdsNoThousands;
constexpr uint32_t kTrackbarStyle = tv::kWsVisible | tv::kTbsBoth | tv::kTbsNoTicks;

// --- Host ---

struct HostTexts {
  const char* title;
  const char* cancel;
  const char* defaults;
};

// The tab fills the host above a row of buttons: Default on the left, OK and Cancel on the right.
DialogTemplate Host(int id, int width, int height, const HostTexts& texts) {
  // A language only supplies a size. For the English 294 x 178 host, buttonTop is 178 - 7 - 14 =
  // 157 and tabHeight is 157 - 6 - 7 = 144, so the tab ends at 151, 6 units above the buttons.
  // Cancel starts at 294 - 7 - 50 = 237 and OK at 237 - 4 - 50 = 183.
  constexpr int kMargin = 7;
  constexpr int kButtonWidth = 50;
  constexpr int kButtonHeight = 14;
  const int buttonTop = height - kMargin - kButtonHeight;
  const int tabHeight = buttonTop - 6 - kMargin;
  const int cancelLeft = width - kMargin - kButtonWidth;
  const int okLeft = cancelLeft - 4 - kButtonWidth;
  // A style given here replaces the template's default as a whole, so the tab and OK repeat
  // kWsVisible beside their own flag.
  return DialogTemplate{id,
                        texts.title,
                        {0, 0, width, height},
                        false,
                        {
                            {ControlKind::kTab,
                             kTabControl,
                             "",
                             {kMargin, kMargin, width - 2 * kMargin, tabHeight},
                             tv::kWsVisible | tv::kTcsOwnerDrawFixed},
                            {ControlKind::kPushButton,
                             kAnalogDefaultButton,
                             texts.defaults,
                             {kMargin, buttonTop, kButtonWidth, kButtonHeight}},
                            {ControlKind::kPushButton,
                             tv::kIdOk,
                             "OK",
                             {okLeft, buttonTop, kButtonWidth, kButtonHeight},
                             tv::kWsVisible | tv::kBsDefPushButton},
                            {ControlKind::kPushButton,
                             tv::kIdCancel,
                             texts.cancel,
                             {cancelLeft, buttonTop, kButtonWidth, kButtonHeight}},
                        }};
}

// --- Page ---

struct RowIds {
  const char* label;
  int trackbar;
  int edit;
  int upDown;
};

// Array order is the order down the page, since Page takes each row's top from its index. These
// labels stay English in both languages.
constexpr RowIds kRows[] = {
    {"&Global Gain", kAnalogGlobalGainTrackbar, kAnalogGlobalGainEdit, kAnalogGlobalGainUpDown},
    {"&Color Gain G1", kAnalogColorG1Trackbar, kAnalogColorG1Edit, kAnalogColorG1UpDown},
    {"&Color Gain R", kAnalogColorRTrackbar, kAnalogColorREdit, kAnalogColorRUpDown},
    {"&Color Gain B", kAnalogColorBTrackbar, kAnalogColorBEdit, kAnalogColorBUpDown},
    {"&Color Gain G2", kAnalogColorG2Trackbar, kAnalogColorG2Edit, kAnalogColorG2UpDown},
    {"&Exposure", kAnalogExposureTrackbar, kAnalogExposureEdit, kAnalogExposureUpDown},
};

// How roomy a page is: the Japanese page spreads the same controls a little wider and taller.
struct PageLayout {
  int id;
  int width, height;
  int margin;
  // From one row's top to the next; below kRowHeight (12) the rows would overlap.
  int rowPitch;
  int labelWidth;
  int trackbarWidth;
};

// Six rows of label, trackbar, edit and up-down; under them the Auto Iris group on the left,
// the mirror boxes beside it and the exposure time under the exposure edit.
DialogTemplate Page(const PageLayout& layout) {
  constexpr int kRowHeight = 12;
  constexpr int kEditWidth = 32;
  constexpr int kUpDownWidth = 10;
  constexpr int kBoxHeight = 10;
  const int m = layout.margin;
  // Each column starts where the previous one ends plus a small gap. In English: trackbar at 6 +
  // 62 + 2 = 70, edit at 70 + 110 + 4 = 184, up-down at 184 + 32 = 216, flush against its edit.
  const int trackbarLeft = m + layout.labelWidth + 2;
  const int editLeft = trackbarLeft + layout.trackbarWidth + 4;
  const int upDownLeft = editLeft + kEditWidth;

  std::vector<ControlTemplate> controls;
  // The 6 here and the 5 in rowsBottom both follow from the length of kRows; a new row needs both
  // changed and a taller page.
  for (int i = 0; i < 6; ++i) {
    const RowIds& row = kRows[i];
    const int top = m + i * layout.rowPitch;
    controls.push_back(
        {ControlKind::kStatic, -1, row.label, {m, top + 2, layout.labelWidth, kRowHeight - 2}});
    controls.push_back({ControlKind::kTrackbar,
                        row.trackbar,
                        "",
                        {trackbarLeft, top, layout.trackbarWidth, kRowHeight},
                        kTrackbarStyle});
    controls.push_back(
        {ControlKind::kEdit, row.edit, "", {editLeft, top, kEditWidth, kRowHeight}, kEditStyle});
    controls.push_back({ControlKind::kUpDown,
                        row.upDown,
                        "",
                        {upDownLeft, top, kUpDownWidth, kRowHeight},
                        kUpDownStyle});
  }

  // The bottom of the sixth row, five pitches below the first: 6 + 5 * 14 + 12 = 88 in English.
  const int rowsBottom = m + 5 * layout.rowPitch + kRowHeight;
  controls.push_back({ControlKind::kStatic,
                      kAnalogExposureTimeLabel,
                      "= msec",
                      {editLeft, rowsBottom + 2, kEditWidth + kUpDownWidth, kBoxHeight}});

  const int groupTop = rowsBottom + 4;
  // The Exposure box ends at m + 104, so the group must be wider than that: 62 + 48 = 110 in
  // English. Its height is what remains above the bottom margin, 126 - 6 - 92 = 28.
  const int groupWidth = layout.labelWidth + 48;
  controls.push_back({ControlKind::kGroupBox,
                      -1,
                      "Auto Iris",
                      {m, groupTop, groupWidth, layout.height - m - groupTop}});
  controls.push_back({ControlKind::kCheckBox,
                      kAnalogAutoIrisGain,
                      "Gain",
                      {m + 8, groupTop + 12, 40, kBoxHeight}});
  controls.push_back({ControlKind::kCheckBox,
                      kAnalogAutoIrisExposure,
                      "Exposure",
                      {m + 52, groupTop + 12, 52, kBoxHeight}});

  // The mirror boxes have to end before editLeft, because Mirror V overlaps the exposure time in
  // height. In English they run from 124 to 176, and the time starts at 184.
  const int mirrorLeft = m + groupWidth + 8;
  controls.push_back({ControlKind::kCheckBox,
                      kAnalogMirrorV,
                      "Mirror V",
                      {mirrorLeft, groupTop + 4, 52, kBoxHeight}});
  controls.push_back({ControlKind::kCheckBox,
                      kAnalogMirrorH,
                      "Mirror H",
                      {mirrorLeft, groupTop + 16, 52, kBoxHeight}});

  return DialogTemplate{layout.id, "", {0, 0, layout.width, layout.height}, true, controls};
}

}  // namespace

const tv::DialogTemplate& AnalogHostTemplate(bool japanese) {
  // The first call builds both languages, whichever is asked for; later calls return the same
  // objects, so the references stay valid while the program runs.
  static const DialogTemplate kJapanese =
      Host(kAnalogHostJapanese, 294, 199, {"プロパティ", "キャンセル", "規定値(&D)"});
  static const DialogTemplate kEnglish =
      Host(kAnalogHostEnglish, 294, 178, {"Property", "Cancel", "Default(&D)"});
  return japanese ? kJapanese : kEnglish;
}

const tv::DialogTemplate& AnalogPageTemplate(bool japanese) {
  // After the id come width, height, margin, row pitch, label width and trackbar width. The
  // columns must fit the width: the Japanese ones end at 8 + 66 + 2 + 116 + 4 + 32 + 10 = 238 of
  // 251.
  static const DialogTemplate kJapanese = Page({kAnalogPageJapanese, 251, 146, 8, 16, 66, 116});
  static const DialogTemplate kEnglish = Page({kAnalogPageEnglish, 238, 126, 6, 14, 62, 110});
  return japanese ? kJapanese : kEnglish;
}

}  // namespace dialogs
