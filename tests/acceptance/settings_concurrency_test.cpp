// Two processes that initialise and release cameras at the same time, each with values of its
// own: every settings group the library loads or leaves in the store is one process's full set.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "settings/processes_together.h"
#include "settings_fixture.h"

namespace {

using settings_test::Camera;
using settings_test::CameraKey;

constexpr int kProcesses = 2;
constexpr int kRounds = 4;

// Every stored value with what each process gives it. Filter values are set by id; the analog
// group through its own exports (the global gain is copied into the four colour gains).
struct StoredValue {
  const char* group;
  const char* name;
  int32_t filterId;  // 0 for the analog group
  int32_t values[kProcesses];
};
const StoredValue kValues[] = {
    {"Gain", "Global", 0, {300, 700}},     {"Gain", "ColorG1", 0, {300, 700}},
    {"Gain", "ColorR", 0, {300, 700}},     {"Gain", "ColorB", 0, {300, 700}},
    {"Gain", "ColorG2", 0, {300, 700}},    {"Gain", "Exposure", 0, {700, 800}},
    {"Gain", "V_Mirror", 0, {1, 0}},       {"Gain", "H_Mirror", 0, {0, 1}},
    {"Gain", "AutoIris", 0, {1, 2}},       {"Filter", "Brightness", 1, {10, 11}},
    {"Filter", "Contrast", 2, {20, 21}},   {"Filter", "Hue", 3, {30, 31}},
    {"Filter", "Saturation", 4, {40, 41}}, {"Filter", "Sharpness", 5, {5, 6}},
    {"Filter", "R_Gain", 7, {150, 151}},   {"Filter", "G_Gain", 8, {160, 161}},
    {"Filter", "B_Gain", 9, {170, 171}},   {"Filter", "Gamma", 11, {80, 81}},
    {"Filter", "BayerMode", 12, {1, 2}},   {"Gray", "Mode", 19, {1, 2}},
    {"Gray", "GainR1", 20, {60, 61}},      {"Gray", "GainG1", 21, {70, 71}},
    {"Gray", "GainG2", 22, {80, 81}},      {"Gray", "GainB1", 23, {90, 91}},
    {"Gray", "OffsetR1", 24, {-10, -11}},  {"Gray", "OffsetG1", 25, {-20, -21}},
    {"Gray", "OffsetG2", 26, {30, 31}},    {"Gray", "OffsetB1", 27, {40, 41}},
};
const char* const kGroups[] = {"Gain", "Filter", "Gray"};

int32_t ValueOf(const std::string& name, int p) {
  for (const StoredValue& value : kValues) {
    if (name == value.name) return value.values[p];
  }
  return 0;
}

// Gives the camera process p's values; 0, or a code for the call that failed.
int SetValues(uint32_t handle, int p) {
  if (Tavro_SetGlobalGain(handle, ValueOf("Global", p)) != 1) return 31;
  if (Tavro_SetExposureTime(handle, ValueOf("Exposure", p)) != 1) return 32;
  if (Tavro_SetMirrorV(handle, ValueOf("V_Mirror", p)) != 1) return 33;
  if (Tavro_SetMirrorH(handle, ValueOf("H_Mirror", p)) != 1) return 34;
  if (Tavro_SetAutoIris(handle, static_cast<uint32_t>(ValueOf("AutoIris", p))) != 1) return 35;
  for (const StoredValue& value : kValues) {
    if (value.filterId != 0 && Tavro_SetFilterValue(handle, value.filterId, value.values[p]) != 1) {
      return 36;
    }
  }
  return 0;
}

using Reader = std::function<std::optional<int32_t>(const StoredValue&)>;

// The process whose values all of the group's values that read gives are, or -1 for a mix.
int ProcessOf(const std::string& group, const Reader& read) {
  for (int p = 0; p < kProcesses; ++p) {
    bool all = true;
    for (const StoredValue& value : kValues) {
      if (group != value.group) continue;
      const std::optional<int32_t> got = read(value);
      if (got && *got != value.values[p]) all = false;
    }
    if (all) return p;
  }
  return -1;
}

// A value as the camera loaded it, where an export shows it without the sensor's part in it.
std::optional<int32_t> Loaded(uint32_t handle, const StoredValue& value) {
  int32_t ok = 0;
  const std::string name = value.name;
  if (value.filterId != 0) return Tavro_GetFilterValue(handle, value.filterId, &ok);
  if (name == "V_Mirror") return Tavro_GetMirrorV(handle);
  if (name == "H_Mirror") return Tavro_GetMirrorH(handle);
  if (name == "AutoIris") return Tavro_GetAutoIris(handle, &ok);
  return std::nullopt;
}

std::optional<int32_t> InStore(const StoredValue& value) {
  uint32_t stored = 0;
  if (TvRegGetDword((CameraKey(0) + "\\" + value.group).c_str(), value.name, &stored) != 1) {
    return value.values[0] + value.values[1] + 1;  // missing: neither process's value
  }
  return static_cast<int32_t>(stored);
}

class SettingsConcurrency : public settings_test::StoredSettings {};

TEST_F(SettingsConcurrency, GroupsOfTwoProcessesAreNeverMixed) {
  {
    // Process 0's values first, so that every camera of either process loads stored groups.
    Camera camera;
    ASSERT_EQ(SetValues(camera.handle(), 0), 0);
  }
  const std::vector<int> results = tavro::test::RunTogether(kProcesses, [](int p) {
    for (int round = 0; round < kRounds; ++round) {
      Camera camera;
      if (camera.handle() == 0) return 1;
      for (const char* group : kGroups) {
        const auto loaded = [&camera](const StoredValue& v) { return Loaded(camera.handle(), v); };
        if (ProcessOf(group, loaded) < 0) return 2;
      }
      if (const int failed = SetValues(camera.handle(), p)) return failed;
      if (camera.Release() != 1) return 3;
    }
    return 0;
  });
  EXPECT_EQ(results, std::vector<int>(kProcesses, 0));
  for (const char* group : kGroups) EXPECT_GE(ProcessOf(group, InStore), 0) << group;
}

}  // namespace
