// The analog dialog's templates as data: ids, sizes, texts and styles of both languages, and a
// layout a reader can use (everything inside its dialog, nothing overlapping, rows aligned).
#include "dialogs/analog_dialog_templates.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using tv::ControlKind;
using tv::ControlTemplate;
using tv::DialogTemplate;
using tv::DialogUnits;

// Returns the first control with the id, or null. The pointer points into the template's own
// control list, so it is good only as long as the template is.
const ControlTemplate* Find(const DialogTemplate& dialog, int id) {
  for (const ControlTemplate& control : dialog.controls) {
    if (control.id == id) return &control;
  }
  return nullptr;
}

// Labels and the group box are looked up by their text, as they carry the id -1 and Find could not
// tell them apart. The id test also keeps a check box with the same text from matching: "Exposure"
// is a box, "&Exposure" a label.
const ControlTemplate* FindText(const DialogTemplate& dialog, const std::string& text) {
  for (const ControlTemplate& control : dialog.controls) {
    if (control.id == -1 && control.text == text) return &control;
  }
  return nullptr;
}

// Shared edges count as inside, so a control may fill its dialog to the border.
bool Inside(const DialogUnits& inner, const DialogUnits& outer) {
  return inner.x >= outer.x && inner.y >= outer.y &&
         inner.x + inner.width <= outer.x + outer.width &&
         inner.y + inner.height <= outer.y + outer.height;
}

// The comparisons are strict, so rectangles that only touch do not overlap. The page relies on
// this: an edit ends at the very x where its up-down begins.
bool Overlap(const DialogUnits& a, const DialogUnits& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// Every control inside the dialog, none on another, but for a group box round its members.
void ExpectUsableLayout(const DialogTemplate& dialog) {
  // The dialog's own position is left out, because the controls are placed relative to its upper
  // left corner.
  const DialogUnits area{0, 0, dialog.rect.width, dialog.rect.height};
  for (std::size_t i = 0; i < dialog.controls.size(); ++i) {
    const ControlTemplate& a = dialog.controls[i];
    EXPECT_TRUE(Inside(a.rect, area)) << a.id << " " << a.text;
    EXPECT_GT(a.rect.width, 0);
    EXPECT_GT(a.rect.height, 0);
    // Starting at i + 1 looks at each pair once and never compares a control with itself.
    for (std::size_t j = i + 1; j < dialog.controls.size(); ++j) {
      const ControlTemplate& b = dialog.controls[j];
      // Either of the pair may be the group box, as the order in the template is free. A control
      // that sticks out of the box is not exempt and fails as an overlap.
      const bool grouped = (a.kind == ControlKind::kGroupBox && Inside(b.rect, a.rect)) ||
                           (b.kind == ControlKind::kGroupBox && Inside(a.rect, b.rect));
      if (!grouped) {
        EXPECT_FALSE(Overlap(a.rect, b.rect))
            << a.id << " " << a.text << " / " << b.id << " " << b.text;
      }
    }
  }
}

// One language's expected host: japanese picks the template and the rest is compared with it.
struct HostCase {
  bool japanese;
  int id, width, height;
  const char* title;
  const char* cancel;
  const char* defaults;
};

class AnalogHostTemplate : public testing::TestWithParam<HostCase> {};

// Looks the tab and the three buttons up by id and then counts the controls, so an extra control
// fails the test as well as a missing one.
TEST_P(AnalogHostTemplate, IdsSizesAndTexts) {
  const HostCase c = GetParam();
  const DialogTemplate& host = dialogs::AnalogHostTemplate(c.japanese);
  EXPECT_EQ(host.id, c.id);
  EXPECT_FALSE(host.child);
  EXPECT_EQ(host.rect.width, c.width);
  EXPECT_EQ(host.rect.height, c.height);
  EXPECT_EQ(host.title, c.title);

  const ControlTemplate* tab = Find(host, 1001);
  ASSERT_NE(tab, nullptr);
  EXPECT_EQ(tab->kind, ControlKind::kTab);
  EXPECT_NE(tab->style & tv::kTcsOwnerDrawFixed, 0u);
  struct Button {
    int id;
    const char* text;
    bool isDefault;
  };
  for (const Button& b :
       {Button{1, "OK", true}, Button{2, c.cancel, false}, Button{3, c.defaults, false}}) {
    const ControlTemplate* button = Find(host, b.id);
    ASSERT_NE(button, nullptr) << b.id;
    EXPECT_EQ(button->kind, ControlKind::kPushButton);
    EXPECT_EQ(button->text, b.text);
    // Exactly one button may carry the default style, so both its presence on OK and its absence
    // on the other two are checked.
    EXPECT_EQ((button->style & tv::kBsDefPushButton) != 0, b.isDefault) << b.id;
    EXPECT_FALSE(Overlap(button->rect, tab->rect)) << b.id;
  }
  EXPECT_EQ(host.controls.size(), 4u);
  ExpectUsableLayout(host);
}

INSTANTIATE_TEST_SUITE_P(
    Languages, AnalogHostTemplate,
    testing::Values(HostCase{true, 104, 294, 199, "プロパティ", "キャンセル", "規定値(&D)"},
                    HostCase{false, 111, 294, 178, "Property", "Cancel", "Default(&D)"}),
    [](const testing::TestParamInfo<HostCase>& info) {
      // The name becomes part of the test's name, which may hold only letters, digits and
      // underscores.
      return info.param.japanese ? "Japanese" : "English";
    });

// The page has no title or buttons of its own, so its id and size are all that differs between the
// languages here.
struct PageCase {
  bool japanese;
  int id, width, height;
};

class AnalogPageTemplate : public testing::TestWithParam<PageCase> {};

// Checks one row at a time, first the kinds and styles of its controls and then their places, and
// compares each trackbar with the one above it.
TEST_P(AnalogPageTemplate, RowsOfTrackbarEditAndUpDown) {
  const PageCase c = GetParam();
  const DialogTemplate& page = dialogs::AnalogPageTemplate(c.japanese);
  EXPECT_EQ(page.id, c.id);
  EXPECT_TRUE(page.child);
  EXPECT_EQ(page.rect.width, c.width);
  EXPECT_EQ(page.rect.height, c.height);

  struct Row {
    // The order is trackbar, up-down, edit, which is not the order on screen; swapping the last
    // two numbers of a row would look up the wrong kinds.
    const char* label;
    int trackbar, upDown, edit;
  };
  const Row rows[] = {
      {"&Global Gain", 1013, 1038, 1015},   {"&Color Gain G1", 1018, 1039, 1019},
      {"&Color Gain R", 1020, 1040, 1021},  {"&Color Gain B", 1022, 1041, 1023},
      {"&Color Gain G2", 1024, 1042, 1025}, {"&Exposure", 1026, 1043, 1027},
  };
  const ControlTemplate* previous = nullptr;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    const ControlTemplate* trackbar = Find(page, row.trackbar);
    const ControlTemplate* upDown = Find(page, row.upDown);
    const ControlTemplate* edit = Find(page, row.edit);
    ASSERT_TRUE(trackbar && upDown && edit);
    EXPECT_EQ(trackbar->kind, ControlKind::kTrackbar);
    EXPECT_EQ(upDown->kind, ControlKind::kUpDown);
    EXPECT_EQ(edit->kind, ControlKind::kEdit);
    EXPECT_EQ(trackbar->style & (tv::kTbsBoth | tv::kTbsNoTicks), tv::kTbsBoth | tv::kTbsNoTicks);
    EXPECT_NE(edit->style & tv::kEsNumber, 0u);
    const uint32_t upDownStyle =
        tv::kUdsSetBuddyInt | tv::kUdsAlignRight | tv::kUdsArrowKeys | tv::kUdsNoThousands;
    // Comparing with the whole mask demands all four bits; a test for non-zero would pass with a
    // single one.
    EXPECT_EQ(upDown->style & upDownStyle, upDownStyle);
    // Label, trackbar, edit and up-down from left to right on one line.
    const ControlTemplate* label = FindText(page, row.label);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->kind, ControlKind::kStatic);
    EXPECT_LE(label->rect.x + label->rect.width, trackbar->rect.x);
    EXPECT_LE(trackbar->rect.x + trackbar->rect.width, edit->rect.x);
    // Equality, not a limit as for the other neighbours: the up-down must join its edit without a
    // gap.
    EXPECT_EQ(edit->rect.x + edit->rect.width, upDown->rect.x);
    for (const ControlTemplate* control : {label, edit, upDown}) {
      // Heights within a row may differ, so the controls need not share a top edge; it is enough
      // that each one's vertical span meets the trackbar's.
      EXPECT_LT(control->rect.y, trackbar->rect.y + trackbar->rect.height);
      EXPECT_GT(control->rect.y + control->rect.height, trackbar->rect.y);
    }
    // The first row has nothing above it. From the second on, the trackbars must share left edge
    // and width and move downwards, which also fixes the order of the rows.
    if (previous != nullptr) {
      EXPECT_EQ(trackbar->rect.x, previous->rect.x);
      EXPECT_EQ(trackbar->rect.width, previous->rect.width);
      EXPECT_GT(trackbar->rect.y, previous->rect.y);
    }
    previous = trackbar;
  }
  ExpectUsableLayout(page);
}

TEST_P(AnalogPageTemplate, TheTimeTheAutoIrisGroupAndTheMirrorBoxes) {
  const DialogTemplate& page = dialogs::AnalogPageTemplate(GetParam().japanese);
  const ControlTemplate* time = Find(page, 1049);
  ASSERT_NE(time, nullptr);
  EXPECT_EQ(time->kind, ControlKind::kStatic);
  // This is only the text in the template; an open page shows a computed time such as "=61.45ms"
  // in the same control.
  EXPECT_EQ(time->text, "= msec");

  const ControlTemplate* group = FindText(page, "Auto Iris");
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->kind, ControlKind::kGroupBox);
  struct Box {
    int id;
    const char* text;
    bool inGroup;
  };
  for (const Box& b : {Box{1036, "Gain", true}, Box{1037, "Exposure", true},
                       Box{1028, "Mirror V", false}, Box{1029, "Mirror H", false}}) {
    const ControlTemplate* box = Find(page, b.id);
    ASSERT_NE(box, nullptr) << b.id;
    EXPECT_EQ(box->kind, ControlKind::kCheckBox);
    EXPECT_EQ(box->text, b.text);
    // Comparing with inGroup checks both directions: the two automatic boxes must lie within the
    // frame and the two mirror boxes must not.
    EXPECT_EQ(Inside(box->rect, group->rect), b.inGroup) << b.id;
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, AnalogPageTemplate,
                         testing::Values(PageCase{true, 105, 251, 146},
                                         PageCase{false, 110, 238, 126}),
                         [](const testing::TestParamInfo<PageCase>& info) {
                           return info.param.japanese ? "Japanese" : "English";
                         });

}  // namespace
