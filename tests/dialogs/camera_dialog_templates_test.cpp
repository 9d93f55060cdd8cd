// The camera dialog's templates as data: size, ids and a layout that keeps every control inside
// the dialog and apart from the others.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "dialogs/camera_dialog_templates.h"
#include "dialogs/property_tab.h"

namespace {

// The template's controls lie inside the dialog, and no two controls of a row overlap (the tab
// control and the group boxes frame others and are left out).
TEST(CameraDialogTemplate, ControlsLieInsideTheDialogWithoutOverlapping) {
  // Both templates go through the same checks; the trace names the language a failure belongs to.
  for (const bool japanese : {false, true}) {
    SCOPED_TRACE(japanese);
    const tv::DialogTemplate& dialog = dialogs::CameraDialogTemplate(japanese);
    EXPECT_EQ(dialog.rect.width, 313);
    EXPECT_EQ(dialog.rect.height, 229);
    // Holds the rectangles already visited in this language, so each pair is compared once, when
    // the later control arrives.
    std::vector<tv::DialogUnits> placed;
    for (const tv::ControlTemplate& control : dialog.controls) {
      const tv::DialogUnits& r = control.rect;
      // A control may touch the right or bottom edge: x 300 with width 13 ends at 313 and passes,
      // width 14 does not.
      EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.width <= 313 && r.y + r.height <= 229)
          << control.text;
      // The skip comes after the bounds check, so framing controls must still lie inside the
      // dialog but are never compared with the controls they surround.
      if (control.kind == tv::ControlKind::kTab || control.kind == tv::ControlKind::kGroupBox) {
        continue;
      }
      for (const tv::DialogUnits& other : placed) {
        // Two rectangles are apart when one ends at or before the start of the other on at least
        // one axis. Touching counts as apart: a control at x 10 with width 20 ends at 30, and a
        // neighbour starting at 30 passes.
        const bool apart = r.x + r.width <= other.x || other.x + other.width <= r.x ||
                           r.y + r.height <= other.y || other.y + other.height <= r.y;
        EXPECT_TRUE(apart) << control.text << " " << control.id;
      }
      placed.push_back(r);
    }
  }
}

// Both languages have the same controls in the same places; only the texts differ.
TEST(CameraDialogTemplate, BothLanguagesShareIdsKindsAndLayout) {
  const tv::DialogTemplate& english = dialogs::CameraDialogTemplate(false);
  const tv::DialogTemplate& japanese = dialogs::CameraDialogTemplate(true);
  EXPECT_EQ(english.id, 106);
  EXPECT_EQ(japanese.id, 101);
  EXPECT_FALSE(english.child);
  // Has to stop the test on a mismatch, because the loop indexes both lists with the English
  // count.
  ASSERT_EQ(english.controls.size(), japanese.controls.size());
  for (std::size_t i = 0; i < english.controls.size(); ++i) {
    const tv::ControlTemplate& a = english.controls[i];
    const tv::ControlTemplate& b = japanese.controls[i];
    EXPECT_EQ(a.id, b.id) << i;
    EXPECT_EQ(a.kind, b.kind) << i;
    EXPECT_EQ(a.style, b.style) << i;
    EXPECT_TRUE(a.rect.x == b.rect.x && a.rect.y == b.rect.y && a.rect.width == b.rect.width &&
                a.rect.height == b.rect.height)
        << i;
  }
}

// The controls the dialog addresses, with their kinds and the styles they start with.
TEST(CameraDialogTemplate, AddressedControls) {
  struct Expected {
    int id;
    tv::ControlKind kind;
    uint32_t style;
  };
  // Styles are compared whole further down, so the visible bit has to be part of each expected
  // value.
  constexpr uint32_t kVisible = tv::kWsVisible;
  const Expected expected[] = {
      {dialogs::kTabControl, tv::ControlKind::kTab, kVisible | tv::kTcsOwnerDrawFixed},
      {dialogs::kColorModeList, tv::ControlKind::kComboBox, kVisible},
      {dialogs::kPresetList, tv::ControlKind::kComboBox, kVisible},
      {dialogs::kSubSampleList, tv::ControlKind::kComboBox, kVisible},
      {dialogs::kTotalHEdit, tv::ControlKind::kEdit, kVisible | tv::kEsNumber | tv::kEsReadOnly},
      {dialogs::kTotalVEdit, tv::ControlKind::kEdit, kVisible | tv::kEsNumber | tv::kEsReadOnly},
      {dialogs::kWidthEdit, tv::ControlKind::kEdit, kVisible | tv::kEsNumber},
      {dialogs::kHeightEdit, tv::ControlKind::kEdit, kVisible | tv::kEsNumber},
      {dialogs::kStartHEdit, tv::ControlKind::kEdit, kVisible | tv::kEsNumber},
      {dialogs::kStartVEdit, tv::ControlKind::kEdit, kVisible | tv::kEsNumber},
      {dialogs::kWaitTimeEdit, tv::ControlKind::kEdit, kVisible | tv::kEsNumber},
      {dialogs::kClockList, tv::ControlKind::kComboBox, kVisible},
      {tv::kIdOk, tv::ControlKind::kPushButton, kVisible | tv::kBsDefPushButton},
      {tv::kIdCancel, tv::ControlKind::kPushButton, kVisible},
      {dialogs::kApplyButton, tv::ControlKind::kPushButton, kVisible | tv::kWsDisabled},
  };
  // Controls with id -1 are left out, so that id may occur more than once. Reading the English
  // template is enough, since the test above holds the Japanese one to the same ids, kinds and
  // styles.
  std::vector<int> ids;
  for (const tv::ControlTemplate& control : dialogs::CameraDialogTemplate(false).controls) {
    if (control.id != -1) ids.push_back(control.id);
  }
  // Together with the uniqueness check and the search below, the equal count rules out an
  // addressed control that the table does not list.
  ASSERT_EQ(ids.size(), std::size(expected));
  EXPECT_EQ(std::set<int>(ids.begin(), ids.end()).size(), ids.size()) << "ids are unique";
  for (const Expected& e : expected) {
    bool found = false;
    for (const tv::ControlTemplate& control : dialogs::CameraDialogTemplate(false).controls) {
      if (control.id != e.id) continue;
      found = true;
      EXPECT_EQ(control.kind, e.kind) << e.id;
      // Equality instead of a bit test: an additional style bit fails too.
      EXPECT_EQ(control.style, e.style) << e.id;
    }
    EXPECT_TRUE(found) << e.id;
  }
}

}  // namespace
