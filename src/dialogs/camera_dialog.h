#pragma once
#include <cstdint>

#include "dialogs/property_tab.h"
#include "platform/dialog/dialog.h"
#include "settings/settings_keys.h"
#include "settings/video_settings.h"

namespace dialogs {

// What the camera dialog reads and changes in its camera: the stored video format and presets of
// the camera's device. The dialog works on these alone, never on the running camera.
class CameraDialogPort {
 public:
  // 1 when the camera key was there; 0 leaves table as it was.
  virtual int LoadPresetTable(settings::PRESETTABLE& table) = 0;
  virtual int SavePresetTable(const settings::PRESETTABLE& table) = 0;

 protected:
  ~CameraDialogPort() = default;
};

// The modal video format dialog, one object per opening: colour mode, capture-window preset,
// sub-sampling, wait time and clock, of which this camera model lets the user change the colour
// mode and the wait time. It loads the stored preset table when it opens and stores it on Apply
// and on OK; Cancel and the close box store nothing more.
//
// The preset list offers the stored presets and, while there is room for one more, a custom
// entry that Apply or OK turns into a new preset made from the edits. A stored selection that
// names no preset selects the custom entry (the last preset when the table is full).
//
// Threads: the dialog's thread only (the one that calls Run).
class CameraDialog {
 public:
  explicit CameraDialog(CameraDialogPort& port);
  CameraDialog(const CameraDialog&) = delete;
  CameraDialog& operator=(const CameraDialog&) = delete;

  // Runs the dialog over parent in the system's language; owner names it for the automation
  // interface. 1 after OK, 2 after Cancel or the close box, or at once when there is no display
  // to show it on.
  intptr_t Run(HWND parent, uint32_t owner);

 private:
  bool Procedure(HWND dialog, uint32_t message, uintptr_t wParam, intptr_t lParam);
  void Initialise(HWND dialog);
  void Command(int id, uint16_t code);
  void FillLists();
  void SelectPreset();
  // The selected row into the six edits; the custom entry shows a new row's values.
  void ShowPreset(int index);
  // The controls into the table: the lists' selections, the wait time, and the selected preset
  // (a new one for the custom entry) from the edits.
  void Collect();
  // The selected preset from the edits: the custom entry adds a preset, listed where it is.
  void CollectPreset();
  void Accept() {
    Collect();
    m_port.SavePresetTable(m_table);
  }
  int PresetCount() const { return static_cast<int>(m_table.presets.size()); }
  bool OffersCustomEntry() const { return PresetCount() < settings::kMaxPresets; }
  bool IsCustomEntry(int index) const { return OffersCustomEntry() && index == PresetCount(); }

  CameraDialogPort& m_port;
  bool m_bJapanese = false;
  // The presets, the selected preset index, the colour mode index, the wait time and the clock
  // index, as the store keeps them.
  settings::PRESETTABLE m_table;
  int32_t m_nSubSampleIndex = 0;
  ButtonFaceBrush m_brush;
  HWND m_hWnd = nullptr;
};

}  // namespace dialogs
