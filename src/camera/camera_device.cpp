/*
 * Ties the driver object and the mapped device table to one camera, which holds at most one slot
 * at a time. The device number and window of a claim are remembered together, because the table
 * releases a slot only for the window it was claimed with. Table calls go through a short-lived
 * CDeviceTable over m_sharedMem.
 */
#include "camera/camera_device.h"

#include <new>

#include "camera/device_table.h"
#include "device/tavro518qx_sdk.h"
#include "tavro/tavro518qx.h"

namespace camera {

CameraDevice::CameraDevice(ErrorReporter& errors) : m_errors(errors) {}

CameraDevice::~CameraDevice() = default;

bool CameraDevice::OpenDeviceTable() { return CDeviceTable::Open(m_sharedMem) != 0; }

bool CameraDevice::CreateDriver() {
  m_pDriver.reset(new (std::nothrow) CTavro518QXRQTSdk);
  return m_pDriver != nullptr;
}

void CameraDevice::Close() {
  // Needs the table still mapped, so it comes before m_sharedMem.Close().
  ReleaseDeviceSlot();
  m_pDriver.reset();
  m_sharedMem.Close();
}

bool CameraDevice::HasDriverElseReport() {
  if (m_pDriver) return true;
  m_errors.Report(ErrNotAvailable);
  return false;
}

bool CameraDevice::HasDriverElsePost() {
  if (m_pDriver) return true;
  m_errors.Post(ErrNotAvailable);
  return false;
}

bool CameraDevice::ClaimDeviceSlot(int device) {
  if (m_nClaimedDevice == device) return true;
  // The old slot goes first; if the new claim then fails, the camera holds none.
  ReleaseDeviceSlot();
  if (!CDeviceTable(m_sharedMem).Claim(device, m_errors.AppWindow())) return false;
  m_nClaimedDevice = device;
  m_hClaimWindow = m_errors.AppWindow();
  return true;
}

void CameraDevice::ReleaseDeviceSlot() {
  if (m_nClaimedDevice < 0) return;
  CDeviceTable(m_sharedMem).Release(m_nClaimedDevice, m_hClaimWindow);
  m_nClaimedDevice = -1;
  m_hClaimWindow = nullptr;
}

bool CameraDevice::IsDeviceSlotHeld(int device) const {
  return CDeviceTable(m_sharedMem).Held(device);
}

bool CameraDevice::IsDeviceSlotHeldElsewhere(int device) const {
  // With device 2 claimed here, asking about 2 gives false without a look at the table.
  return device != m_nClaimedDevice && IsDeviceSlotHeld(device);
}

}  // namespace camera
