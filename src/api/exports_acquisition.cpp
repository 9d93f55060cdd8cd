// The acquisition and preview-window exports. Each returns 0 for an unknown handle.
#include "api/camera_call.h"
#include "camera/tavro.h"
#include "tavro/tavro518qx.h"

extern "C" {

int32_t Tavro_Preview(uint32_t handle) {
  return api::WithCamera(handle, 0, [](CTavro& camera) { return camera.Preview(); });
}

int32_t Tavro_CallBackPreview(uint32_t handle, HWND frameWindow, uint8_t* buffer,
                              int32_t bufferSize, int32_t topDown) {
  // The lambda copies the pointers, not the pixels: buffer is still the caller's own memory when
  // the camera gets it.
  return api::WithCamera(handle, 0, [=](CTavro& camera) {
    return camera.CallBackPreview(frameWindow, buffer, bufferSize, topDown);
  });
}

int32_t Tavro_Capture(uint32_t handle) {
  return api::WithCamera(handle, 0, [](CTavro& camera) { return camera.Capture(); });
}

// Runs on the calling thread; Snap in the Python module gives up the GIL around it for that
// reason, and takes only 1 as success.
int32_t Tavro_SnapShot(uint32_t handle, uint8_t* buffer, int32_t bufferSize, int32_t topDown) {
  return api::WithCamera(
      handle, 0, [=](CTavro& camera) { return camera.SnapShot(buffer, bufferSize, topDown); });
}

int32_t Tavro_Trigger(uint32_t handle, HWND frameWindow, uint8_t* buffer, int32_t bufferSize,
                      int32_t topDown) {
  return api::WithCamera(handle, 0, [=](CTavro& camera) {
    return camera.Trigger(frameWindow, buffer, bufferSize, topDown);
  });
}

int32_t Tavro_StartPreview(uint32_t handle) {
  return api::WithCamera(handle, 0, [](CTavro& camera) { return camera.StartPreview(); });
}

int32_t Tavro_StopPreview(uint32_t handle) {
  return api::WithCamera(handle, 0, [](CTavro& camera) { return camera.StopPreview(); });
}

// Not a release: the handle stays registered and the camera object alive until Tavro_Release.
int32_t Tavro_Close(uint32_t handle) {
  return api::WithCamera(handle, 0, [](CTavro& camera) { return camera.Close(); });
}

// FrameStream calls this from its receiver thread. The share that WithCamera holds keeps the
// camera alive through the copy even when another thread releases the handle meanwhile.
int32_t Tavro_GetImage(uint32_t handle, uint8_t* buffer, int32_t bufferSize, int32_t topDown) {
  return api::WithCamera(
      handle, 0, [=](CTavro& camera) { return camera.GetImage(buffer, bufferSize, topDown); });
}

int32_t Tavro_SetPreviewWindow(uint32_t handle, HWND parent, int32_t left, int32_t top,
                               int32_t width, int32_t height) {
  // The rectangle goes on as position and size, not as two corners.
  return api::WithCamera(handle, 0, [=](CTavro& camera) {
    return camera.SetPreviewWindow(parent, left, top, width, height);
  });
}

}  // extern "C"
