// The filter-value exports: the two numbered ones and a fixed-number pair per named value.
#include "api/camera_call.h"
#include "camera/tavro.h"
#include "imaging/filter_values.h"
#include "tavro/tavro518qx.h"

extern "C" {

// An unknown handle returns 0 and leaves ok alone: there is no camera to hold an error.
int32_t Tavro_GetFilterValue(uint32_t handle, int32_t id, int32_t* ok) {
  return api::WithCamera(handle, 0, [&](CTavro& camera) { return camera.GetFilterValue(id, ok); });
}

int32_t Tavro_SetFilterValue(uint32_t handle, int32_t id, int32_t value) {
  return api::WithCamera(handle, 0,
                         [&](CTavro& camera) { return camera.SetFilterValue(id, value); });
}

#define TAVRO_NAMED_FILTER_VALUE_EXPORTS(name, id)          \
  int32_t Tavro_Get##name(uint32_t handle, int32_t* ok) {   \
    return Tavro_GetFilterValue(handle, id, ok);            \
  }                                                         \
  int32_t Tavro_Set##name(uint32_t handle, int32_t value) { \
    return Tavro_SetFilterValue(handle, id, value);         \
  }
TAVRO_NAMED_FILTER_VALUES(TAVRO_NAMED_FILTER_VALUE_EXPORTS)
#undef TAVRO_NAMED_FILTER_VALUE_EXPORTS

}  // extern "C"
