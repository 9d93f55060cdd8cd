#pragma once
#include <cstdint>

#include "api/sdk_chain.h"
#include "camera/tavro.h"

namespace api {

// Runs operation on the registered camera of handle and returns its result, or invalidResult for
// a handle that names no camera: nothing is posted then, as there is no camera to hold an error.
// The call holds a share of the camera, so a release on another thread meanwhile unregisters the
// handle at once but destroys the camera only once this call has returned.
template <typename Operation>
int32_t WithCamera(uint32_t handle, int32_t invalidResult, Operation operation) {
  const std::shared_ptr<CTavro> camera = g_sdkChain.Find(handle);
  if (camera == nullptr) return invalidResult;
  return operation(*camera);
}

}  // namespace api
