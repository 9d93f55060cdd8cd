#pragma once
#include <array>
#include <optional>
#include <span>

#include "arguments.h"

class CameraSession;

// The options of snap, record and stream that set the sensor up for one command:
// --window X,Y,W,H, --exposure-us N and --gain N, checked before the camera is opened.
class CaptureSettings {
 public:
  static constexpr ValueOption kOptions[] = {{"--window"}, {"--exposure-us"}, {"--gain"}};
  static constexpr std::string_view kHelp =
      "  --window X,Y,W,H   capture only the W x H part of the sensor at X, Y\n"
      "  --exposure-us N    exposure time in microseconds\n"
      "  --gain N           global gain, 0..1023\n"
      "  (these three hold for this command only; the stored settings stay as they are)\n";

  // Throws a usage error for a bad value.
  explicit CaptureSettings(const Arguments& arguments);

  // X, Y, W, H.
  std::optional<std::array<int32_t, 4>> window;
  std::optional<int32_t> exposureUs;
  std::optional<int32_t> gain;
};

// The capture settings applied to a camera for as long as an instance lives: the camera's own
// values come back on destruction, so they are not kept for the next runs. Declared after the
// camera, so that it goes first.
class AppliedCaptureSettings {
 public:
  // Throws the camera's failure.
  AppliedCaptureSettings(const CaptureSettings& settings, const CameraSession& camera);
  ~AppliedCaptureSettings();
  AppliedCaptureSettings(const AppliedCaptureSettings&) = delete;
  AppliedCaptureSettings& operator=(const AppliedCaptureSettings&) = delete;

 private:
  const CameraSession& m_camera;
  // The camera's values before: the six capture window numbers, exposure and gain.
  std::optional<std::array<int32_t, 6>> m_previousWindow;
  std::optional<int32_t> m_previousExposure;
  std::optional<int32_t> m_previousGain;
};

// Options of a command made of its own and those above.
template <size_t N>
constexpr std::array<ValueOption, N + std::size(CaptureSettings::kOptions)> WithCaptureOptions(
    const ValueOption (&own)[N]) {
  std::array<ValueOption, N + std::size(CaptureSettings::kOptions)> all{};
  size_t i = 0;
  for (const ValueOption& option : own) all[i++] = option;
  for (const ValueOption& option : CaptureSettings::kOptions) all[i++] = option;
  return all;
}
