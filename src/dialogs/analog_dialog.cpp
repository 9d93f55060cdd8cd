/*
 * Runs a modal dialog with one tab page of analog sensor settings, where changes take effect while
 * it is open rather than at OK. The edit boxes are the hub: a moved trackbar only rewrites its
 * edit, and the edit's change notification stores the value through the port, moves the trackbar
 * and, for global gain and exposure, sends it on. Values changed elsewhere are posted to the page
 * and enter through the same edits. OK reads the edits back once more before closing.
 */
#include "dialogs/analog_dialog.h"

#include <cstdio>

#include "dialogs/dialog_language.h"

namespace dialogs {

// The exposure value counts down from the frame's line count, so a larger value means a shorter
// time: 100 gives 1252 - 100 = 1152 lines, and 2 gives 1250.
std::string ExposureTimeLabel(int32_t exposure, const ExposureTiming& timing) {
  constexpr uint32_t kFrameLines = 1252;
  // As unsigned, a negative value becomes huge, so this one test catches both ends. Anything below
  // 0 or above 1251 counts as one line, which keeps the time from reaching zero or going negative.
  const int32_t lines = static_cast<uint32_t>(exposure) > kFrameLines - 1
                            ? 1
                            : static_cast<int32_t>(kFrameLines) - exposure;
  // The cast comes before the multiplication so that the line product is formed in floating point.
  const double ms =
      (static_cast<double>(timing.lineClocks) * lines + timing.offsetClocks) * timing.clockPeriodMs;
  char text[64];
  std::snprintf(text, sizeof text, "=%.2fms", ms);
  return text;
}

}  // namespace dialogs

namespace {

// What each row of the page shows: the first six values of the analog block. The colour gains
// are not used by this sensor: their rows stay disabled at 0 to 0.
struct RowValue {
  // A pointer to member, so the same loops can read and write any row's field in the block.
  int32_t ANALOGBLOCK::*value;
  bool enabled;
};
// The order must match the rows built in the AnalogPage constructor, since one index is used for
// both tables; kGlobalGainRow and kExposureRow are positions in it too.
constexpr RowValue kRowValues[] = {
    {&ANALOGBLOCK::nGlobalGain, true}, {&ANALOGBLOCK::nColorG1, false},
    {&ANALOGBLOCK::nColorR, false},    {&ANALOGBLOCK::nColorB, false},
    {&ANALOGBLOCK::nColorG2, false},   {&ANALOGBLOCK::nExposure, true},
};
constexpr int kRowCount = 6;
// The analog block's automatic exposure modes (0 is off).
constexpr int32_t kAutoIrisExposureMode = 1;
constexpr int32_t kAutoIrisGainMode = 2;
constexpr int kGlobalGainRow = 0;
constexpr int kExposureRow = 5;

// The last value is an eighth of the range in whole numbers: 2 to 1252 gives 1250 / 8 = 156, and a
// disabled 0 to 0 row gives 0.
dialogs::SliderRow Slider(int trackbar, int edit, int upDown, int32_t minimum, int32_t maximum) {
  return {trackbar, edit, upDown, minimum, maximum, (maximum - minimum) / 8};
}

// An edit's text as a signed number; 0 when it holds none.
int32_t EditValue(HWND page, int id) {
  bool ok = false;
  return tv::GetDlgItemInt(page, id, &ok, true);
}

}  // namespace

AnalogPage::AnalogPage(dialogs::AnalogPort& port) : m_port(port) {
  using namespace dialogs;
  const AnalogLimits limits = port.Limits();
  m_rows = {
      Slider(kAnalogGlobalGainTrackbar, kAnalogGlobalGainEdit, kAnalogGlobalGainUpDown,
             limits.minGlobalGain, limits.maxGlobalGain),
      Slider(kAnalogColorG1Trackbar, kAnalogColorG1Edit, kAnalogColorG1UpDown, 0, 0),
      Slider(kAnalogColorRTrackbar, kAnalogColorREdit, kAnalogColorRUpDown, 0, 0),
      Slider(kAnalogColorBTrackbar, kAnalogColorBEdit, kAnalogColorBUpDown, 0, 0),
      Slider(kAnalogColorG2Trackbar, kAnalogColorG2Edit, kAnalogColorG2UpDown, 0, 0),
      Slider(kAnalogExposureTrackbar, kAnalogExposureEdit, kAnalogExposureUpDown,
             limits.minExposure, limits.maxExposure),
  };
}

// The handler captures this, so the page object must outlive the window created here.
void AnalogPage::Create(HWND host, const tv::DialogTemplate& page) {
  dialogs::CreatePageInTab(
      host, page,
      [this](HWND window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
        return Handle(window, message, wParam, lParam);
      },
      true);
}

bool AnalogPage::Handle(HWND page, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  switch (message) {
    case tv::kWmInitDialog:
      Initialise(page);
      return true;
    // A scroll message carries the trackbar's window handle in lParam, not a control id.
    case tv::kWmHScroll:
      TrackbarMoved(reinterpret_cast<HWND>(lParam));
      return true;
    case tv::kWmCommand:
      if (tv::HighWord(wParam) == tv::kEnChange) {
        EditChanged(tv::LowWord(wParam));
      } else if (tv::HighWord(wParam) == tv::kBnClicked) {
        Clicked(tv::LowWord(wParam));
      }
      return true;
    // Posted by AnalogDialog::SetDlgItemInt, with the control id in wParam and the value in
    // lParam, so that the control is changed on the window's own thread.
    case kWmShowValue:
      tv::SetDlgItemInt(page, static_cast<int>(wParam), static_cast<int32_t>(lParam), true);
      return true;
    default:
      return false;
  }
}

void AnalogPage::Initialise(HWND page) {
  using namespace dialogs;
  // Stored first, so that a value the worker changes while the controls are filled is posted
  // and shown after them.
  m_hWnd.store(page);
  // Filling the edits raises change notifications. While this is false EditChanged ignores them,
  // so opening the page sends nothing to the sensor.
  m_bReady = false;
  const ANALOGBLOCK analog = m_port.Analog();
  for (int i = 0; i < kRowCount; ++i) {
    SetUpSliderRow(page, m_rows[i], analog.*kRowValues[i].value, kRowValues[i].enabled);
  }
  tv::CheckDlgButton(page, kAnalogMirrorV, analog.nMirrorV != 0);
  tv::CheckDlgButton(page, kAnalogMirrorH, analog.nMirrorH != 0);
  if (analog.nAutoIris == kAutoIrisExposureMode) {
    tv::CheckDlgButton(page, kAnalogAutoIrisExposure, true);
  } else if (analog.nAutoIris == kAutoIrisGainMode) {
    tv::CheckDlgButton(page, kAnalogAutoIrisGain, true);
  }
  // Needed explicitly, because EditChanged, which otherwise updates the label, is still held off.
  ShowExposureTime();
  m_bReady = true;
}

void AnalogPage::TrackbarMoved(HWND trackbar) {
  if (const dialogs::SliderRow* row =
          dialogs::RowOfTrackbar(m_rows.data(), kRowCount, tv::GetDlgCtrlID(trackbar))) {
    // Writing the edit is enough: its change notification leads to EditChanged, which stores and
    // sends the value.
    tv::SetDlgItemInt(Window(), row->edit, tv::TrackbarGetPos(trackbar), true);
  }
}

void AnalogPage::EditChanged(int id) {
  const dialogs::SliderRow* row = dialogs::RowOfEdit(m_rows.data(), kRowCount, id);
  if (!m_bReady || row == nullptr) return;
  // The row's offset in m_rows is also its index in kRowValues.
  const int index = static_cast<int>(row - m_rows.data());
  const HWND page = Window();
  // Not range-checked: the driver clamps or refuses what the sensor cannot take.
  const int32_t value = EditValue(page, id);
  // Stored before anything else, because ShowExposureTime below reads the exposure back from the
  // port.
  m_port.SetAnalog(kRowValues[index].value, value);
  // Setting the position from code raises no scroll message, so this does not loop back into
  // TrackbarMoved.
  tv::TrackbarSetPos(tv::GetDlgItem(page, row->trackbar), value);
  if (index == kGlobalGainRow) {
    m_port.SendGlobalGain(value);
  } else if (index == kExposureRow) {
    m_port.SendExposure(value);
    ShowExposureTime();
  }
}

void AnalogPage::Clicked(int id) {
  using namespace dialogs;
  const int32_t checked = tv::IsDlgButtonChecked(Window(), id) ? 1 : 0;
  switch (id) {
    case kAnalogMirrorV:
      m_port.SetAnalog(&ANALOGBLOCK::nMirrorV, checked);
      m_port.SendMirrorV(checked);
      break;
    case kAnalogMirrorH:
      m_port.SetAnalog(&ANALOGBLOCK::nMirrorH, checked);
      m_port.SendMirrorH(checked);
      break;
    case kAnalogAutoIrisGain:
      AutoIrisClicked(id, kAnalogAutoIrisExposure, kAutoIrisGainMode);
      break;
    case kAnalogAutoIrisExposure:
      AutoIrisClicked(id, kAnalogAutoIrisGain, kAutoIrisExposureMode);
      break;
    default:
      break;
  }
}

// Keeps the two boxes exclusive. Ticking gain while exposure is ticked clears exposure and stores
// 2; unticking gain then stores 0, which is off.
void AnalogPage::AutoIrisClicked(int clicked, int other, int32_t mode) {
  const bool checked = tv::IsDlgButtonChecked(Window(), clicked);
  if (checked) tv::CheckDlgButton(Window(), other, false);
  m_port.SetAnalog(&ANALOGBLOCK::nAutoIris, checked ? mode : 0);
}

void AnalogPage::ShowExposureTime() {
  tv::SetDlgItemText(Window(), dialogs::kAnalogExposureTimeLabel,
                     dialogs::ExposureTimeLabel(m_port.Analog().nExposure, m_port.Timing()));
}

void AnalogPage::Refresh() {
  const HWND page = Window();
  // A local copy, because each edit written below runs EditChanged, which writes to the port's
  // block while the loop is still going.
  const ANALOGBLOCK analog = m_port.Analog();
  for (int i = 0; i < kRowCount; ++i) {
    tv::TrackbarSetPos(tv::GetDlgItem(page, m_rows[i].trackbar), analog.*kRowValues[i].value);
  }
  // m_bReady stays true here, so these writes also send gain and exposure and bring the exposure
  // time label up to date.
  for (int i = 0; i < kRowCount; ++i) {
    tv::SetDlgItemInt(page, m_rows[i].edit, analog.*kRowValues[i].value, true);
  }
}

// Only stores the values and sends nothing. An edit without a number is stored as 0.
void AnalogPage::ReadBack() {
  if (Window() == nullptr) return;
  for (int i = 0; i < kRowCount; ++i) {
    m_port.SetAnalog(kRowValues[i].value, EditValue(Window(), m_rows[i].edit));
  }
}

AnalogDialog::AnalogDialog(dialogs::AnalogPort& port) : m_port(port), m_page(port) {}

intptr_t AnalogDialog::Run(HWND parent, uint32_t owner) {
  // Set before the dialog is created, since Initialise picks the page template by the same flag.
  m_bJapanese = dialogs::JapaneseDialogs();
  const intptr_t result = tv::DialogBox(
      dialogs::AnalogHostTemplate(m_bJapanese), parent,
      [this](HWND host, uint32_t message, uintptr_t wParam, intptr_t lParam) {
        return Handle(host, message, wParam, lParam);
      },
      0, owner);
  // Any result other than OK, including a dialog that could not be created, is reported as Cancel.
  return result == tv::kIdOk ? tv::kIdOk : tv::kIdCancel;
}

// Posts rather than sets, so a caller on another thread does not wait for the dialog's thread.
void AnalogDialog::SetDlgItemInt(int32_t controlId, int32_t value) {
  const HWND page = m_page.Window();
  // A null window would post to this thread's own queue.
  if (page != nullptr) {
    tv::PostMessage(page, AnalogPage::kWmShowValue, static_cast<uintptr_t>(controlId), value);
  }
}

bool AnalogDialog::Handle(HWND host, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  switch (message) {
    case tv::kWmInitDialog:
      Initialise(host);
      return true;
    case tv::kWmNotify: {
      const auto* header = reinterpret_cast<const tv::NotifyHeader*>(lParam);
      if (header->code == tv::kTcnSelChange && tv::TabGetCurSel(header->from) == 0) {
        tv::ShowWindow(m_page.Window(), true);
      }
      return true;
    }
    case tv::kWmDrawItem:
      dialogs::DrawTab(*reinterpret_cast<const tv::DrawItem*>(lParam), m_brush);
      return true;
    case tv::kWmCommand:
      Command(host, tv::LowWord(wParam));
      return true;
    default:
      return false;
  }
}

void AnalogDialog::Initialise(HWND host) {
  tv::TabInsertItem(tv::GetDlgItem(host, dialogs::kTabControl), 0, dialogs::kAnalogTabLabel);
  m_page.Create(host, dialogs::AnalogPageTemplate(m_bJapanese));
}

void AnalogDialog::Command(HWND host, int id) {
  switch (id) {
    case tv::kIdOk:
      // Must come before EndDialog, while the page's edits still exist to be read.
      m_page.ReadBack();
      tv::EndDialog(host, tv::kIdOk);
      break;
    case tv::kIdCancel:
      tv::EndDialog(host, tv::kIdCancel);
      break;
    case dialogs::kAnalogDefaultButton:
      Default();
      break;
    default:
      break;
  }
}

// Restores gain, colour gains and exposure; the mirror and automatic exposure settings keep their
// values.
void AnalogDialog::Default() {
  const dialogs::AnalogLimits limits = m_port.Limits();
  m_port.SetAnalog(&ANALOGBLOCK::nGlobalGain, limits.defaultGlobalGain);
  for (int32_t ANALOGBLOCK::*colour : {&ANALOGBLOCK::nColorG1, &ANALOGBLOCK::nColorR,
                                       &ANALOGBLOCK::nColorB, &ANALOGBLOCK::nColorG2}) {
    m_port.SetAnalog(colour, 0);
  }
  // The smallest exposure value is the longest time, as ExposureTimeLabel counts it.
  m_port.SetAnalog(&ANALOGBLOCK::nExposure, limits.minExposure);
  m_port.SendGlobalGain(limits.defaultGlobalGain);
  m_port.SendExposure(limits.minExposure);
  // Comes last, because it shows what the port holds after the stores above.
  m_page.Refresh();
}
