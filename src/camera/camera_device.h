#pragma once
#include <memory>

#include "camera/error_reporter.h"
#include "camera/shared_memory.h"

class CTavro518QXRQTSdk;

namespace camera {

// The device side of a camera: its model driver, and the table of devices in use that
// cooperating processes share, with this camera's claims in it.
//
// Threads: m_pDriver is made by Init before any worker exists and freed by Close after every
// worker is joined; in between the pointer is only read, from any thread, and the driver itself
// takes concurrent callers. m_sharedMem is mapped by Init and unmapped by Close likewise; this
// camera's claim (m_nClaimedDevice, m_hClaimWindow) is made and given up only by the application
// thread that starts or stops acquisition, under the camera's operation lock, or by Close.
class CameraDevice {
 public:
  explicit CameraDevice(ErrorReporter& errors);
  ~CameraDevice();
  CameraDevice(const CameraDevice&) = delete;
  CameraDevice& operator=(const CameraDevice&) = delete;

  // Maps the shared device table, creating it when no process has it yet; false without a view.
  bool OpenDeviceTable();
  // Makes the model driver, which probes the device slots; false when it cannot be allocated.
  bool CreateDriver();
  // After every worker is joined: releases the slot of the driver's current device, frees the
  // driver and unmaps the table.
  void Close();

  // The model driver; null when the camera has none, which most operations refuse with code 1.
  CTavro518QXRQTSdk* Driver() const { return m_pDriver.get(); }
  // true when there is a driver; else code 1 is reported (recorded and posted) or only posted,
  // and false returned.
  bool HasDriverElseReport();
  bool HasDriverElsePost();

  // This model's device n in the shared table, claimed for the application window (which may be
  // null). true when this camera holds it now: it took the slot, or had it already. Without a
  // table nothing is claimed and the result is false.
  bool ClaimDeviceSlot(int device);
  // Gives up this camera's claim, if it has one; a slot claimed by another camera, of this
  // process or another, is left alone.
  void ReleaseDeviceSlot();
  // Held by any camera of any process that still runs.
  bool IsDeviceSlotHeld(int device) const;
  // Held, but not by this camera.
  bool IsDeviceSlotHeldElsewhere(int device) const;

 private:
  friend struct CameraDeviceTestPeer;

  ErrorReporter& m_errors;
  CSharedMemory m_sharedMem;
  std::unique_ptr<CTavro518QXRQTSdk> m_pDriver;
  int m_nClaimedDevice = -1;  // the device this camera holds in the table, -1 for none
  HWND m_hClaimWindow = nullptr;
};

}  // namespace camera
