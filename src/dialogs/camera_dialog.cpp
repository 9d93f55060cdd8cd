#include "dialogs/camera_dialog.h"

#include <cstdio>
#include <string>
#include <vector>

#include "dialogs/camera_dialog_templates.h"
#include "dialogs/dialog_language.h"

namespace dialogs {
namespace {

// A preset's edits in the order of its values, each with the value it shows.
struct PresetEdit {
  int id;
  int32_t settings::CAPTUREWINDOW::*value;
};
constexpr PresetEdit kPresetEdits[] = {
    {kTotalHEdit, &settings::CAPTUREWINDOW::nTotalH},
    {kTotalVEdit, &settings::CAPTUREWINDOW::nTotalV},
    {kWidthEdit, &settings::CAPTUREWINDOW::nWidth},
    {kHeightEdit, &settings::CAPTUREWINDOW::nHeight},
    {kStartHEdit, &settings::CAPTUREWINDOW::nStartH},
    {kStartVEdit, &settings::CAPTUREWINDOW::nStartV},
};

// The stored sub-sampling code of each entry of the sub-sampling list.
constexpr int32_t kSubSampleCodes[] = {0};

// A new preset starts as the full sensor, as the first run's preset does.
constexpr settings::CAPTUREWINDOW kNewPreset = settings::kDefaultPreset;

std::string PresetText(const settings::CAPTUREWINDOW& preset) {
  char text[32];
  std::snprintf(text, sizeof text, "%d x %d", preset.nWidth, preset.nHeight);
  return text;
}

void FillList(HWND dialog, int id, const std::vector<std::string>& entries, int32_t selected) {
  const HWND list = tv::GetDlgItem(dialog, id);
  for (const std::string& entry : entries) tv::ComboInsertString(list, -1, entry);
  tv::ComboSetCurSel(list, selected);
}

// The list's selection; current when nothing is selected, as for a stored value the list has no
// entry for, which the dialog then leaves as it was.
int32_t SelectionOr(HWND dialog, int id, int32_t current) {
  const int selected = tv::ComboGetCurSel(tv::GetDlgItem(dialog, id));
  return selected >= 0 ? selected : current;
}

bool IsEdit(int id) { return (id >= kTotalHEdit && id <= kStartVEdit) || id == kWaitTimeEdit; }

}  // namespace

// Without a stored table the dialog shows the first run's video format and no presets.
CameraDialog::CameraDialog(CameraDialogPort& port)
    : m_port(port), m_table{{}, 0, settings::kDefaultVideo} {}

intptr_t CameraDialog::Run(HWND parent, uint32_t owner) {
  m_bJapanese = JapaneseDialogs();
  return tv::DialogBox(
      CameraDialogTemplate(m_bJapanese), parent,
      [this](HWND dialog, uint32_t message, uintptr_t wParam, intptr_t lParam) {
        return Procedure(dialog, message, wParam, lParam);
      },
      0, owner);
}

bool CameraDialog::Procedure(HWND dialog, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  switch (message) {
    case tv::kWmInitDialog:
      Initialise(dialog);
      return true;
    case tv::kWmDrawItem:
      DrawTab(*reinterpret_cast<const tv::DrawItem*>(lParam), m_brush);
      return true;
    case tv::kWmCommand:
      Command(tv::LowWord(wParam), tv::HighWord(wParam));
      return true;
    default:
      // The close box ends the dialog as Cancel does.
      return false;
  }
}

void CameraDialog::Initialise(HWND dialog) {
  m_hWnd = dialog;
  m_port.LoadPresetTable(m_table);
  tv::TabInsertItem(tv::GetDlgItem(m_hWnd, kTabControl), 0, CameraDialogListTexts(m_bJapanese).tab);
  FillLists();
  SelectPreset();
  ShowPreset(m_table.nSelected);
  tv::SetDlgItemInt(m_hWnd, kWaitTimeEdit, static_cast<uint32_t>(m_table.video.nWaitTime), false);
  // Of the video format only the colour mode and the wait time can be changed on this model.
  for (const int id : {kApplyButton, kClockList, kTotalHEdit, kTotalVEdit, kWidthEdit, kHeightEdit,
                       kStartHEdit, kStartVEdit, kPresetList}) {
    tv::EnableWindow(tv::GetDlgItem(m_hWnd, id), false);
  }
}

void CameraDialog::FillLists() {
  const CameraDialogTexts& texts = CameraDialogListTexts(m_bJapanese);
  FillList(m_hWnd, kColorModeList, texts.colorModes, m_table.video.nColorMode);
  FillList(m_hWnd, kSubSampleList, texts.subSamples, 0);
  tv::EnableWindow(tv::GetDlgItem(m_hWnd, kSubSampleList), false);
  FillList(m_hWnd, kClockList, texts.clocks, m_table.video.nClock);
  std::vector<std::string> presets;
  for (const settings::CAPTUREWINDOW& preset : m_table.presets)
    presets.push_back(PresetText(preset));
  if (OffersCustomEntry()) presets.push_back(texts.customEntry);
  FillList(m_hWnd, kPresetList, presets, -1);
}

void CameraDialog::SelectPreset() {
  const int32_t selected = m_table.nSelected;
  if (!(selected >= 0 && selected < PresetCount()) && !IsCustomEntry(selected)) {
    // A selection that names no preset: the camera keeps a capture window of no listed preset,
    // which is what the custom entry stands for.
    m_table.nSelected = OffersCustomEntry() ? PresetCount() : PresetCount() - 1;
  }
  tv::ComboSetCurSel(tv::GetDlgItem(m_hWnd, kPresetList), m_table.nSelected);
}

void CameraDialog::ShowPreset(int index) {
  const settings::CAPTUREWINDOW& preset =
      index >= 0 && index < PresetCount() ? m_table.presets[index] : kNewPreset;
  for (const PresetEdit& edit : kPresetEdits) {
    tv::SetDlgItemInt(m_hWnd, edit.id, static_cast<uint32_t>(preset.*edit.value), false);
  }
}

void CameraDialog::Command(int id, uint16_t code) {
  if (code == tv::kCbnSelChange) {
    if (id == kPresetList) {
      const int selected = tv::ComboGetCurSel(tv::GetDlgItem(m_hWnd, kPresetList));
      if (!IsCustomEntry(selected)) ShowPreset(selected);
    }
    tv::EnableWindow(tv::GetDlgItem(m_hWnd, kApplyButton), true);
  } else if (code == tv::kEnChange && IsEdit(id)) {
    tv::EnableWindow(tv::GetDlgItem(m_hWnd, kApplyButton), true);
  } else if (code == tv::kBnClicked && id == kApplyButton) {
    Accept();
  } else if (code == tv::kBnClicked && id == tv::kIdOk) {
    Accept();
    tv::EndDialog(m_hWnd, tv::kIdOk);
  } else if (code == tv::kBnClicked && id == tv::kIdCancel) {
    tv::EndDialog(m_hWnd, tv::kIdCancel);
  }
}

void CameraDialog::Collect() {
  m_table.video.nColorMode = SelectionOr(m_hWnd, kColorModeList, m_table.video.nColorMode);
  m_nSubSampleIndex = SelectionOr(m_hWnd, kSubSampleList, m_nSubSampleIndex);
  m_table.video.nSubSample = kSubSampleCodes[m_nSubSampleIndex];
  m_table.video.nClock = SelectionOr(m_hWnd, kClockList, m_table.video.nClock);
  bool ok = false;
  m_table.video.nWaitTime = tv::GetDlgItemInt(m_hWnd, kWaitTimeEdit, &ok, false);

  CollectPreset();
  tv::EnableWindow(tv::GetDlgItem(m_hWnd, kApplyButton), false);
}

void CameraDialog::CollectPreset() {
  const HWND list = tv::GetDlgItem(m_hWnd, kPresetList);
  const int selected = tv::ComboGetCurSel(list);
  const bool custom = IsCustomEntry(selected);
  if (!custom && !(selected >= 0 && selected < PresetCount())) return;
  settings::CAPTUREWINDOW preset = custom ? kNewPreset : m_table.presets[selected];
  bool ok = false;
  for (const PresetEdit& edit : kPresetEdits) {
    preset.*edit.value = tv::GetDlgItemInt(m_hWnd, edit.id, &ok, false);
  }
  if (custom) {
    m_table.presets.push_back(preset);
  } else {
    m_table.presets[selected] = preset;
    tv::ComboDeleteString(list, selected);
  }
  // The entry goes where its preset is, so a new one comes before the custom entry, which goes
  // once the table is full.
  tv::ComboInsertString(list, selected, PresetText(preset));
  if (custom && !OffersCustomEntry()) tv::ComboDeleteString(list, PresetCount());
  tv::ComboSetCurSel(list, selected);
  m_table.nSelected = selected;
}

}  // namespace dialogs
