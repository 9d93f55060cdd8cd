#include "api/sdk_chain.h"

#include <cstdlib>
#include <new>
#include <utility>

#include "camera/tavro.h"
#include "platform/clock/clock.h"

CSdkChain g_sdkChain;

CSdkChain::~CSdkChain() {
  // Cameras the application never released stay as they are: destroying them now would join
  // their workers and save their settings while the process is already tearing down its host
  // services. Their shares are parked where nothing frees them.
  tv::CsLock hold(m_cs);
  while (m_pHead != nullptr) {
    new std::shared_ptr<CTavro>(std::move(m_pHead->pCamera));
    RemoveHead();
  }
}

std::shared_ptr<CTavro> CSdkChain::Find(uint32_t handle) {
  tv::CsLock hold(m_cs);
  return Seek(handle) ? m_pHead->pCamera : nullptr;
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
  std::shared_ptr<CTavro> camera(new (std::nothrow) CTavro);
  if (camera == nullptr) return 0;
  uint32_t handle = 0;
  bool added = false;
  {
    tv::CsLock hold(m_cs);
    handle = UnusedHandle(seed);
    added = Add(CSDKDATA{handle, camera, nullptr, nullptr});
  }
  if (!added) return 0;
  // A camera whose initialisation failed keeps its handle: it has recorded why, and the
  // application can still read that and must release the handle. A release from another thread
  // meanwhile waits for nothing: this share keeps the camera until Init is done.
  camera->Init(appWindow);
  return handle;
}

bool CSdkChain::Unlink(uint32_t handle, std::shared_ptr<CTavro>& camera) {
  if (!Seek(handle)) return false;
  camera = std::move(m_pHead->pCamera);
  RemoveHead();
  return true;
}

int CSdkChain::Release(uint32_t handle) {
  std::shared_ptr<CTavro> camera;
  bool found = false;
  {
    tv::CsLock hold(m_cs);
    found = Unlink(handle, camera);
  }
  // The camera is destroyed here, outside the lock, unless a call in progress still holds it.
  return found ? 1 : 0;
}

void CSdkChain::ReleaseHandle(uint32_t handle) { Release(handle); }
