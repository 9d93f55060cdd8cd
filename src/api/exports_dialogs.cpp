// The property dialog exports. Each returns 0 for an unknown handle. The handle names the
// dialog for the automation interface, which finds a camera's open dialog by it.
#include "api/camera_call.h"
#include "camera/tavro.h"
#include "tavro/tavro518qx.h"

extern "C" {

int32_t Tavro_SetCameraDlg(uint32_t handle, HWND parent) {
  return api::WithCamera(handle, 0,
                         [=](CTavro& camera) { return camera.SetCameraDlg(parent, handle); });
}

int32_t Tavro_SetAnalogDlg(uint32_t handle, HWND parent) {
  return api::WithCamera(handle, 0,
                         [=](CTavro& camera) { return camera.SetAnalogDlg(parent, handle); });
}

int32_t Tavro_SetImageDlg(uint32_t handle, HWND parent) {
  return api::WithCamera(handle, 0,
                         [=](CTavro& camera) { return camera.SetImageDlg(parent, handle); });
}

}  // extern "C"
