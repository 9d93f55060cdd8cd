// The image filter dialog's templates in both languages, and the enable flags of the colour modes.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "dialogs/filter_dialog_port.h"
#include "dialogs/filter_dialog_templates.h"
#include "dialogs/property_tab.h"

namespace {

using dialogs::FilterEnableFlags;
using tv::ControlKind;
using tv::ControlTemplate;
using tv::DialogTemplate;

// Checks each flag in both directions for every mode, so a flag that is wrongly on fails just as
// one that is wrongly off.
TEST(FilterEnableFlags, FollowTheColourMode) {
  struct Case {
    int32_t mode;
    std::set<int> enabled;
  };
  // The sets hold flag indices. Both kinds of mode share 0, 1, 4 and 8; flag 9 is on for
  // monochrome alone, while 2, 3, 5, 6, 7 and 15 are on for colour alone.
  const std::set<int> monochrome = {0, 1, 4, 8, 9};
  const std::set<int> colour = {0, 1, 2, 3, 4, 5, 6, 7, 8, 15};
  // Modes 0 and 1 are monochrome and 2 to 5 colour. The values -1 and 6 lie just outside that
  // range and must leave every flag off.
  const Case cases[] = {
      {0, monochrome}, {1, monochrome}, {2, colour}, {3, colour},
      {4, colour},     {5, colour},     {-1, {}},    {6, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    const FilterEnableFlags flags = FilterEnableFlags::ForColorMode(c.mode);
    for (int flag = 0; flag < FilterEnableFlags::kCount; ++flag) {
      EXPECT_EQ(flags.enabled[flag], c.enabled.count(flag) == 1) << "flag " << flag;
    }
  }
}

// Returns the first control with the id, or null when there is none. The pointer leads into the
// template's own list, so it is usable only while that template lives; callers therefore keep the
// template by reference.
const ControlTemplate* Find(const DialogTemplate& dialog, int id) {
  const auto found = std::find_if(dialog.controls.begin(), dialog.controls.end(),
                                  [id](const ControlTemplate& c) { return c.id == id; });
  return found == dialog.controls.end() ? nullptr : &*found;
}

// The comparisons are strict, so rectangles that merely touch do not overlap: one from x 0 to 10
// and another starting at x 10 are separate. They must intersect on both axes to count.
bool Overlap(const tv::DialogUnits& a, const tv::DialogUnits& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// Shared edges count as inside, so a control may end exactly on the border of the outer rectangle.
bool Inside(const tv::DialogUnits& inner, const tv::DialogUnits& outer) {
  return inner.x >= outer.x && inner.y >= outer.y &&
         inner.x + inner.width <= outer.x + outer.width &&
         inner.y + inner.height <= outer.y + outer.height;
}

// Every control lies inside the template, no two overlap (a group box only frames others), and
// every addressed control has an id of its own.
void ExpectSoundLayout(const DialogTemplate& dialog) {
  // Control rectangles are measured from the dialog's own corner, so the bounds start at 0, 0 and
  // take only the size from the template, not its position.
  const tv::DialogUnits bounds{0, 0, dialog.rect.width, dialog.rect.height};
  std::set<int> ids;
  for (std::size_t i = 0; i < dialog.controls.size(); ++i) {
    const ControlTemplate& a = dialog.controls[i];
    EXPECT_TRUE(Inside(a.rect, bounds)) << a.text << " " << a.id;
    // The id -1 is exempt from the uniqueness rule, as several controls may carry it.
    if (a.id != -1) {
      EXPECT_TRUE(ids.insert(a.id).second) << "id " << a.id << " twice";
    }
    // Group boxes leave only here, after their bounds and id have been checked. The inner loop has
    // to skip them as well, or a control listed before its frame would be reported as overlapping
    // it.
    if (a.kind == ControlKind::kGroupBox) continue;
    // Starting after i compares each pair once and never a control with itself; that is enough
    // because overlap is symmetric.
    for (std::size_t j = i + 1; j < dialog.controls.size(); ++j) {
      const ControlTemplate& b = dialog.controls[j];
      if (b.kind == ControlKind::kGroupBox) continue;
      EXPECT_FALSE(Overlap(a.rect, b.rect))
          << "'" << a.text << "' " << a.id << " and '" << b.text << "' " << b.id;
    }
  }
}

// A row: label, trackbar, edit and up-down on one line, the label left of the others, with the
// styles the controls need (digits only, the up-down writing its buddy).
void ExpectRow(const DialogTemplate& page, const dialogs::FilterRow& row) {
  SCOPED_TRACE(row.label);
  const ControlTemplate* trackbar = Find(page, row.controls.trackbar);
  const ControlTemplate* edit = Find(page, row.controls.edit);
  const ControlTemplate* upDown = Find(page, row.controls.upDown);
  // A failed assertion returns from this helper only, before the null pointer is used; the calling
  // test goes on with its next row.
  ASSERT_NE(trackbar, nullptr);
  ASSERT_NE(edit, nullptr);
  ASSERT_NE(upDown, nullptr);
  EXPECT_EQ(trackbar->kind, ControlKind::kTrackbar);
  EXPECT_EQ(edit->kind, ControlKind::kEdit);
  EXPECT_EQ(upDown->kind, ControlKind::kUpDown);
  // Bit tests, so the controls may carry further styles beside the required ones.
  EXPECT_TRUE(edit->style & tv::kEsNumber);
  EXPECT_TRUE(upDown->style & tv::kUdsSetBuddyInt);
  // The row's label is the nearest text left of the trackbar on its line.
  const ControlTemplate* label = nullptr;
  // Labels are found by position, not by id: of the static texts that qualify, the one whose right
  // edge reaches furthest wins.
  for (const ControlTemplate& c : page.controls) {
    // The vertical ranges only need to intersect, so a label may be lower in height or slightly
    // shifted: a trackbar covering y 20 to 32 accepts a text covering 22 to 30.
    const bool onTheLine = c.rect.y < trackbar->rect.y + trackbar->rect.height &&
                           trackbar->rect.y < c.rect.y + c.rect.height;
    const int right = c.rect.x + c.rect.width;
    // A text reaching past the trackbar's left edge is no candidate, which keeps the gap measured
    // below from being negative.
    if (c.kind == ControlKind::kStatic && onTheLine && right <= trackbar->rect.x &&
        (label == nullptr || right > label->rect.x + label->rect.width)) {
      label = &c;
    }
  }
  ASSERT_NE(label, nullptr) << "no label left of the trackbar";
  EXPECT_EQ(label->text, row.label);
  // The label may end at most 4 dialog units before the trackbar: with the trackbar at x 60, its
  // right edge must lie from 56 to 60.
  EXPECT_LE(trackbar->rect.x - (label->rect.x + label->rect.width), 4);
  EXPECT_LE(trackbar->rect.x + trackbar->rect.width, edit->rect.x);
  EXPECT_EQ(edit->rect.y, trackbar->rect.y);
}

// Looks the control up by id and then compares kind and exact text, including any "&" that marks
// the access key.
void ExpectButton(const DialogTemplate& dialog, int id, ControlKind kind, const std::string& text) {
  const ControlTemplate* control = Find(dialog, id);
  ASSERT_NE(control, nullptr) << id;
  EXPECT_EQ(control->kind, kind) << id;
  EXPECT_EQ(control->text, text) << id;
}

// Finds a control by kind and exact text, for labels and frames the tests do not look up by id.
bool HasText(const DialogTemplate& dialog, ControlKind kind, const std::string& text) {
  return std::any_of(dialog.controls.begin(), dialog.controls.end(),
                     [&](const auto& c) { return c.kind == kind && c.text == text; });
}

struct Language {
  bool japanese;
  // The ids of the three templates, which differ between the languages.
  int host, imagePage, grayPage;
  const char* title;
  const char* cancel;
  const char* defaults;
};

// The parameter is one language's expectations, so each TEST_P below runs once per entry of the
// instantiation.
class FilterTemplates : public testing::TestWithParam<Language> {};

TEST_P(FilterTemplates, HostHasTheTabAndTheThreeButtons) {
  const DialogTemplate& host = dialogs::FilterHostTemplate(GetParam().japanese);
  EXPECT_EQ(host.id, GetParam().host);
  EXPECT_EQ(host.title, GetParam().title);
  EXPECT_FALSE(host.child);
  const ControlTemplate* tab = Find(host, dialogs::kTabControl);
  ASSERT_NE(tab, nullptr);
  EXPECT_EQ(tab->kind, ControlKind::kTab);
  EXPECT_TRUE(tab->style & tv::kTcsOwnerDrawFixed);
  ExpectButton(host, tv::kIdOk, ControlKind::kPushButton, "OK");
  EXPECT_TRUE(Find(host, tv::kIdOk)->style & tv::kBsDefPushButton);
  ExpectButton(host, tv::kIdCancel, ControlKind::kPushButton, GetParam().cancel);
  ExpectButton(host, dialogs::kFilterDefaultButton, ControlKind::kPushButton, GetParam().defaults);
  ExpectSoundLayout(host);
}

TEST_P(FilterTemplates, ImagePageHasItsRowsAndButtons) {
  const DialogTemplate& page = dialogs::ImageFilterPageTemplate(GetParam().japanese);
  EXPECT_EQ(page.id, GetParam().imagePage);
  EXPECT_TRUE(page.child);
  EXPECT_EQ(page.rect.width, 251);
  EXPECT_EQ(page.rect.height, 142);
  // The row table does not depend on the language: the same labels are expected on the Japanese
  // page as on the English one.
  for (const dialogs::FilterRow& row : dialogs::kImageFilterRows) ExpectRow(page, row);
  EXPECT_TRUE(HasText(page, ControlKind::kStatic, "Auto white balance"));
  EXPECT_TRUE(HasText(page, ControlKind::kStatic, "Bayer Mode"));
  ExpectButton(page, dialogs::kOnceButton, ControlKind::kPushButton, "Once");
  ExpectButton(page, dialogs::kAllFramesBox, ControlKind::kCheckBox, "All frames");
  // The radio buttons of this group are checked for presence and kind only, not for their texts.
  for (const int button : dialogs::kBayerModeButtons) {
    ASSERT_NE(Find(page, button), nullptr);
    EXPECT_EQ(Find(page, button)->kind, ControlKind::kRadioButton);
  }
  ExpectSoundLayout(page);
}

TEST_P(FilterTemplates, GreyPageHasItsGroupsRowsAndButtons) {
  const DialogTemplate& page = dialogs::GrayFilterPageTemplate(GetParam().japanese);
  EXPECT_EQ(page.id, GetParam().grayPage);
  EXPECT_TRUE(page.child);
  EXPECT_EQ(page.rect.width, 251);
  EXPECT_EQ(page.rect.height, 142);
  EXPECT_TRUE(HasText(page, ControlKind::kGroupBox, "Gain"));
  EXPECT_TRUE(HasText(page, ControlKind::kGroupBox, "Offset"));
  for (const dialogs::FilterRow& row : dialogs::kGrayFilterRows) ExpectRow(page, row);
  for (const char* label : {"Filter mode", "Auto Gain", "Bayer Mode"}) {
    EXPECT_TRUE(HasText(page, ControlKind::kStatic, label)) << label;
  }
  ExpectButton(page, 1046, ControlKind::kRadioButton, "Bayer");
  ExpectButton(page, 1047, ControlKind::kRadioButton, "Bayer convert");
  ExpectButton(page, 1048, ControlKind::kRadioButton, "Grayscale");
  ExpectButton(page, dialogs::kOnceButton, ControlKind::kPushButton, "Once");
  ExpectButton(page, dialogs::kAllFramesBox, ControlKind::kCheckBox, "All frames");
  for (const int button : dialogs::kBayerModeButtons) {
    ASSERT_NE(Find(page, button), nullptr);
    EXPECT_EQ(Find(page, button)->kind, ControlKind::kRadioButton);
  }
  ExpectSoundLayout(page);
}

INSTANTIATE_TEST_SUITE_P(
    BothLanguages, FilterTemplates,
    testing::Values(Language{true, 102, 103, 113, "プロパティ", "キャンセル", "規定値(&D)"},
                    Language{false, 108, 107, 112, "Property", "Cancel", "Default(&D)"}),
    [](const auto& info) { return info.param.japanese ? "Japanese" : "English"; });

// The languages' templates differ only in their ids, the host's title and its button texts.
TEST(FilterTemplates, PagesAreTheSameInBothLanguages) {
  // Compares two templates control by control, in order. The size assertion leaves the lambda
  // before the loop could index past the shorter list.
  auto same = [](const DialogTemplate& a, const DialogTemplate& b) {
    ASSERT_EQ(a.controls.size(), b.controls.size());
    for (std::size_t i = 0; i < a.controls.size(); ++i) {
      const ControlTemplate& x = a.controls[i];
      const ControlTemplate& y = b.controls[i];
      EXPECT_TRUE(x.kind == y.kind && x.id == y.id && x.text == y.text && x.style == y.style &&
                  x.rect.x == y.rect.x && x.rect.y == y.rect.y && x.rect.width == y.rect.width &&
                  x.rect.height == y.rect.height)
          << "control " << i << " '" << x.text << "'";
    }
    EXPECT_EQ(a.rect.width, b.rect.width);
    EXPECT_EQ(a.rect.height, b.rect.height);
  };
  same(dialogs::ImageFilterPageTemplate(true), dialogs::ImageFilterPageTemplate(false));
  same(dialogs::GrayFilterPageTemplate(true), dialogs::GrayFilterPageTemplate(false));
  // The hosts differ in title and button texts, so the full comparison would fail on them; only
  // their sizes are compared.
  const DialogTemplate& japanese = dialogs::FilterHostTemplate(true);
  const DialogTemplate& english = dialogs::FilterHostTemplate(false);
  EXPECT_EQ(japanese.rect.width, english.rect.width);
  EXPECT_EQ(japanese.rect.height, english.rect.height);
}

}  // namespace
