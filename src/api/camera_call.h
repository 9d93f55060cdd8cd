#pragma once
#include <cstdint>

#include "api/sdk_chain.h"

// Runs operation on the registered camera of handle and returns its result, or invalidResult for
// a handle that names no camera: nothing is posted then, as there is no camera to hold an error.
template <typename Operation>
int32_t WithCamera(uint32_t handle, int32_t invalidResult, Operation operation) {
  CSDKDATA* element = g_sdkChain.Find(handle);
  if (element == nullptr || element->pCamera == nullptr) return invalidResult;
  return operation(*element->pCamera);
}
