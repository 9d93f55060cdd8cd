// tavro list / tavro info: the attached cameras and what one of them is set to.
#include <iostream>

#include "camera_session.h"
#include "color_modes.h"
#include "command.h"
#include "filter_names.h"
#include "tavro/tavro518qx.h"
#include "tool_failure.h"

namespace {

constexpr int32_t kDeviceSlots = 32;
constexpr ValueOption kInfoOptions[] = {{"--device"}};

ExitStatus RunList(const Arguments& arguments) {
  arguments.ExpectPositional(0, 0, "");
  const CameraSession camera;
  // Tavro_EnumDevice probes every slot; its names count positions in the list, so the device
  // numbers that --device takes come from Tavro_GetDeviceName per slot instead.
  char entries[kDeviceSlots][256];
  if (Tavro_EnumDevice(camera.Handle(), entries) == 0) {
    const std::vector<int32_t> codes = camera.TakeErrors();
    if (!codes.empty()) throw CameraFailure("looking for cameras", codes);
    throw ToolFailure(ExitStatus::kNoCamera, "no camera found");
  }
  for (int32_t device = 0; device < kDeviceSlots; ++device) {
    if (const std::optional<std::string> name = camera.DeviceName(device)) {
      std::cout << device << "  " << *name << '\n';
    }
  }
  return ExitStatus::kOk;
}

void PrintField(std::string_view label, const std::string& value) {
  std::cout << label << std::string(16 - label.size(), ' ') << value << '\n';
}

std::string Size(int32_t width, int32_t height) {
  return std::to_string(width) + " x " + std::to_string(height);
}

ExitStatus RunInfo(const Arguments& arguments) {
  arguments.ExpectPositional(0, 0, "");
  const CameraSession camera(arguments);
  const uint32_t handle = camera.Handle();

  CAMERAINFO info{};
  info.nSize = sizeof info;
  camera.Check(Tavro_GetCameraInfo(handle, &info) == 1, "reading the camera information");
  int32_t totalH = 0, startH = 0, width = 0, totalV = 0, startV = 0, height = 0;
  Tavro_GetCaptureWindowEx(handle, &totalH, &startH, &width, &totalV, &startV, &height);
  const int32_t significantBits = Tavro_GetColorMode(handle);
  const std::optional<ColorMode> mode = ColorModeBySignificantBits(significantBits);
  int32_t ok = 0;
  const int32_t exposureUs = Tavro_GetRealExposureTime(handle, &ok);
  camera.Check(ok == 1, "reading the exposure time");
  const int32_t exposure = camera.FilterValue(FindFilter("ExposureTime")->id, "ExposureTime");
  const int32_t gain = camera.FilterValue(FindFilter("GlobalGain")->id, "GlobalGain");

  PrintField("device", std::to_string(camera.Device()) + "  " +
                           camera.DeviceName(camera.Device()).value_or("(not attached)"));
  PrintField("sensor", Size(info.nSensorWidth, info.nSensorHeight));
  PrintField("capture window", Size(width, height) + " at " + std::to_string(startH) + ", " +
                                   std::to_string(startV) + " (totals " + Size(totalH, totalV) +
                                   ")");
  PrintField("colour mode", mode ? std::to_string(mode->bitsPerPixel) + " bits per pixel, " +
                                       std::string(mode->description)
                                 : "unknown (" + std::to_string(significantBits) + ")");
  PrintField("exposure", std::to_string(exposure) + " (" + std::to_string(info.nMinExposure) +
                             ".." + std::to_string(info.nMaxExposure) + "), " +
                             std::to_string(exposureUs) + " us");
  PrintField("global gain", std::to_string(gain) + " (" + std::to_string(info.nMinGlobalGain) +
                                ".." + std::to_string(info.nMaxGlobalGain) + ")");
  return ExitStatus::kOk;
}

}  // namespace

const Command kListCommand{
    "list",
    "list the attached cameras",
    "Usage: tavro list\n\n"
    "Prints one line per attached camera: the device number that --device takes, and the\n"
    "camera's name. Exits with 3 when no camera is attached.\n",
    {},
    RunList,
};

const Command kInfoCommand{
    "info",
    "show a camera's information and settings",
    "Usage: tavro info [--device N]\n\n"
    "Prints the device number and name, the sensor size, the capture window, the colour\n"
    "mode, the exposure (sensor value and microseconds) and the global gain, with their ranges.\n",
    kInfoOptions,
    RunInfo,
};
