// The still-image and recording exports. Each returns 0 for an unknown handle.
#include "api/camera_call.h"
#include "camera/tavro.h"
#include "tavro/tavro518qx.h"

extern "C" {

// Neither the name nor the format is checked at this level; the camera's result goes back
// unchanged.
int32_t Tavro_SaveImage(uint32_t handle, const char* fileName, int32_t format) {
  return api::WithCamera(handle, 0,
                         [=](CTavro& camera) { return camera.SaveImage(fileName, format); });
}

int32_t Tavro_SaveImageW(uint32_t handle, const char16_t* fileName, int32_t format) {
  return api::WithCamera(handle, 0,
                         [=](CTavro& camera) { return camera.SaveImageW(fileName, format); });
}

// showWindow goes through as given; the Python module passes 0.
int32_t Tavro_Record(uint32_t handle, const char* fileName, int32_t milliseconds,
                     int32_t showWindow) {
  return api::WithCamera(
      handle, 0, [=](CTavro& camera) { return camera.Record(fileName, milliseconds, showWindow); });
}

// The same as Tavro_Record but for a UTF-16 name, which goes to a camera method of its own, so no
// conversion happens here.
int32_t Tavro_RecordW(uint32_t handle, const char16_t* fileName, int32_t milliseconds,
                      int32_t showWindow) {
  return api::WithCamera(handle, 0, [=](CTavro& camera) {
    return camera.RecordW(fileName, milliseconds, showWindow);
  });
}

}  // extern "C"
