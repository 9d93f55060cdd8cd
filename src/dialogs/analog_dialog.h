#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <string>

#include "dialogs/analog_dialog_templates.h"
#include "dialogs/property_tab.h"
#include "dialogs/slider_row.h"
#include "platform/dialog/dialog.h"
#include "settings/analog_block.h"

// The analog dialog: the sensor's global gain and exposure, the exposure as a time, mirroring and
// the automatic exposure mode, on one page in a host with an owner-drawn tab. Every change goes to
// the camera at once; the one who opens the dialog puts the old values back when it does not end
// with OK.

namespace dialogs {

// The model driver's limits the rows take their ranges from, and the defaults Default sets.
struct AnalogLimits {
  int32_t minGlobalGain;
  int32_t maxGlobalGain;
  int32_t defaultGlobalGain;
  int32_t minExposure;
  int32_t maxExposure;
};

// The sensor's line timing the exposure time is computed from.
struct ExposureTiming {
  int32_t lineClocks;
  int32_t offsetClocks;
  double clockPeriodMs;
};

// What the analog dialog reads and changes in its camera. Called on the dialog's thread only;
// the camera keeps its own locking rules inside.
class AnalogPort {
 public:
  // The camera's analog block as it stands.
  virtual ANALOGBLOCK Analog() = 0;
  // One value of the analog block.
  virtual void SetAnalog(int32_t ANALOGBLOCK::*value, int32_t to) = 0;
  // Writes to the driver; their results are not examined.
  virtual void SendGlobalGain(int32_t gain) = 0;
  virtual void SendExposure(int32_t exposure) = 0;
  virtual void SendMirrorV(int32_t on) = 0;
  virtual void SendMirrorH(int32_t on) = 0;
  virtual AnalogLimits Limits() = 0;
  virtual ExposureTiming Timing() = 0;

 protected:
  ~AnalogPort() = default;
};

// "=%.2fms" of the exposure register value: (line clocks x lines + offset clocks) x clock
// period, where the register counts from the 1252-line frame's end (lines 1 for a value above
// 1251, negative ones included).
std::string ExposureTimeLabel(int32_t exposure, const ExposureTiming& timing);

}  // namespace dialogs

// The page with the six rows, the exposure time, the auto-iris and mirror boxes. Lives on the
// host's thread, except Window(), which the acquisition worker reads to post to the page.
class AnalogPage {
 public:
  explicit AnalogPage(dialogs::AnalogPort& port);
  AnalogPage(const AnalogPage&) = delete;
  AnalogPage& operator=(const AnalogPage&) = delete;

  // Creates the page inside the host's tab control, shown.
  void Create(HWND host, const tv::DialogTemplate& page);
  // The page's window; null until it initialises.
  HWND Window() const { return m_hWnd.load(); }

  // Sets the trackbars from the analog block, then the edits (which the page takes as changes,
  // so gain and exposure reach the driver again).
  void Refresh();
  // The six edits back into the analog block as signed numbers; nothing when the page could not
  // be made.
  void ReadBack();

  // Posted to the page: show lParam in the edit of id wParam as if the user had typed it.
  static constexpr uint32_t kWmShowValue = tv::kWmApp + 1;

 private:
  bool Handle(HWND page, uint32_t message, uintptr_t wParam, intptr_t lParam);
  void Initialise(HWND page);
  void TrackbarMoved(HWND trackbar);
  void EditChanged(int id);
  void Clicked(int id);
  // Sets the auto-iris mode from the box just clicked, unchecking the other one.
  void AutoIrisClicked(int clicked, int other, int32_t mode);
  void ShowExposureTime();

  dialogs::AnalogPort& m_port;
  // In the order of the analog block's first six values; their ranges are the driver's.
  std::array<dialogs::SliderRow, 6> m_rows;
  // Written once on the dialog's thread when the page initialises; read by the worker.
  std::atomic<HWND> m_hWnd{nullptr};
  // Edit notifications are ignored while the page fills its controls. Dialog thread only.
  bool m_bReady = false;
};

// The host: tab, OK, Cancel and Default around the page. One object per opening; the camera
// holds it as m_pAnalogDlg while it runs.
class AnalogDialog {
 public:
  explicit AnalogDialog(dialogs::AnalogPort& port);
  AnalogDialog(const AnalogDialog&) = delete;
  AnalogDialog& operator=(const AnalogDialog&) = delete;

  // Runs the dialog of the system's language modally over parent on the calling thread; owner
  // names it for the automation interface. 1 after OK, else 2 (also when it could not be shown).
  intptr_t Run(HWND parent, uint32_t owner);

  // From the acquisition worker: shows value in the page's edit controlId, which the page takes
  // as the user's change. Posted to the dialog's thread, so it never blocks and runs no dialog
  // code here; dropped while the page is not open.
  void SetDlgItemInt(int32_t controlId, int32_t value);

 private:
  bool Handle(HWND host, uint32_t message, uintptr_t wParam, intptr_t lParam);
  void Initialise(HWND host);
  void Command(HWND host, int id);
  void Default();

  dialogs::AnalogPort& m_port;
  dialogs::ButtonFaceBrush m_brush;
  AnalogPage m_page;
  // The language picked when the dialog opens. Dialog thread only.
  bool m_bJapanese = false;
};
