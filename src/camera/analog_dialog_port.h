#pragma once
#include <cstdint>

#include "camera/exposure_time.h"
#include "camera/frame_pipeline.h"
#include "dialogs/analog_dialog.h"
#include "platform/sync/critical_section.h"

class CTavro518QXRQTSdk;

namespace camera {

// The analog dialog's view of its camera, with the camera's locking rules: the analog block is
// read and written under the frame lock, the mirror flags reach the driver under the operation
// lock (as every other mirror write), gain and exposure go through the driver's own lock, and the
// exposure timing is read under the exposure part's lock. The dialog's thread holds none of them
// between two calls, so acquisition and other calls go on while the dialog is open.
class AnalogDialogPort final : public dialogs::AnalogPort {
 public:
  AnalogDialogPort(CTavro518QXRQTSdk& driver, FramePipeline& pipeline, const ExposureTime& exposure,
                   tv::CriticalSection& operation)
      : m_driver(driver), m_pipeline(pipeline), m_exposure(exposure), m_csOperation(operation) {}

  ANALOGBLOCK Analog() override;
  void SetAnalog(int32_t ANALOGBLOCK::*value, int32_t to) override;
  void SendGlobalGain(int32_t gain) override;
  void SendExposure(int32_t exposure) override;
  void SendMirrorV(int32_t on) override;
  void SendMirrorH(int32_t on) override;
  dialogs::AnalogLimits Limits() override;
  dialogs::ExposureTiming Timing() override;

 private:
  CTavro518QXRQTSdk& m_driver;
  FramePipeline& m_pipeline;
  const ExposureTime& m_exposure;
  tv::CriticalSection& m_csOperation;
};

}  // namespace camera
