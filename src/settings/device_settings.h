#pragma once
#include <cstdint>

#include "imaging/filter_block.h"
#include "settings/analog_block.h"

// The settings groups kept per device number: "Gain" (the analog block), "Filter" (the colour
// part of the filter block) and "Gray" (its grey part). Each group is read through one key and
// written through one key, so another process never sees or leaves half a group. A save given the
// group as it was loaded writes only what changed since then (and values the store lacks), so
// what another process stored meanwhile survives; without it, the whole group. Failures are the
// caller's to ignore: nothing here reports to the application.
namespace settings {

inline constexpr int32_t kDefaultGlobalGain = 512;
inline constexpr int32_t kDefaultExposure = 2;

// What a camera starts with when no analog settings are stored: the sensor's default gain and
// exposure, no colour gains, auto-iris off and the driver's current mirror flags.
ANALOGBLOCK AnalogDefaults(int32_t mirrorV, int32_t mirrorH);

// The stored "Gain" group of device over defaults: a missing key gives the defaults, a missing
// value its default. Returns 1.
int LoadAnalogSettings(int device, ANALOGBLOCK& analog, const ANALOGBLOCK& defaults);
// 0 when the group could not be stored.
int SaveAnalogSettings(int device, const ANALOGBLOCK& analog, const ANALOGBLOCK* loaded = nullptr);

// The stored "Filter" group into its entries of filter; a missing value leaves its entry. A
// missing key sets the defaults (no brightness, contrast, hue, saturation or sharpness; Bayer
// gains and gamma 100; Bayer mode 3), clears the entries after the grey part and returns 0.
int LoadFilterSettings(int device, FILTERBLOCK& filter);
// 0 when the group could not be stored.
int SaveFilterSettings(int device, const FILTERBLOCK& filter, const FILTERBLOCK* loaded = nullptr);

// The stored "Gray" group into the grey entries of filter; a missing value leaves its entry. A
// missing key sets grey mode 0, gains 128 and offsets 0 and returns 0.
int LoadGraySettings(int device, FILTERBLOCK& filter);
// Needs the camera key to exist already (the analog group is saved first); 0 when it does not
// or the group could not be stored.
int SaveGraySettings(int device, const FILTERBLOCK& filter, const FILTERBLOCK* loaded = nullptr);

}  // namespace settings
