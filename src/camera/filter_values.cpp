// The numbered filter values on the camera: the filter block's values through the imaging table,
// the analog values (global gain, colour gains, exposure) here, with the driver.
#include "imaging/filter_values.h"

#include "camera/frame_pipeline.h"
#include "device/tavro518qx_sdk.h"
#include "tavro/tavro518qx.h"

namespace camera {

namespace {

using namespace imaging;

// The stored colour gain a write of ids 14 to 17 names.
int32_t ANALOGBLOCK::*ColorGainOf(int32_t id) {
  switch (id) {
    case kColorGainRed:
      return &ANALOGBLOCK::nColorR;
    case kColorGainGreen1:
      return &ANALOGBLOCK::nColorG1;
    case kColorGainGreen2:
      return &ANALOGBLOCK::nColorG2;
    case kColorGainBlue:
      return &ANALOGBLOCK::nColorB;
    default:
      return nullptr;
  }
}

// Reads report what the driver last accepted, not what was stored, so a read shows what the
// sensor is really using. The sensor has no separate colour gains: they read 0.
std::optional<int32_t> ReadAnalogValue(const CTavro518QXRQTSdk& driver, int32_t id) {
  if (id == kGlobalGain) return driver.GetGlobalGain();
  if (id == kExposureTime) return driver.GetExposure();
  if (ColorGainOf(id) != nullptr) return 0;
  return std::nullopt;
}

}  // namespace

// The error code of a write, 0 when it was stored. The gain and the exposure are sent first and
// stored only once the sensor took them, so that a failed write changes nothing and the stored
// settings never claim what the sensor does not do.
int32_t FramePipeline::WriteFilterValue(int32_t id, int32_t value) {
  using namespace imaging;
  switch (WriteToFilterBlock(m_filter, id, value)) {
    case WriteResult::kStored:
      return 0;
    case WriteResult::kRefused:
      return ErrParameter;
    case WriteResult::kNotInBlock:
      break;
  }
  CTavro518QXRQTSdk& driver = *m_device.Driver();
  if (id == kGlobalGain) {
    if (!ValueRange{0, driver.GetMaxGlobalGain()}.Accepts(value)) return ErrParameter;
    if (!driver.SetGlobalGain(static_cast<uint16_t>(value))) return ErrDeviceAccess;
    StoreGlobalGain(value);
    return 0;
  }
  if (id == kExposureTime) {
    if (!ValueRange{driver.GetMinExposure(), driver.GetMaxExposure()}.Accepts(value))
      return ErrParameter;
    if (!driver.SetExposure(static_cast<uint16_t>(value))) return ErrDeviceAccess;
    m_analog.nExposure = value;
    return 0;
  }
  int32_t ANALOGBLOCK::*gain = ColorGainOf(id);
  if (gain == nullptr || value != 0) return ErrParameter;
  m_analog.*gain = 0;
  return 0;
}

int FramePipeline::GetFilterValue(int32_t id, int32_t* ok) {
  using namespace imaging;
  std::optional<int32_t> value;
  if (m_device.HasDriverElseReport()) {
    {
      // The worker's measurements write the gains back meanwhile.
      tv::CsLock lock(m_csFrame);
      value = ReadFromFilterBlock(m_filter, id);
    }
    if (!value) value = ReadAnalogValue(*m_device.Driver(), id);
    if (!value) m_errors.Report(ErrParameter);
  }
  if (ok != nullptr) *ok = value ? 1 : 0;
  return value.value_or(0);
}

int FramePipeline::SetFilterValue(int32_t id, int32_t value) {
  if (!m_device.HasDriverElseReport()) return 0;
  int32_t error = 0;
  {
    // Between two frames, never during one.
    tv::CsLock lock(m_csFrame);
    error = WriteFilterValue(id, value);
  }
  if (error == 0) return 1;
  m_errors.Report(error);
  return 0;
}

}  // namespace camera
