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
  if (m_pDriver) ReleaseDeviceSlot(m_pDriver->GetDeviceIndex());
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

void CameraDevice::ClaimDeviceSlot(int device) {
  CDeviceTable(m_sharedMem).Claim(device, m_errors.AppWindow());
}

void CameraDevice::ReleaseDeviceSlot(int device) {
  CDeviceTable(m_sharedMem).Release(device, m_errors.AppWindow());
}

bool CameraDevice::IsDeviceSlotHeld(int device) const {
  return CDeviceTable(m_sharedMem).Held(device);
}

}  // namespace camera
