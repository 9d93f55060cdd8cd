// The model's fixed properties, and exposure in microseconds.
#include "camera/tavro.h"
#include "device/tavro518qx_sdk.h"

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

// The driver's constants are 16-bit quantities.
int32_t Widened(int value) { return static_cast<uint16_t>(value); }

}  // namespace

int CTavro::GetCameraInfo(CAMERAINFO* info) {
  if (!HasDriverElseReport()) return 0;
  if (info == nullptr) {
    ReportError(ErrParameter);
    return 0;
  }
  if (info->nSize < static_cast<int32_t>(sizeof(CAMERAINFO))) {
    ReportError(ErrResource);
    return 0;
  }
  info->nSensorWidth = CTavro518QXRQTSdk::kSensorWidth;
  info->nSensorHeight = CTavro518QXRQTSdk::kSensorHeight;
  info->nMinGlobalGain = 0;
  info->nMaxGlobalGain = Widened(Driver()->GetMaxGlobalGain());
  info->nReserved1 = 0;
  info->nReserved2 = 0;
  info->nMinExposure = Widened(Driver()->GetMinExposure());
  info->nMaxExposure = Widened(Driver()->GetMaxExposure());
  return 1;
}

void CTavro::SetExposureTiming() {
  m_nLineClocks = kLineClocks;
  m_nOffsetClocks = kOffsetClocks;
  m_dClockPeriodMs = kClockPeriodMs;
}

int CTavro::SetRealExposureTime(int32_t microseconds) {
  if (!HasDriverElseReport()) return 0;
  SetExposureTiming();
  const double lineMs = m_nLineClocks * m_dClockPeriodMs;
  // |microseconds| / 53.3 always fits 32 bits.
  m_nExposureLines = static_cast<int32_t>(microseconds / 1000.0 / lineMs);
  const int32_t value = FrameLinesMinus(m_nExposureLines);
  if (value < Driver()->GetMinExposure() || value > Driver()->GetMaxExposure()) {
    ReportError(ErrParameter);
    return 0;
  }
  m_analog.nExposure = value;
  // A write the sensor misses is not reported: the stored value is sent again at every
  // preparation and device selection.
  Driver()->SetExposure(static_cast<uint16_t>(value));
  return 1;
}

int CTavro::GetRealExposureTime(int32_t* ok) {
  if (!HasDriverElseReport()) {
    if (ok != nullptr) *ok = 0;
    return 0;
  }
  SetExposureTiming();
  m_nExposureLines = FrameLinesMinus(m_analog.nExposure);
  if (ok != nullptr) *ok = 1;
  const double ms =
      (m_nExposureLines * static_cast<double>(m_nLineClocks) + m_nOffsetClocks) * m_dClockPeriodMs;
  m_nRealExposureUs = static_cast<int32_t>(ms * 1000.0);
  return m_nRealExposureUs;
}
