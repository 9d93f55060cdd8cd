/*
 * Turns the brightness of five sample regions into the next gain or exposure value.
 * AutoExposureStep measures the means, ExposureFactor folds them into one factor, and the mode
 * decides which setting that factor scales. No state is kept here, so the caller must pass the
 * setting's present value with each frame.
 */
#include "imaging/measure/auto_exposure.h"

#include <algorithm>

#include "imaging/measure/mean_level.h"

namespace imaging {

namespace {

constexpr int32_t kMinGain = 0;
constexpr int32_t kMaxGain = 1023;
constexpr int32_t kLowestScaledGain = 4;
constexpr int32_t kMinExposure = 2;
constexpr int32_t kMaxExposure = 1252;

int32_t Fraction(double part, int32_t whole) { return static_cast<int32_t>(part * whole); }

// Columns from..to of the width and picture rows from..to of the height (fractions, from the top
// as the picture is seen), as a rectangle of stored rows.
RECT Region(int32_t width, int32_t height, double left, double right, double low, double high) {
  // Fractions are subtracted from the height, so for 480 rows 0.1 to 0.2 gives stored rows 384 to
  // 432. Using high for the top edge keeps top above bottom.
  return {Fraction(left, width), height - Fraction(high, height), Fraction(right, width),
          height - Fraction(low, height)};
}

// The start value that the first region's mean gives, and the step each further region adds.
struct FactorStep {
  double start;
  double step;
};

// Tested from the brightest down, so each limit needs only its lower bound. Means of 100 to 160
// are neutral.
FactorStep StepFor(int32_t mean) {
  if (mean > 200) return {0.85, -0.15};
  if (mean >= 161) return {0.9, -0.1};
  if (mean >= 100) return {1.0, 0.0};
  if (mean >= 50) return {1.05, 0.05};
  return {1.1, 0.1};
}

}  // namespace

std::array<RECT, 5> ExposureRegions(int32_t width, int32_t height) {
  return {Region(width, height, 0.1, 0.2, 0.1, 0.2), Region(width, height, 0.1, 0.2, 0.8, 0.9),
          Region(width, height, 0.45, 0.55, 0.45, 0.55), Region(width, height, 0.8, 0.9, 0.1, 0.2),
          Region(width, height, 0.8, 0.9, 0.8, 0.9)};
}

std::array<int32_t, 5> MeasureExposureRegions(const RawFrameView& frame) {
  // Any pixel size other than 2 is measured as bytes.
  const RasterKernel mean = frame.bytesPerPixel == 2 ? MeanLevel16 : MeanLevel8;
  std::array<int32_t, 5> means{};
  const std::array<RECT, 5> regions = ExposureRegions(frame.width, frame.height);
  for (size_t i = 0; i < regions.size(); ++i) {
    // The kernel reads only; the frame is its source and nominal destination.
    uint8_t* unused = const_cast<uint8_t*>(frame.bits);
    means[i] =
        mean(unused, frame.bits, &regions[i], regions[i].left, regions[i].top, frame.bytesPerPixel,
             frame.bytesPerPixel, frame.stride, frame.stride, nullptr, nullptr);
  }
  return means;
}

double ExposureFactor(const std::array<int32_t, 5>& means) {
  // The first region weighs differently from the rest. Five means of 30 give 1.1 + 4 x 0.1 = 1.5,
  // and five of 220 give 0.85 - 4 x 0.15 = 0.25, the two extremes.
  double factor = StepFor(means[0]).start;
  for (size_t i = 1; i < means.size(); ++i) factor += StepFor(means[i]).step;
  return factor;
}

bool ExposureCloseEnough(double factor) { return factor > 0.6 && factor < 1.2; }

std::optional<int32_t> NextGlobalGain(int32_t currentGain, double factor) {
  if (ExposureCloseEnough(factor)) return std::nullopt;
  // Gains below 4 are scaled as 4, since a gain of 0 could never grow by multiplication: with
  // factor 1.5 it becomes 6.
  const int32_t gain = std::max(currentGain, kLowestScaledGain);
  auto next = static_cast<int64_t>(gain * factor);
  if (factor > 1.0 && next <= kLowestScaledGain) next = kLowestScaledGain;
  return static_cast<int32_t>(std::clamp<int64_t>(next, kMinGain, kMaxGain));
}

std::optional<int32_t> NextExposureTime(int32_t currentExposure, double factor) {
  if (ExposureCloseEnough(factor)) return std::nullopt;
  // The exposure value counts down: 1252 - e is the quantity that is scaled.
  const int64_t span =
      currentExposure > kMaxExposure - 1 ? 1 : int64_t{kMaxExposure} - currentExposure;
  // From exposure 1000, factor 1.5 scales 252 to 378, and the next value is 1252 - 378 = 874.
  const auto scaled =
      static_cast<uint16_t>(static_cast<int64_t>(static_cast<double>(span) * factor));
  // Kept when scaled exceeds 1251; the clamp below then raises it to 2.
  int32_t next = 1;
  if (scaled < 1) {
    next = kMaxExposure - 1;
  } else if (scaled <= kMaxExposure - 1) {
    next = kMaxExposure - scaled;
  }
  return std::clamp(next, kMinExposure, kMaxExposure);
}

std::optional<int32_t> AutoExposureStep(const RawFrameView& frame, int32_t mode,
                                        int32_t currentValue) {
  // The pixel pointer is checked before measuring, which reads through it.
  if ((mode != kAutoExposureTime && mode != kAutoExposureGain) || frame.bits == nullptr) {
    return std::nullopt;
  }
  const double factor = ExposureFactor(MeasureExposureRegions(frame));
  return mode == kAutoExposureGain ? NextGlobalGain(currentValue, factor)
                                   : NextExposureTime(currentValue, factor);
}

}  // namespace imaging
