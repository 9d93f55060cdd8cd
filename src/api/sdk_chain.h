#pragma once
#include <cstdint>
#include <memory>

#include "api/ring.h"
#include "tavro/platform.h"

class CTavro;

// One registered camera.
struct CSDKDATA {
  uint32_t handle;
  // Shared by the registry (from Tavro_Initialize until Tavro_Release) and by every call in
  // progress on the handle, so that a release from another thread never destroys a camera that a
  // call is still using: the camera goes when the last of them lets go.
  std::shared_ptr<CTavro> pCamera;
  CSDKDATA* pPrev;
  CSDKDATA* pNext;
};

// The process's registry of open cameras. Only lookup, insertion and the unlinking of a release
// take its lock; no camera operation runs under it, not even the destruction of a released camera
// (which may join worker threads and must not hold up the lookups of other cameras). Destroying the
// registry (at unload) frees the elements but leaves the cameras still registered alone.
class CSdkChain : public CTRing<CSDKDATA> {
 public:
  CSdkChain() = default;
  ~CSdkChain() override;

  // The camera of handle, kept alive for as long as the caller holds it; null for a handle that
  // names no camera.
  std::shared_ptr<CTavro> Find(uint32_t handle);

  // Constructs, registers and initialises a camera; its handle, or 0 without memory for it. The
  // handle is the system tick count plus one rand() plus the number of cameras, moved on by one
  // until it is neither 0 nor the handle of a registered camera.
  uint32_t CreateCamera(HWND appWindow);
  // The same from a given tick-and-random seed.
  uint32_t CreateCamera(HWND appWindow, uint32_t seed);

  // Unregisters handle at once, so that every later call with it fails as for an unknown handle,
  // and drops the registry's share of its camera: the camera is destroyed here, or when the last
  // call still in progress on it returns. 0 when handle is not registered.
  int Release(uint32_t handle);

  // Unregisters handle; its camera goes when nothing else holds it.
  void ReleaseHandle(uint32_t handle);

 private:
  // Under m_cs: the first handle from seed on that identifies no registered camera.
  uint32_t UnusedHandle(uint32_t seed);
  // Under m_cs: unlinks the element of handle, moving the registry's share of its camera into
  // camera; false when handle is not registered.
  bool Unlink(uint32_t handle, std::shared_ptr<CTavro>& camera);
};

extern CSdkChain g_sdkChain;
