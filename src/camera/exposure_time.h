#pragma once
#include <cstdint>
#include <mutex>

#include "camera/camera_device.h"
#include "camera/error_reporter.h"

namespace camera {

// Exposure between microseconds and the sensor's exposure register value, with the line timing
// the conversion uses and the last result.
//
// Threads: any application thread converts (the exposure exports, every preparation); each
// conversion runs under m_lock, which guards all five members and is held for nothing else.
class ExposureTime {
 public:
  ExposureTime(CameraDevice& device, ErrorReporter& errors);

  // The register value for microseconds, sent to the sensor and stored in exposure. 0 with code
  // 1 without a driver, or 9 when the time maps outside the driver's exposure range (exposure
  // then stays).
  int SetRealExposureTime(int32_t microseconds, int32_t& exposure);
  // Microseconds of the register value exposure; ok (when given) tells whether there is a
  // driver, without which code 1 is reported and 0 returned.
  int GetRealExposureTime(int32_t* ok, int32_t exposure);

  // The line timing as the last conversion set it: clocks 0 and period 1 before the first.
  struct LineTiming {
    int32_t lineClocks;
    int32_t offsetClocks;
    double clockPeriodMs;
  };
  LineTiming Timing() const;

 private:
  friend struct ExposureTimeTestPeer;

  // The sensor's line and clock timing; a conversion sets it before it uses it.
  void SetExposureTiming();

  CameraDevice& m_device;
  ErrorReporter& m_errors;
  mutable std::mutex m_lock;
  int32_t m_nLineClocks = 0;
  int32_t m_nOffsetClocks = 0;
  int32_t m_nExposureLines = 1;  // the last conversion's lines
  double m_dClockPeriodMs = 1.0;
  int32_t m_nRealExposureUs = 0;  // the last time read, in microseconds
};

}  // namespace camera
