#pragma once
#include <cstdint>

#include "device/klv_sdk_lib.h"

// The driver of the 518QX camera: a 1600 x 1200 sensor behind a USB controller. Adds to the
// generic driver the sensor start-up, gain and exposure, frame geometry with sub-sampling,
// readout clock, trigger mode and the 16-bit sample switch.
class CTavro518QXRQTSdk : public CKLVSdkLib {
 public:
  static constexpr int kSensorWidth = 1600;
  static constexpr int kSensorHeight = 1200;
  static constexpr char kDeviceBase[] = "Tvro518QXRQT";

  // Enumerates the device slots and brings camera 0 to its default state; a missing camera only
  // makes the requests inside fail.
  CTavro518QXRQTSdk();

  int SelectCamera(int index);
  int InitializeSensor();
  // 0, or 1 when the window is refused (nothing sent) or its frame buffers cannot be made.
  int SetFrameGeometry(int x, int y, int width, int height, int sampling);
  int SetGlobalGain(uint16_t gain);
  int GetGlobalGain() const {
    const tv::CsLock lock(m_csRequest);
    return m_nGlobalGain;
  }
  int SetExposure(uint16_t value);
  int GetExposure() const {
    const tv::CsLock lock(m_csRequest);
    return m_nExposure;
  }
  int SetMirrorH(int on);
  int SetMirrorV(int on);
  int GetMirrorH() const { return m_bMirrorH; }
  int GetMirrorV() const { return m_bMirrorV; }
  int SetTriggerMode(int on);
  int SetClockMode(int mode);
  int GetClockMode(uint8_t* mode);
  int SetSampleWidth(int sixteenBit) override;

  int GetDefaultGlobalGain() const { return 512; }
  int GetMinGlobalGain() const { return 0; }
  int GetMaxGlobalGain() const { return 1023; }
  int GetMinExposure() const { return 2; }
  int GetMaxExposure() const { return 1252; }

 protected:
  // Written by automatic exposure on the worker while the application reads and writes them:
  // under m_csRequest, together with the registers they stand for.
  uint16_t m_nGlobalGain = 0;
  uint16_t m_nExposure = 0;
  int32_t m_bNeedInit = 1;
};
