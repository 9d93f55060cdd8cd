// tavro get / tavro set: filter values by name.
#include <iomanip>
#include <iostream>
#include <limits>
#include <vector>

#include "camera_session.h"
#include "command.h"
#include "filter_names.h"
#include "json_text.h"
#include "store_status.h"
#include "tavro/tavro518qx.h"
#include "tool_failure.h"

namespace {

constexpr ValueOption kGetOptions[] = {{"--json", {}, true}};

// Turns a name that is not in the table into a usage error. Both commands call it before they open
// a camera, so a misspelt name is reported even with no camera attached.
FilterName FilterByName(const std::string& name) {
  const std::optional<FilterName> filter = FindFilter(name);
  if (!filter) {
    throw UsageError("unknown filter value '" + name + "' ('tavro get' lists them all)");
  }
  return *filter;
}

// The width applies to the name only, since setw lasts for one output. The longest names have 15
// characters, which leaves at least one space before the value.
void Print(const FilterName& filter, int32_t value) {
  std::cout << std::left << std::setw(16) << filter.name << value << '\n';
}

ExitStatus RunGet(const Arguments& arguments) {
  arguments.ExpectPositional(0, 1, "NAME");
  const auto& words = arguments.Positional();
  std::vector<FilterName> filters;
  if (words.empty()) {
    // Without a NAME the values come out in the order of the name table.
    filters.assign(FilterNames().begin(), FilterNames().end());
  } else {
    filters.push_back(FilterByName(words[0]));
  }
  const CameraSession camera(arguments);
  const bool json = arguments.Has("--json");
  const char* separator = "";
  if (json) std::cout << '{';
  for (const FilterName& filter : filters) {
    const int32_t value = camera.FilterValue(filter.id, filter.name);
    if (json) {
      std::cout << separator << JsonString(filter.name) << ": " << value;
      separator = ", ";
    } else {
      Print(filter, value);
    }
  }
  if (json) std::cout << "}\n";
  return ExitStatus::kOk;
}

ExitStatus RunSet(const Arguments& arguments) {
  // Names what is still missing: "NAME VALUE" when no word was given, otherwise "VALUE".
  arguments.ExpectPositional(2, 2, arguments.Positional().empty() ? "NAME VALUE" : "VALUE");
  const auto& words = arguments.Positional();
  const FilterName filter = FilterByName(words[0]);
  // Any 32-bit number passes here, because the range of each filter is left to the camera to
  // judge.
  const int32_t value = ParseInteger(words[1], "value", std::numeric_limits<int32_t>::min(),
                                     std::numeric_limits<int32_t>::max());
  // Lives outside the block because it is compared after the first session has gone.
  int32_t held = 0;
  {
    // The block makes this session end before the next one opens. Were both alive together, the
    // second would load its settings before the first had stored them, and the comparison below
    // would prove nothing.
    const CameraSession camera(arguments);
    camera.Check(Tavro_SetFilterValue(camera.Handle(), filter.id, value) == 1,
                 "setting " + std::string(filter.name) + " to " + words[1]);
    // What the camera holds now, which is not always what was written (BayerGainAuto keeps 0 or
    // 1).
    held = camera.FilterValue(filter.id, filter.name);
    Print(filter, held);
  }  // the release stores the settings the camera changed
  if (filter.name == "BayerGainAuto") return ExitStatus::kOk;  // never stored
  // Whether the next command gets it is what the next camera loads.
  const CameraSession next(arguments);
  const int32_t loaded = next.FilterValue(filter.id, filter.name);
  // Compared with what the camera held, not with what was typed. If a camera turned a written 500
  // into 400, a loaded 400 would count as stored.
  if (loaded == held) return ExitStatus::kOk;
  // Goes to standard error, so standard output still carries just the name and the held value. The
  // exit code reports a failure even though the camera did accept the value for that session.
  std::cerr << "tavro: " << filter.name << " " << held << " could not be stored; the next command"
            << " starts with " << loaded << ". Settings store: " << DescribeStore(ReadStoreStatus())
            << '\n';
  return ExitStatus::kCameraFailed;
}

}  // namespace

const Command kGetCommand{
    "get",
    "show filter values",
    "Usage: tavro get [NAME] [--json] [--device N]\n\n"
    "Prints the named filter value, or all of them without a NAME, one per line.\n"
    "NAME is compared without regard to case; 'tavro set --help' lists the names.\n"
    "  --json   one JSON object of names and values instead\n",
    kGetOptions,
    RunGet,
};

// The names and ranges in this help are plain text that RunSet does not consult. A filter added to
// the table in filter_names.cpp works at once but has to be added here by hand.
const Command kSetCommand{
    "set",
    "change a filter value (kept for the next runs)",
    "Usage: tavro set NAME VALUE [--device N]\n\n"
    "Sets a filter value and prints what the camera then holds. VALUE is decimal or 0x\n"
    "hexadecimal. The camera stores its settings when the command ends, so later commands\n"
    "(snap, record) use them; BayerGainAuto alone is not kept. When the value could not be\n"
    "stored (see 'tavro info' for the settings store), the command says so and exits with 1.\n\n"
    "Names (any case) and the values the camera accepts:\n"
    "  Brightness -255..255   Contrast -127..127   Hue -360..360   Saturation -255..255\n"
    "  Sharpness 0..30        Gamma 0..200 (100 off)   BayerMode 0..3\n"
    "  BayerGainRed, BayerGainGreen, BayerGainBlue 0..400 (percent)\n"
    "  BayerGainRGB (red, green, blue in bytes 0, 1, 2)   BayerGainAuto 0 off, else on\n"
    "  GlobalGain 0..1023   ExposureTime 2..1252 (sensor exposure value)\n"
    "  ColorGainRed, ColorGainGreen1, ColorGainGreen2, ColorGainBlue 0 only\n"
    "  GrayMode 0..2   GrayGainR, GrayGainG1, GrayGainG2, GrayGainB 0..255 (128 unity)\n"
    "  GrayOffsetR, GrayOffsetG1, GrayOffsetG2, GrayOffsetB -255..255\n",
    {},
    RunSet,
};
