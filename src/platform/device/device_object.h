#pragma once
#include <cstdint>

// Device objects: the name space behind which the camera's driver lives. A name such as
// "\\.\Tvro518QXRQT-0" is opened for write access; many handles to one object may be open at
// once. TAVRO_DRIVER chooses what answers: "sim" (the simulated camera), "dev" (character
// devices /dev/<name> driven with ioctl and the same request codes) or "auto" (device nodes when
// present, else the simulator).
namespace tv {

using DeviceHandle = struct TvDeviceObject*;

// The five request codes the camera's driver understands.
constexpr uint32_t kIoctlPipeOutDirect = 0x22204E;
constexpr uint32_t kIoctlPipeInDirect = 0x222051;
constexpr uint32_t kIoctlPipeLargeOutDirect = 0x2220A6;
constexpr uint32_t kIoctlPipeLargeInDirect = 0x2220A9;
constexpr uint32_t kIoctlSetParameter = 0x2220A0;

// null when no device object of that name exists or it refuses the open.
DeviceHandle OpenDevice(const char* name);
// Synchronous request; *returned gets the byte count moved. false when the request failed.
bool DeviceIoControl(DeviceHandle device, uint32_t code, const void* in, uint32_t inSize, void* out,
                     uint32_t outSize, uint32_t* returned);
bool CloseDevice(DeviceHandle device);
// From any thread: ends the requests pending on the handle at once (they fail) and fails every
// later one, so that a thread blocked in a request can be released; the handle is then good only
// for closing. false for an unknown handle, or when its device cannot cancel requests.
bool CancelDeviceIo(DeviceHandle device);

}  // namespace tv
