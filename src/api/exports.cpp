// The exported functions: each looks its camera up by handle and forwards to it. An unknown handle
// gives the function's invalid-handle result and posts nothing, since there is no camera to hold
// an error.
#include "api/camera_call.h"
#include "api/sdk_chain.h"
#include "camera/tavro.h"
#include "tavro/tavro518qx.h"

namespace api {
namespace {

constexpr int32_t kDllVersion = 27657503;  // 0x01A6051F

// A known camera gives -1 and an unknown handle 0, so the result alone tells them apart, unlike
// TavroNotSupported, which returns 0 for both.
int32_t ConfigFilterNotSupported(uint32_t handle) {
  return WithCamera(handle, 0, [](CTavro& camera) {
    camera.ReportError(ErrNotSupported);
    return -1;
  });
}

}  // namespace

// The one body behind the functions this model does not have; callers pass various arguments,
// which it never reads. C linkage, so that the exports below can alias it by its plain name.
extern "C" __attribute__((visibility("hidden"))) int32_t TavroNotSupported(uint32_t handle, ...) {
  return WithCamera(handle, 0, [](CTavro& camera) {
    camera.PostErrorOnly(ErrNotSupported);
    return 0;
  });
}

}  // namespace api

extern "C" {

// An alias needs its target defined in the same translation unit, so TavroNotSupported has to stay
// in this one. These names are further symbols for that one function: changing its body changes
// them all.
int32_t Tavro_Fpga_ReadRegister(uint32_t, ...) __attribute__((alias("TavroNotSupported")));
int32_t Tavro_Fpga_WriteRegister(uint32_t, ...) __attribute__((alias("TavroNotSupported")));
int32_t Tavro_Fps(uint32_t, ...) __attribute__((alias("TavroNotSupported")));
int32_t Tavro_GetHalfClock(uint32_t, ...) __attribute__((alias("TavroNotSupported")));
int32_t Tavro_SetHalfClock(uint32_t, ...) __attribute__((alias("TavroNotSupported")));
int32_t Tavro_SetCrossbar(uint32_t, ...) __attribute__((alias("TavroNotSupported")));
int32_t Tavro_SetSamplingRate(uint32_t, ...) __attribute__((alias("TavroNotSupported")));

// A nonzero handle does not mean that the camera initialised: one whose initialisation failed
// keeps its handle so that the error can be read with Tavro_GetLastError, and must still be
// released. 0 means that no camera was registered.
uint32_t Tavro_Initialize(HWND appWindow) { return g_sdkChain.CreateCamera(appWindow); }

// Gives 1 when the handle was registered and 0 when it was not, so repeating a release gives 0. A
// call still running on another thread keeps the camera alive, which is then destroyed when that
// call returns.
int32_t Tavro_Release(uint32_t handle) { return g_sdkChain.Release(handle); }

int32_t Tavro_GetDllVersion(void) { return api::kDllVersion; }

int32_t Tavro_GetLastError(uint32_t handle) {
  return api::WithCamera(handle, 0, [](CTavro& camera) { return camera.TakeLastError(); });
}

// Reads neither argument and leaves the pointer's target alone; the result is 0 for known and
// unknown handles alike.
int32_t Tavro_GetStatus(uint32_t, void*) { return 0; }

// The result is 0 in every case; a known handle shows only in *value being set to 0. An unknown
// one leaves *value as the caller had it.
int32_t Tavro_GetVideoFormat(uint32_t handle, int32_t* value) {
  return api::WithCamera(handle, 0, [value](CTavro&) {
    if (value != nullptr) *value = 0;
    return 0;
  });
}
// Shares the body above, so a change to Tavro_GetVideoFormat changes this export too.
int32_t Tavro_GetSamplingRate(uint32_t, int32_t*) __attribute__((alias("Tavro_GetVideoFormat")));

int32_t Tavro_GetConfigFilter(uint32_t handle) { return api::ConfigFilterNotSupported(handle); }

int32_t Tavro_SetConfigFilter(uint32_t handle) { return api::ConfigFilterNotSupported(handle); }

int32_t Tavro_SetAutoIris(uint32_t handle, uint32_t mode) {
  return api::WithCamera(handle, 0, [mode](CTavro& camera) { return camera.SetAutoIris(mode); });
}

int32_t Tavro_GetAutoIris(uint32_t handle, int32_t* flag) {
  return api::WithCamera(handle, 0, [flag](CTavro& camera) {
    // flag receives 1 for every known camera, whatever GetAutoIris then returns; what the camera
    // reports is the return value. An unknown handle leaves flag alone.
    if (flag != nullptr) *flag = 1;
    return camera.GetAutoIris();
  });
}

int32_t Tavro_SetWaitTime(uint32_t handle, int32_t milliseconds) {
  return api::WithCamera(
      handle, 0, [milliseconds](CTavro& camera) { return camera.SetWaitTime(milliseconds); });
}

int32_t Tavro_GetWaitTime(uint32_t handle) {
  // An unknown handle gives -1 rather than 0, which keeps it apart from a wait time of 0.
  return api::WithCamera(handle, -1, [](CTavro& camera) { return camera.GetWaitTime(); });
}

int32_t Tavro_Width(uint32_t handle) {
  return api::WithCamera(handle, 0, [](CTavro& camera) { return camera.Width(); });
}

int32_t Tavro_Height(uint32_t handle) {
  return api::WithCamera(handle, 0, [](CTavro& camera) { return camera.Height(); });
}

int32_t Tavro_SetColorMode(uint32_t handle, int32_t bitsPerPixel) {
  return api::WithCamera(
      handle, 0, [bitsPerPixel](CTavro& camera) { return camera.SetColorMode(bitsPerPixel); });
}

int32_t Tavro_GetColorMode(uint32_t handle) {
  return api::WithCamera(handle, -1, [](CTavro& camera) { return camera.GetColorMode(); });
}

int32_t Tavro_SetSubSample(uint32_t handle, int32_t code) {
  return api::WithCamera(handle, 0, [code](CTavro& camera) { return camera.SetSubSample(code); });
}

int32_t Tavro_GetSubSample(uint32_t handle) {
  return api::WithCamera(handle, -1, [](CTavro& camera) { return camera.GetSubSample(); });
}

int32_t Tavro_SetMirrorH(uint32_t handle, int32_t flag) {
  return api::WithCamera(handle, 0, [flag](CTavro& camera) { return camera.SetMirrorH(flag); });
}

int32_t Tavro_SetMirrorV(uint32_t handle, int32_t flag) {
  return api::WithCamera(handle, 0, [flag](CTavro& camera) { return camera.SetMirrorV(flag); });
}

int32_t Tavro_GetMirrorH(uint32_t handle) {
  return api::WithCamera(handle, 0, [](CTavro& camera) { return camera.GetMirrorH(); });
}

int32_t Tavro_GetMirrorV(uint32_t handle) {
  return api::WithCamera(handle, 0, [](CTavro& camera) { return camera.GetMirrorV(); });
}

// An unknown handle returns 0 without writing ok. A caller that must tell this from a register
// holding 0 sets its ok variable to 0 before the call.
int32_t Tavro_ReadRegister(uint32_t handle, int32_t address, int32_t* ok) {
  return api::WithCamera(
      handle, 0, [address, ok](CTavro& camera) { return camera.ReadRegister(address, ok); });
}

int32_t Tavro_ReadRegisterEx(uint32_t handle, int32_t address, int32_t* ok) {
  return Tavro_ReadRegister(handle, address, ok);
}

// Keeps the low 16 bits only: 0x12345 is passed on as 0x2345 and -1 as 0xFFFF.
// Tavro_WriteRegisterEx forwards the value whole.
int32_t Tavro_WriteRegister(uint32_t handle, int32_t address, int32_t value) {
  return Tavro_WriteRegisterEx(handle, address, value & 0xFFFF);
}

int32_t Tavro_WriteRegisterEx(uint32_t handle, int32_t address, int32_t value) {
  return api::WithCamera(
      handle, 0, [address, value](CTavro& camera) { return camera.WriteRegister(address, value); });
}

int32_t Tavro_ReadSromID(uint32_t handle, int32_t address, int32_t* ok) {
  return api::WithCamera(handle, 0,
                         [address, ok](CTavro& camera) { return camera.ReadSromID(address, ok); });
}

int32_t Tavro_WriteSromID(uint32_t handle, int32_t address, int32_t value) {
  return api::WithCamera(
      handle, 0, [address, value](CTavro& camera) { return camera.WriteSromID(address, value); });
}

// The last two parameters are accepted but not read; only value reaches the camera.
int32_t Tavro_GetIOPort(uint32_t handle, uint8_t* value, int32_t, int32_t) {
  return api::WithCamera(handle, 0, [value](CTavro& camera) { return camera.GetIOPort(value); });
}

int32_t Tavro_SetIOPort(uint32_t handle, int32_t value) {
  return api::WithCamera(handle, 0, [value](CTavro& camera) { return camera.SetIOPort(value); });
}

// --- Capture window, devices and camera information ---

int32_t Tavro_EnumDevice(uint32_t handle, char (*entries)[256]) {
  // entries points to rows of 256 characters, so the second begins 256 bytes after the first. No
  // row count is passed: the caller's array must have room for as many rows as the camera fills
  // in.
  return api::WithCamera(handle, 0,
                         [entries](CTavro& camera) { return camera.EnumDevice(entries); });
}

int32_t Tavro_EnumDeviceW(uint32_t handle, char16_t (*entries)[256]) {
  // Rows of 256 UTF-16 units here, so each takes 512 bytes.
  return api::WithCamera(handle, 0,
                         [entries](CTavro& camera) { return camera.EnumDeviceW(entries); });
}

int32_t Tavro_SetDeviceNumber(uint32_t handle, int32_t device) {
  return api::WithCamera(handle, 0,
                         [device](CTavro& camera) { return camera.SetDeviceNumber(device); });
}

int32_t Tavro_GetDeviceName(uint32_t handle, int32_t device, char* buffer, int32_t length) {
  return api::WithCamera(
      handle, 0, [=](CTavro& camera) { return camera.GetDeviceName(device, buffer, length); });
}

int32_t Tavro_GetDeviceNameW(uint32_t handle, int32_t device, char16_t* buffer, int32_t length) {
  return api::WithCamera(
      handle, 0, [=](CTavro& camera) { return camera.GetDeviceNameW(device, buffer, length); });
}

int32_t Tavro_GetCameraInfo(uint32_t handle, CAMERAINFO* info) {
  return api::WithCamera(handle, 0, [info](CTavro& camera) { return camera.GetCameraInfo(info); });
}

int32_t Tavro_SetCaptureWindow(uint32_t handle, int32_t width, int32_t height) {
  return api::WithCamera(handle, 0,
                         [=](CTavro& camera) { return camera.SetCaptureWindow(width, height); });
}

int32_t Tavro_SetCaptureWindowEx(uint32_t handle, int32_t totalH, int32_t startH, int32_t width,
                                 int32_t totalV, int32_t startV, int32_t height) {
  // Six values of one type: swapping two still compiles, so keep the order total, start, size,
  // first horizontal and then vertical, the same as in the getter.
  return api::WithCamera(handle, 0, [=](CTavro& camera) {
    return camera.SetCaptureWindowEx(totalH, startH, width, totalV, startV, height);
  });
}

// An unknown handle writes none of the six outputs, so a caller that ignores the result has to set
// them beforehand.
int32_t Tavro_GetCaptureWindowEx(uint32_t handle, int32_t* totalH, int32_t* startH, int32_t* width,
                                 int32_t* totalV, int32_t* startV, int32_t* height) {
  return api::WithCamera(handle, 0, [=](CTavro& camera) {
    return camera.GetCaptureWindowEx(totalH, startH, width, totalV, startV, height);
  });
}

int32_t Tavro_SetRealExposureTime(uint32_t handle, int32_t microseconds) {
  return api::WithCamera(handle, 0, [microseconds](CTavro& camera) {
    return camera.SetRealExposureTime(microseconds);
  });
}

// Follows the rule of Tavro_ReadRegister: ok stays untouched for an unknown handle, and the
// returned 0 alone does not show the failure.
int32_t Tavro_GetRealExposureTime(uint32_t handle, int32_t* ok) {
  return api::WithCamera(handle, 0,
                         [ok](CTavro& camera) { return camera.GetRealExposureTime(ok); });
}

// --- Configuration files ---

int32_t Tavro_LoadConfigFileA(uint32_t handle, const char* fileName) {
  // The lambda keeps only the pointer. That is enough because WithCamera runs it before returning,
  // while the caller's string still exists.
  return api::WithCamera(handle, 0,
                         [fileName](CTavro& camera) { return camera.LoadConfigFile(fileName); });
}

int32_t Tavro_LoadConfigFileW(uint32_t handle, const char16_t* fileName) {
  return api::WithCamera(handle, 0,
                         [fileName](CTavro& camera) { return camera.LoadConfigFileW(fileName); });
}

}  // extern "C"
