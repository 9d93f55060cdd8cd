/*
 * Moves a device's analog, colour and grey settings between memory blocks and the settings store,
 * driven by tables that pair value names with block members. A load opens the group's subkey and
 * falls back to defaults when it is absent; a save creates the subkey, writes through it and
 * closes it to commit. The colour and grey tables name separate members of the same FILTERBLOCK,
 * so one block can be filled by both loads in turn.
 */
#include "settings/device_settings.h"

#include <algorithm>
#include <iterator>

#include "platform/settings/settings_store.h"
#include "settings/settings_keys.h"
#include "settings/stored_values.h"

namespace settings {
namespace {

// These names are the stored format: after a rename, values already stored under the old name
// would be read as missing.
constexpr StoredValue<ANALOGBLOCK> kAnalogValues[] = {
    {"Global", &ANALOGBLOCK::nGlobalGain}, {"ColorG1", &ANALOGBLOCK::nColorG1},
    {"ColorR", &ANALOGBLOCK::nColorR},     {"ColorB", &ANALOGBLOCK::nColorB},
    {"ColorG2", &ANALOGBLOCK::nColorG2},   {"Exposure", &ANALOGBLOCK::nExposure},
    {"V_Mirror", &ANALOGBLOCK::nMirrorV},  {"H_Mirror", &ANALOGBLOCK::nMirrorH},
    {"AutoIris", &ANALOGBLOCK::nAutoIris},
};

constexpr StoredValue<FILTERBLOCK> kFilterValues[] = {
    {"Brightness", &FILTERBLOCK::nBrightness},
    {"Contrast", &FILTERBLOCK::nContrast},
    {"Hue", &FILTERBLOCK::nHue},
    {"Saturation", &FILTERBLOCK::nSaturation},
    {"Sharpness", &FILTERBLOCK::nSharpness},
    {"R_Gain", &FILTERBLOCK::nBayerGainRed},
    {"G_Gain", &FILTERBLOCK::nBayerGainGreen},
    {"B_Gain", &FILTERBLOCK::nBayerGainBlue},
    {"Gamma", &FILTERBLOCK::nGamma},
    {"BayerMode", &FILTERBLOCK::nBayerMode},
};

// Kept under a different subkey from the colour values, so names need to be unique only within one
// table.
constexpr StoredValue<FILTERBLOCK> kGrayValues[] = {
    {"Mode", &FILTERBLOCK::nGrayMode},         {"GainR1", &FILTERBLOCK::nGrayGainR},
    {"GainG1", &FILTERBLOCK::nGrayGainG1},     {"GainG2", &FILTERBLOCK::nGrayGainG2},
    {"GainB1", &FILTERBLOCK::nGrayGainB},      {"OffsetR1", &FILTERBLOCK::nGrayOffsetR},
    {"OffsetG1", &FILTERBLOCK::nGrayOffsetG1}, {"OffsetG2", &FILTERBLOCK::nGrayOffsetG2},
    {"OffsetB1", &FILTERBLOCK::nGrayOffsetB},
};

// The defaults of both filter groups; entries of neither group stay 0.
constexpr FILTERBLOCK kFilterDefaults = [] {
  // Starts from all zeros, so only the nonzero defaults are set below. One block can serve both
  // groups because CopyValues takes just the members its table names.
  FILTERBLOCK defaults{};
  defaults.nBayerGainRed = defaults.nBayerGainGreen = defaults.nBayerGainBlue = 100;
  defaults.nGamma = 100;
  defaults.nBayerMode = 3;
  defaults.nGrayGainR = defaults.nGrayGainG1 = defaults.nGrayGainG2 = defaults.nGrayGainB = 128;
  return defaults;
}();

// The nine entries after the grey part: white balance and grey auto-gain state and the spares.
void ClearUnstoredEntries(FILTERBLOCK& filter) {
  filter.nBayerGainAuto = filter.nBalanceOnce1 = filter.nBalanceOnce2 = filter.nGrayGainAuto = 0;
  std::fill(std::begin(filter.nSpare), std::end(filter.nSpare), 0);
}

// Reads a filter group into filter; without a stored group, its defaults. 1 when it was stored.
int LoadFilterGroup(int device, const char* group, ValueTable<FILTERBLOCK> table,
                    FILTERBLOCK& filter) {
  const auto key = tv::RegKey::Open(CameraSubkey(device, group));
  if (!key) {
    CopyValues(table, kFilterDefaults, filter);
    return 0;
  }
  // The result is not used: a group whose key exists counts as stored even if values are missing.
  // With only "Gamma" present, nGamma changes, the other entries keep what filter held, and the
  // return is 1.
  ReadValues(*key, table, filter);
  return 1;
}

template <typename Block>
int SaveGroup(int device, const char* group, ValueTable<Block> table, const Block& block,
              const Block* loaded) {
  // Without a key nothing is written and the result is 0. A null loaded makes the write cover the
  // whole table.
  const auto key = tv::RegKey::Create(CameraSubkey(device, group));
  return key && WriteValuesAndClose(*key, table, block, loaded) ? 1 : 0;
}

}  // namespace

ANALOGBLOCK AnalogDefaults(int32_t mirrorV, int32_t mirrorH) {
  ANALOGBLOCK defaults{};
  defaults.nGlobalGain = kDefaultGlobalGain;
  defaults.nExposure = kDefaultExposure;
  defaults.nMirrorV = mirrorV;
  defaults.nMirrorH = mirrorH;
  return defaults;
}

int LoadAnalogSettings(int device, ANALOGBLOCK& analog, const ANALOGBLOCK& defaults) {
  // The stored values are laid over a copy of the defaults, so nothing analog held before shows
  // through. If only "Exposure" is stored, every other member comes from defaults.
  ANALOGBLOCK loaded = defaults;
  if (const auto key = tv::RegKey::Open(CameraSubkey(device, kGainKey))) {
    ReadValues(*key, ValueTable<ANALOGBLOCK>(kAnalogValues), loaded);
  }
  analog = loaded;
  return 1;
}

int SaveAnalogSettings(int device, const ANALOGBLOCK& analog, const ANALOGBLOCK* loaded) {
  // The table type is spelled out because template deduction does not convert an array to a span.
  return SaveGroup(device, kGainKey, ValueTable<ANALOGBLOCK>(kAnalogValues), analog, loaded);
}

int LoadFilterSettings(int device, FILTERBLOCK& filter) {
  const int stored = LoadFilterGroup(device, kFilterKey, kFilterValues, filter);
  // The defaults above reach only members named in the colour table, so entries that no table
  // names are cleared separately. When the group was stored they stay as the caller had them.
  if (!stored) ClearUnstoredEntries(filter);
  return stored;
}

int SaveFilterSettings(int device, const FILTERBLOCK& filter, const FILTERBLOCK* loaded) {
  return SaveGroup(device, kFilterKey, ValueTable<FILTERBLOCK>(kFilterValues), filter, loaded);
}

int LoadGraySettings(int device, FILTERBLOCK& filter) {
  // Unlike the colour load, a missing key here leaves the entries outside the table alone.
  return LoadFilterGroup(device, kGrayKey, kGrayValues, filter);
}

int SaveGraySettings(int device, const FILTERBLOCK& filter, const FILTERBLOCK* loaded) {
  // Only probes for existence; this handle is gone before SaveGroup opens its own key.
  if (!tv::RegKey::Open(CameraKey(device))) return 0;
  return SaveGroup(device, kGrayKey, ValueTable<FILTERBLOCK>(kGrayValues), filter, loaded);
}

}  // namespace settings
