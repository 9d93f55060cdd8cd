#include "api/sdk_chain.h"

#include <cstdlib>
#include <new>

#include "camera/tavro.h"
#include "platform/clock/clock.h"

CSdkChain g_sdkChain;

CSDKDATA* CSdkChain::Find(uint32_t handle) {
  tv::CsLock hold(m_cs);
  return Seek(handle) ? m_pHead : nullptr;
}

uint32_t CSdkChain::UnusedHandle(uint32_t seed) {
  // The sum wraps at 32 bits. Equal handles would make lookups find the wrong camera, and 0
  // means failure, so step past both.
  // The probing must not move the head: the new camera goes in before the head as it was.
  CSDKDATA* const head = m_pHead;
  uint32_t handle = seed + static_cast<uint32_t>(m_nCount);
  while (handle == 0 || Seek(handle)) ++handle;
  m_pHead = head;
  return handle;
}

uint32_t CSdkChain::CreateCamera(HWND appWindow) {
  return CreateCamera(appWindow, tv::GetTickCount() + static_cast<uint32_t>(std::rand()));
}

uint32_t CSdkChain::CreateCamera(HWND appWindow, uint32_t seed) {
  CTavro* camera = new (std::nothrow) CTavro;
  if (camera == nullptr) return 0;
  uint32_t handle = 0;
  bool added = false;
  {
    tv::CsLock hold(m_cs);
    handle = UnusedHandle(seed);
    added = Add(CSDKDATA{handle, camera, nullptr, nullptr});
  }
  if (!added) {
    delete camera;
    return 0;
  }
  // A camera whose initialisation failed keeps its handle: it has recorded why, and the
  // application can still read that and must release the handle.
  if (CSDKDATA* element = Find(handle)) element->pCamera->Init(appWindow);
  return handle;
}

int CSdkChain::Release(uint32_t handle) {
  tv::CsLock hold(m_cs);
  if (!Seek(handle)) return 0;
  delete m_pHead->pCamera;
  m_pHead->pCamera = nullptr;
  RemoveHead();
  return 1;
}

void CSdkChain::ReleaseHandle(uint32_t handle) {
  tv::CsLock hold(m_cs);
  if (Seek(handle)) RemoveHead();
}
