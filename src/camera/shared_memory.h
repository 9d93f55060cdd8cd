#pragma once
#include <cstddef>
#include <memory>

#include "platform/shm/shared_mapping.h"

// Owns one view of a named shared memory section.
class CSharedMemory {
 public:
  CSharedMemory() = default;
  ~CSharedMemory() { Close(); }
  CSharedMemory(const CSharedMemory&) = delete;
  CSharedMemory& operator=(const CSharedMemory&) = delete;

  // Maps an existing section; 0 (and no view) when there is none.
  int Open(const char* name);
  // Maps the section, creating it zero-filled with size bytes when there is none; 0 when neither
  // works.
  int OpenOrCreate(const char* name, std::size_t size);
  void Close();

  // Bytes of the view; 0 without one.
  std::size_t ViewSize() const { return m_hMapping ? m_hMapping->Size() : 0; }

  std::unique_ptr<tv::SharedMapping> m_hMapping;
  void* m_pView = nullptr;

 private:
  // Replaces what is held by mapping (which may be null).
  int Adopt(std::unique_ptr<tv::SharedMapping> mapping);
};
