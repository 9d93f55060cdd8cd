#pragma once
#include <array>
#include <cstdint>
#include <optional>

#include "imaging/raster_kernel.h"

namespace imaging {

// Automatic exposure: the mean levels of five small regions of the raw frame give a factor d,
// and a picture clearly too dark (d >= 1.2) or too bright (d <= 0.6) scales the sensor's global
// gain (gain mode) or its exposure (exposure mode). Each frame starts from the sensor's current
// value, so the loop converges over several frames. The camera layer applies the result.

enum AutoExposureMode : int32_t {
  kAutoExposureOff = 0,
  kAutoExposureTime = 1,  // scales the exposure value
  kAutoExposureGain = 2,  // scales the global gain
};

// A raw frame of 8-bit samples or of 16-bit words carrying 10 bits.
struct RawFrameView {
  const uint8_t* bits;
  int32_t width;
  int32_t height;
  int32_t stride;
  uint16_t bytesPerPixel;  // 1 or 2
};

// The five measuring rectangles in stored rows (row 0 the top of the picture): lower left, upper
// left, centre, lower right, upper right.
std::array<RECT, 5> ExposureRegions(int32_t width, int32_t height);

// Mean levels (0 .. 255) of the five regions, in the order of ExposureRegions.
std::array<int32_t, 5> MeasureExposureRegions(const RawFrameView& frame);

// The factor d of five region means: a start value from the first, then one step per further
// region, accumulated in double precision.
double ExposureFactor(const std::array<int32_t, 5>& means);

// True when d leaves the picture as it is (0.6 < d < 1.2).
bool ExposureCloseEnough(double factor);

// The global gain that follows the current one (0 .. 1023), or nothing when d is close enough.
std::optional<int32_t> NextGlobalGain(int32_t currentGain, double factor);

// The exposure value that follows the current one (2 .. 1252), or nothing when d is close enough.
// A larger d (darker picture) gives a smaller exposure value.
std::optional<int32_t> NextExposureTime(int32_t currentExposure, double factor);

// One step of the loop for the frame: the new global gain (gain mode) or exposure value (exposure
// mode) computed from currentValue, the sensor's present value of that setting; nothing when the
// mode is off or unknown, the frame has no pixel memory, or the picture is close enough.
std::optional<int32_t> AutoExposureStep(const RawFrameView& frame, int32_t mode,
                                        int32_t currentValue);

}  // namespace imaging
