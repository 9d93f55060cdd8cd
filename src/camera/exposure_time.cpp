#include "camera/exposure_time.h"

#include "device/tavro518qx_sdk.h"
#include "tavro/tavro518qx.h"

namespace camera {

namespace {

// The sensor reads a line in 1920 clocks and adds 200 clocks to every exposure. The clock period
// is 1/36000 ms as the single-precision value it has always been computed in, so that times
// convert to the same register values as before.
constexpr int32_t kLineClocks = 1920;
constexpr int32_t kOffsetClocks = 200;
constexpr double kClockPeriodMs = static_cast<double>(1.0f / 36000.0f);
static_assert(kClockPeriodMs == 2.7777778086601757e-05);

// The exposure register holds the line of the sensor's 1252-line frame at which exposure starts,
// so register value and exposure lines convert into each other alike: 1252 minus the other. Out
// of range (anything not 0 to 1251, negative numbers included) the result is 1.
constexpr uint32_t kFrameLines = 1252;
constexpr int32_t FrameLinesMinus(int32_t x) {
  return static_cast<uint32_t>(x) < kFrameLines ? static_cast<int32_t>(kFrameLines) - x : 1;
}

}  // namespace

ExposureTime::ExposureTime(CameraDevice& device, ErrorReporter& errors)
    : m_device(device), m_errors(errors) {}

void ExposureTime::SetExposureTiming() {
  m_nLineClocks = kLineClocks;
  m_nOffsetClocks = kOffsetClocks;
  m_dClockPeriodMs = kClockPeriodMs;
}

int ExposureTime::SetRealExposureTime(int32_t microseconds, int32_t& exposure) {
  if (!m_device.HasDriverElseReport()) return 0;
  CTavro518QXRQTSdk& driver = *m_device.Driver();
  int32_t value = 0;
  {
    const std::lock_guard<std::mutex> hold(m_lock);
    SetExposureTiming();
    const double lineMs = m_nLineClocks * m_dClockPeriodMs;
    // |microseconds| / 53.3 always fits 32 bits.
    m_nExposureLines = static_cast<int32_t>(microseconds / 1000.0 / lineMs);
    value = FrameLinesMinus(m_nExposureLines);
  }
  if (value < driver.GetMinExposure() || value > driver.GetMaxExposure()) {
    m_errors.Report(ErrParameter);
    return 0;
  }
  exposure = value;
  // A write the sensor misses is not reported: the stored value is sent again at every
  // preparation and device selection.
  driver.SetExposure(static_cast<uint16_t>(value));
  return 1;
}

int ExposureTime::GetRealExposureTime(int32_t* ok, int32_t exposure) {
  if (!m_device.HasDriverElseReport()) {
    if (ok != nullptr) *ok = 0;
    return 0;
  }
  const std::lock_guard<std::mutex> hold(m_lock);
  SetExposureTiming();
  m_nExposureLines = FrameLinesMinus(exposure);
  if (ok != nullptr) *ok = 1;
  const double ms =
      (m_nExposureLines * static_cast<double>(m_nLineClocks) + m_nOffsetClocks) * m_dClockPeriodMs;
  m_nRealExposureUs = static_cast<int32_t>(ms * 1000.0);
  return m_nRealExposureUs;
}

ExposureTime::LineTiming ExposureTime::Timing() const {
  const std::lock_guard<std::mutex> hold(m_lock);
  return {m_nLineClocks, m_nOffsetClocks, m_dClockPeriodMs};
}

}  // namespace camera
