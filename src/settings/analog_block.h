#pragma once
#include <cstdint>

// The camera's analog sensor settings in the order they are stored, shown in the analog dialog and
// sent to the sensor.
struct ANALOGBLOCK {
  int32_t nGlobalGain;
  int32_t nColorG1;
  int32_t nColorR;
  int32_t nColorB;
  int32_t nColorG2;
  int32_t nExposure;  // sensor register value
  int32_t nMirrorV;
  int32_t nMirrorH;
  int32_t nAutoIris;  // automatic exposure: 0 off, 1 exposure, 2 gain
};
static_assert(sizeof(ANALOGBLOCK) == 9 * sizeof(int32_t));
