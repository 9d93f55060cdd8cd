/*
 * Opens and closes a named shared memory section; both ways of opening end in Adopt, which drops
 * the old mapping even when the new one is null.
 */
#include "camera/shared_memory.h"

int CSharedMemory::Adopt(std::unique_ptr<tv::SharedMapping> mapping) {
  Close();
  if (!mapping) return 0;
  m_hMapping = std::move(mapping);
  m_pView = m_hMapping->View();
  return 1;
}

int CSharedMemory::Open(const char* name) { return Adopt(tv::SharedMapping::Open(name)); }

int CSharedMemory::OpenOrCreate(const char* name, std::size_t size) {
  return Adopt(tv::SharedMapping::OpenOrCreate(name, size));
}

void CSharedMemory::Close() {
  m_pView = nullptr;
  m_hMapping.reset();
}
