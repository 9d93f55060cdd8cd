// tavro list / tavro info: the attached cameras and what one of them is set to.
#include <iostream>

#include "camera_session.h"
#include "color_modes.h"
#include "command.h"
#include "filter_names.h"
#include "json_text.h"
#include "store_status.h"
#include "tavro/tavro518qx.h"
#include "tool_failure.h"

namespace {

ExitStatus RunList(const Arguments& arguments) {
  arguments.ExpectPositional(0, 0, "");
  // Built without the arguments, unlike the session in RunInfo, because the list covers every slot
  // and not a chosen device.
  const CameraSession camera;
  // Tavro_EnumDevice probes every slot; its names count positions in the list, so the device
  // numbers that --device takes come from Tavro_GetDeviceName per slot instead.
  char entries[kDeviceSlots][256];
  // A result of 0 can mean a failed search or simply no camera. The recorded codes decide: with
  // any present the failure is reported with them, with none the tool exits with kNoCamera.
  if (Tavro_EnumDevice(camera.Handle(), entries) == 0) {
    const std::vector<int32_t> codes = camera.TakeErrors();
    if (!codes.empty()) throw CameraFailure("looking for cameras", codes);
    throw ToolFailure(ExitStatus::kNoCamera, "no camera found");
  }
  const bool json = arguments.Has("--json");
  // Empty before the first object and ", " after it. Setting it only when something was printed
  // keeps stray commas out when slots are empty.
  const char* separator = "";
  if (json) std::cout << '[';
  // Empty slots are skipped without renumbering, so cameras in slots 0 and 2 are listed as 0 and
  // 2.
  for (int32_t device = 0; device < kDeviceSlots; ++device) {
    if (const std::optional<std::string> name = camera.DeviceName(device)) {
      if (json) {
        std::cout << separator << "{\"device\": " << device << ", \"name\": " << JsonString(*name)
                  << '}';
        separator = ", ";
      } else {
        std::cout << device << "  " << *name << '\n';
      }
    }
  }
  if (json) std::cout << "]\n";
  return ExitStatus::kOk;
}

// What info shows of a camera.
struct CameraFacts {
  int32_t device = 0;
  std::string name;
  CAMERAINFO info{};
  // In the order Tavro_GetCaptureWindowEx fills them: total, start and size across, then the same
  // down.
  int32_t totalH = 0, startH = 0, width = 0, totalV = 0, startV = 0, height = 0;
  int32_t significantBits = 0;
  // Empty when significantBits matches no entry of the colour mode table; the raw number is kept
  // above so that it can still be shown.
  std::optional<ColorMode> mode;
  // The same exposure in two units, the sensor's own value and microseconds, each read by its own
  // call.
  int32_t exposure = 0, exposureUs = 0, gain = 0;
  StoreStatus store;
};

// Gathers everything before anything is printed, so both output forms work from the same readings.
// A failed check throws and no partial record reaches the caller.
CameraFacts ReadFacts(const CameraSession& camera) {
  const uint32_t handle = camera.Handle();
  CameraFacts facts;
  facts.device = camera.Device();
  facts.name = camera.DeviceName(camera.Device()).value_or("(not attached)");
  // The structure carries its own size into the call, so this has to come first.
  facts.info.nSize = sizeof facts.info;
  camera.Check(Tavro_GetCameraInfo(handle, &facts.info) == 1, "reading the camera information");
  Tavro_GetCaptureWindowEx(handle, &facts.totalH, &facts.startH, &facts.width, &facts.totalV,
                           &facts.startV, &facts.height);
  facts.significantBits = Tavro_GetColorMode(handle);
  facts.mode = ColorModeBySignificantBits(facts.significantBits);
  // The function returns the time itself, so success is reported only through this flag. Starting
  // at 0 makes an untouched flag count as a failure.
  int32_t ok = 0;
  facts.exposureUs = Tavro_GetRealExposureTime(handle, &ok);
  camera.Check(ok == 1, "reading the exposure time");
  facts.exposure = camera.FilterValue(FindFilter("ExposureTime")->id, "ExposureTime");
  facts.gain = camera.FilterValue(FindFilter("GlobalGain")->id, "GlobalGain");
  facts.store = ReadStoreStatus();
  return facts;
}

// Pads the label to 16 columns, so "global gain" with 11 characters gets 5 spaces. A label must
// not exceed 16 characters: the unsigned subtraction would wrap to a huge count and the string
// constructor would throw. The longest in use have 14.
void PrintField(std::string_view label, const std::string& value) {
  std::cout << label << std::string(16 - label.size(), ' ') << value << '\n';
}

std::string Size(int32_t width, int32_t height) {
  return std::to_string(width) + " x " + std::to_string(height);
}

// One line per field, with ranges as min..max. A colour mode outside the table is shown as
// "unknown" with the significant bits in brackets, so the reader still sees what the camera
// reported.
void PrintText(const CameraFacts& f) {
  PrintField("device", std::to_string(f.device) + "  " + f.name);
  PrintField("sensor", Size(f.info.nSensorWidth, f.info.nSensorHeight));
  PrintField("capture window", Size(f.width, f.height) + " at " + std::to_string(f.startH) + ", " +
                                   std::to_string(f.startV) + " (totals " +
                                   Size(f.totalH, f.totalV) + ")");
  PrintField("colour mode", f.mode ? std::to_string(f.mode->bitsPerPixel) + " bits per pixel, " +
                                         std::string(f.mode->description)
                                   : "unknown (" + std::to_string(f.significantBits) + ")");
  PrintField("exposure", std::to_string(f.exposure) + " (" + std::to_string(f.info.nMinExposure) +
                             ".." + std::to_string(f.info.nMaxExposure) + "), " +
                             std::to_string(f.exposureUs) + " us");
  PrintField("global gain", std::to_string(f.gain) + " (" + std::to_string(f.info.nMinGlobalGain) +
                                ".." + std::to_string(f.info.nMaxGlobalGain) + ")");
  PrintField("settings store", DescribeStore(f.store));
}

// Writes the object by hand on one line, so the braces have to be balanced across the pieces; the
// last "}}" closes settingsStore and the whole object. Text goes through JsonString, numbers are
// written as they are. Every key is present each time: for a mode outside the table bitsPerPixel
// carries the significant bits instead, and the description "unknown" is what marks that case.
void PrintJson(const CameraFacts& f) {
  std::cout << "{\"device\": " << f.device << ", \"name\": " << JsonString(f.name)
            << ", \"sensor\": {\"width\": " << f.info.nSensorWidth
            << ", \"height\": " << f.info.nSensorHeight << "}"
            << ", \"captureWindow\": {\"x\": " << f.startH << ", \"y\": " << f.startV
            << ", \"width\": " << f.width << ", \"height\": " << f.height
            << ", \"totalWidth\": " << f.totalH << ", \"totalHeight\": " << f.totalV << "}"
            << ", \"colorMode\": {\"bitsPerPixel\": "
            << (f.mode ? f.mode->bitsPerPixel : f.significantBits)
            << ", \"description\": " << JsonString(f.mode ? f.mode->description : "unknown") << "}"
            << ", \"exposure\": {\"value\": " << f.exposure << ", \"min\": " << f.info.nMinExposure
            << ", \"max\": " << f.info.nMaxExposure << ", \"microseconds\": " << f.exposureUs << "}"
            << ", \"globalGain\": {\"value\": " << f.gain << ", \"min\": " << f.info.nMinGlobalGain
            << ", \"max\": " << f.info.nMaxGlobalGain << "}"
            << ", \"settingsStore\": {\"path\": " << JsonString(f.store.path)
            << ", \"writable\": " << (f.store.writable ? "true" : "false")
            << ", \"reason\": " << JsonString(f.store.reason) << "}}\n";
}

// ReadFacts finishes before the first character is written, so a camera failure leaves standard
// output empty instead of holding half a JSON object.
ExitStatus RunInfo(const Arguments& arguments) {
  arguments.ExpectPositional(0, 0, "");
  const CameraSession camera(arguments);
  const CameraFacts facts = ReadFacts(camera);
  if (arguments.Has("--json")) {
    PrintJson(facts);
  } else {
    PrintText(facts);
  }
  return ExitStatus::kOk;
}

constexpr ValueOption kJsonOptions[] = {{"--json", {}, true}};

}  // namespace

// A const at namespace scope is normally private to its source file; the extern declaration in
// command.h is what lets other files link to it.
const Command kListCommand{
    "list",
    "list the attached cameras",
    "Usage: tavro list [--json]\n\n"
    "Prints one line per attached camera: the device number that --device takes, and the\n"
    "camera's name. Exits with 3 when no camera is attached.\n"
    "  --json   a JSON array of {\"device\": N, \"name\": \"...\"} instead\n",
    kJsonOptions,
    RunList,
};

// The keys named in this help repeat those written by PrintJson, so a key changed there has to be
// changed here as well.
const Command kInfoCommand{
    "info",
    "show a camera's information and settings",
    "Usage: tavro info [--json] [--device N]\n\n"
    "Prints the device number and name, the sensor size, the capture window, the colour\n"
    "mode, the exposure (sensor value and microseconds) and the global gain, with their ranges,\n"
    "and the settings store the camera keeps its settings in: its path, and whether settings\n"
    "can be stored there (with the reason when not).\n"
    "  --json   the same as one JSON object (device, name, sensor, captureWindow, colorMode,\n"
    "           exposure, globalGain, settingsStore with path, writable and reason)\n",
    kJsonOptions,
    RunInfo,
};
