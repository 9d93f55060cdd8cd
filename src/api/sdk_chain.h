#pragma once
#include <cstdint>

#include "api/ring.h"
#include "tavro/platform.h"

class CTavro;

// One registered camera.
struct CSDKDATA {
  uint32_t handle;
  CTavro* pCamera;  // owned by the registry from Tavro_Initialize until Tavro_Release
  CSDKDATA* pPrev;
  CSDKDATA* pNext;
};

// The process's registry of open cameras. Only lookup, insertion and release take its lock; no
// camera operation runs under it except the destruction of a released camera. Destroying the
// registry (at unload) frees the elements but not the cameras still registered.
class CSdkChain : public CTRing<CSDKDATA> {
 public:
  // The registered element of handle, or null.
  CSDKDATA* Find(uint32_t handle);

  // Constructs, registers and initialises a camera; its handle, or 0 without memory for it. The
  // handle is the system tick count plus one rand() plus the number of cameras, moved on by one
  // until it is neither 0 nor the handle of a registered camera.
  uint32_t CreateCamera(HWND appWindow);
  // The same from a given tick-and-random seed.
  uint32_t CreateCamera(HWND appWindow, uint32_t seed);

  // Destroys the camera of handle and unregisters it; 0 when handle is not registered.
  int Release(uint32_t handle);

  // Unregisters handle without touching its camera.
  void ReleaseHandle(uint32_t handle);

 private:
  // Under m_cs: the first handle from seed on that identifies no registered camera.
  uint32_t UnusedHandle(uint32_t seed);
};

extern CSdkChain g_sdkChain;
