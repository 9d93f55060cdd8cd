// The filter-value exports: the two numbered ones and a fixed-number pair per named value.
#include "api/sdk_chain.h"
#include "camera/tavro.h"
#include "imaging/filter_values.h"
#include "tavro/tavro518qx.h"

namespace {

CTavro* RegisteredCamera(uint32_t handle) {
  CSDKDATA* element = g_sdkChain.Find(handle);
  return element != nullptr ? element->pCamera : nullptr;
}

}  // namespace

extern "C" {

// An unknown handle returns 0 and leaves ok alone: there is no camera to hold an error.
int32_t Tavro_GetFilterValue(uint32_t handle, int32_t id, int32_t* ok) {
  CTavro* camera = RegisteredCamera(handle);
  return camera != nullptr ? camera->GetFilterValue(id, ok) : 0;
}

int32_t Tavro_SetFilterValue(uint32_t handle, int32_t id, int32_t value) {
  CTavro* camera = RegisteredCamera(handle);
  return camera != nullptr ? camera->SetFilterValue(id, value) : 0;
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
