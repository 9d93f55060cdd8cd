#pragma once
#include <memory>

#include "camera/tavro.h"
#include "device/tavro518qx_sdk.h"

// The parts of a camera, for tests that set a part's state before they drive the camera.
struct CTavroTestPeer {
  static ErrorReporter& Errors(CTavro& camera) { return camera.m_errors; }
  static CameraDevice& Device(CTavro& camera) { return camera.m_device; }
  // Gives the camera a driver (or none) without Init.
  static void SetDriver(CTavro& camera, std::unique_ptr<CTavro518QXRQTSdk> driver);
};

struct CameraDeviceTestPeer {
  static void SetDriver(CameraDevice& device, std::unique_ptr<CTavro518QXRQTSdk> driver) {
    device.m_pDriver = std::move(driver);
  }
  static const void* TableView(const CameraDevice& device) { return device.m_sharedMem.m_pView; }
};

inline void CTavroTestPeer::SetDriver(CTavro& camera,
                                      std::unique_ptr<CTavro518QXRQTSdk> driver) {
  CameraDeviceTestPeer::SetDriver(camera.m_device, std::move(driver));
}
