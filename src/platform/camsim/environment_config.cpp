/*
 * Builds a Config from environment settings, one helper for each variable. An unset variable gives
 * its default without a message. Nothing is cached, so each call of ConfigFromEnvironment reads
 * the environment again.
 */
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/camsim/camsim_control.h"

// The simulator's start-up configuration: TAVRO_SIM_DEVICES, TAVRO_SIM_RATE, TAVRO_SIM_SCENE and
// TAVRO_SIM_TRIGGER_MS. A value that cannot be understood is reported on the standard error
// stream and its default used (for a device list, the entry is skipped).
namespace tv::camsim {
namespace {

std::string_view Trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  // Blank text must return here, since the subtraction below needs a first and a last character to
  // exist.
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Accepts text only if the number fills it apart from outer blanks. "12x" fails but still leaves
// 12 in *value, so callers must not use the value after false.
bool ParseInt(std::string_view text, int* value) {
  text = Trimmed(text);
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *value);
  return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

// The length is passed to the format because a list entry is a view into a longer string with no
// terminator of its own.
void Complain(const char* variable, std::string_view value, const char* fallback) {
  std::fprintf(stderr, "simulated camera: %s: \"%.*s\" not understood, %s\n", variable,
               int(value.size()), value.data(), fallback);
}

// Unset means slot 0, while a blank setting means no cameras. "0,40,2" reports 40 and gives 0 and
// 2; a trailing comma is ignored, and a repeated slot stays repeated.
std::vector<int> SlotsFrom(const char* setting) {
  if (!setting) return {0};
  std::vector<int> slots;
  std::string_view rest = setting;
  while (!Trimmed(rest).empty()) {
    const auto comma = rest.find(',');
    const std::string_view entry = rest.substr(0, comma);
    int slot;
    if (ParseInt(entry, &slot) && slot >= 0 && slot < kMaxSlots)
      slots.push_back(slot);
    else
      Complain("TAVRO_SIM_DEVICES", entry, "entry skipped");
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return slots;
}

Rate RateFrom(const char* setting) {
  // The match is exact: capitals or surrounding blanks make the value unknown.
  if (setting && std::string_view(setting) == "max") return Rate::kMax;
  if (setting && std::string_view(setting) != "sensor")
    Complain("TAVRO_SIM_RATE", setting, "using sensor");
  return Rate::kSensor;
}

Scene SceneFrom(const char* setting) {
  if (!setting || std::string_view(setting) == "bars") return Scene::MovingBars();
  // Any other text is taken as a picture path and is not checked here.
  return Scene::Picture(setting);
}

int TriggerPeriodFrom(const char* setting) {
  int period = 0;
  if (setting && !(ParseInt(setting, &period) && period > 0)) {
    Complain("TAVRO_SIM_TRIGGER_MS", setting, "no simulated trigger");
    // Needed because "-5" parses and would otherwise be returned as the period.
    period = 0;
  }
  return period;
}

}  // namespace

Config ConfigFromEnvironment() {
  Config config;
  config.slots = SlotsFrom(std::getenv("TAVRO_SIM_DEVICES"));
  config.rate = RateFrom(std::getenv("TAVRO_SIM_RATE"));
  config.scene = SceneFrom(std::getenv("TAVRO_SIM_SCENE"));
  config.triggerPeriodMs = TriggerPeriodFrom(std::getenv("TAVRO_SIM_TRIGGER_MS"));
  return config;
}

}  // namespace tv::camsim
