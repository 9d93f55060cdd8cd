#pragma once
#include <cstdint>
#include <new>

#include "platform/sync/critical_section.h"

// A circular doubly linked ring of elements keyed by a 32-bit handle. The head is not a fixed
// first element: a successful Seek leaves the found element at the head, where the caller reads
// it, so a lookup costs nothing extra when the same handle is used again. The ring's order never
// changes, only its head. The caller holds m_cs around every operation.
//
// Element must have the fields handle, pPrev and pNext.
template <typename Element>
class CTRing {
 public:
  CTRing() = default;
  virtual ~CTRing() { RemoveAll(); }
  CTRing(const CTRing&) = delete;
  CTRing& operator=(const CTRing&) = delete;

  // Links a copy of item in as the new head, just before the old head. false without memory.
  virtual bool Add(const Element& item) {
    Element* element = new (std::nothrow) Element(item);
    if (element == nullptr) return false;
    if (m_pHead == nullptr) {
      element->pPrev = element->pNext = element;
    } else {
      element->pNext = m_pHead;
      element->pPrev = m_pHead->pPrev;
      m_pHead->pPrev->pNext = element;
      m_pHead->pPrev = element;
    }
    m_pHead = element;
    ++m_nCount;
    return true;
  }

  // Walks the ring from the head; true with the head on the match. A miss leaves the head on the
  // element that came before the head when the walk began.
  bool Seek(uint32_t handle) {
    if (m_pHead == nullptr) return false;
    const uint32_t last = m_pHead->pPrev->handle;
    if (m_pHead->handle == handle) return true;
    while (m_pHead->handle != last) {
      m_pHead = m_pHead->pNext;
      if (m_pHead->handle == handle) return true;
    }
    return false;
  }

  // Unlinks and frees the head; its pNext becomes the head. 0 when the ring is empty.
  int RemoveHead() {
    if (m_pHead == nullptr) return 0;
    Element* old = m_pHead;
    if (old->pNext == old) {
      m_pHead = nullptr;
      m_nCount = 0;
    } else {
      old->pPrev->pNext = old->pNext;
      old->pNext->pPrev = old->pPrev;
      m_pHead = old->pNext;
      --m_nCount;
    }
    delete old;
    return 1;
  }

  void RemoveAll() {
    while (RemoveHead()) {
    }
  }

  Element* m_pHead = nullptr;
  int32_t m_nCount = 0;
  tv::CriticalSection m_cs;
};
