/*
 * Pins down how CTRing keeps a circular, doubly linked list whose head moves. Add puts an element
 * in front of the head, Seek turns the ring until the wanted handle is at the head, and RemoveHead
 * drops that element and passes the head on. The tests read the head and the count directly and
 * use Walk to turn the ring into a list of handles they can compare.
 */
#include <gtest/gtest.h>

#include <vector>

#include "api/ring.h"
#include "api/sdk_chain.h"

namespace {

// Handles from the head along pNext, and checks that pPrev walks the same ring backwards.
std::vector<uint32_t> Walk(const CTRing<CSDKDATA>& chain) {
  std::vector<uint32_t> handles;
  if (chain.m_pHead == nullptr) return handles;
  const CSDKDATA* element = chain.m_pHead;
  // The head both starts and ends the walk, so the condition comes after the step; tested first,
  // it would stop before visiting anything.
  do {
    EXPECT_EQ(element->pNext->pPrev, element);
    handles.push_back(element->handle);
    element = element->pNext;
  } while (element != chain.m_pHead);
  return handles;
}

// Elements without cameras: the ring never looks at them.
class Ring : public testing::Test {
 protected:
  void AddHandles(std::initializer_list<uint32_t> handles) {
    for (uint32_t handle : handles) ASSERT_TRUE(chain.Add({handle, nullptr, nullptr, nullptr}));
  }
  CTRing<CSDKDATA> chain;
};

TEST_F(Ring, StartsEmpty) {
  EXPECT_EQ(chain.m_pHead, nullptr);
  EXPECT_EQ(chain.m_nCount, 0);
  EXPECT_FALSE(chain.Seek(1));
  EXPECT_EQ(chain.RemoveHead(), 0);
}

TEST_F(Ring, TheFirstElementIsLinkedToItself) {
  AddHandles({7});
  ASSERT_NE(chain.m_pHead, nullptr);
  EXPECT_EQ(chain.m_pHead->pNext, chain.m_pHead);
  EXPECT_EQ(chain.m_pHead->pPrev, chain.m_pHead);
  EXPECT_EQ(chain.m_nCount, 1);
}

TEST_F(Ring, AddLinksTheNewHeadBeforeTheOldOne) {
  AddHandles({1, 2, 3});
  EXPECT_EQ(Walk(chain), (std::vector<uint32_t>{3, 2, 1}));
  EXPECT_EQ(chain.m_nCount, 3);
}

TEST_F(Ring, AFoundElementBecomesTheHeadAndTheOrderStays) {
  AddHandles({1, 2, 3});
  EXPECT_TRUE(chain.Seek(1));
  EXPECT_EQ(chain.m_pHead->handle, 1u);
  EXPECT_EQ(Walk(chain), (std::vector<uint32_t>{1, 3, 2}));
  EXPECT_TRUE(chain.Seek(1));
  EXPECT_EQ(chain.m_pHead->handle, 1u);
}

TEST_F(Ring, AMissLeavesTheHeadOnTheElementBeforeTheOldHead) {
  AddHandles({1, 2, 3});  // head 3, preceded by 1
  EXPECT_FALSE(chain.Seek(99));
  EXPECT_EQ(chain.m_pHead->handle, 1u);
  EXPECT_FALSE(chain.Seek(99));
  EXPECT_EQ(chain.m_pHead->handle, 2u);  // now the element before 1

  // The misses moved only the head and relinked nothing, so with 3 at the head again the order is
  // unchanged.
  ASSERT_TRUE(chain.Seek(3));
  EXPECT_EQ(chain.m_pHead->handle, 3u);
  EXPECT_EQ(Walk(chain), (std::vector<uint32_t>{3, 2, 1}));
}

TEST_F(Ring, RemoveHeadMakesTheNextElementTheHead) {
  AddHandles({1, 2, 3});
  // Seek turns 3, 2, 1 into 2, 1, 3. Removing 2 must then join 3 and 1 in both directions, which
  // Walk checks.
  ASSERT_TRUE(chain.Seek(2));
  EXPECT_EQ(chain.RemoveHead(), 1);
  EXPECT_EQ(chain.m_nCount, 2);
  EXPECT_EQ(Walk(chain), (std::vector<uint32_t>{1, 3}));
  EXPECT_FALSE(chain.Seek(2));
}

TEST_F(Ring, RemoveAllEmptiesTheRing) {
  AddHandles({1, 2, 3});
  chain.RemoveAll();
  EXPECT_EQ(chain.m_pHead, nullptr);
  EXPECT_EQ(chain.m_nCount, 0);
}

}  // namespace
