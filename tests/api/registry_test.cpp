#include <gtest/gtest.h>

#include <set>

#include "api/sdk_chain.h"
#include "camera/tavro.h"
#include "camera/message_helpers.h"

namespace {

// A registry of its own, so that handles and the ring are the test's alone. Every camera made is
// released again, since the registry's destruction leaves cameras alone.
class Registry : public testing::Test {
 protected:
  void TearDown() override {
    while (chain.m_pHead != nullptr) EXPECT_EQ(chain.Release(chain.m_pHead->handle), 1);
    tavro::test::TakeMessages(nullptr);
  }
  CSdkChain chain;
};

TEST_F(Registry, HandleIsTheSeedPlusTheCameraCount) {
  EXPECT_EQ(chain.CreateCamera(nullptr, 1000), 1000u);
  EXPECT_EQ(chain.CreateCamera(nullptr, 5000), 5001u);
  EXPECT_EQ(chain.CreateCamera(nullptr, 7000), 7002u);
}

TEST_F(Registry, AClashingHandleMovesOnUntilItIsFree) {
  ASSERT_EQ(chain.CreateCamera(nullptr, 100), 100u);
  ASSERT_EQ(chain.CreateCamera(nullptr, 200), 201u);
  EXPECT_EQ(chain.CreateCamera(nullptr, 98), 101u);  // 98 + 2 cameras: 100 is taken
  EXPECT_EQ(chain.CreateCamera(nullptr, 97), 102u);  // 97 + 3: 100 and 101 are taken
  EXPECT_EQ(chain.m_nCount, 4);
}

TEST_F(Registry, ClashProbingKeepsTheInsertionPoint) {
  ASSERT_EQ(chain.CreateCamera(nullptr, 10), 10u);
  ASSERT_EQ(chain.CreateCamera(nullptr, 20), 21u);
  ASSERT_EQ(chain.CreateCamera(nullptr, 9), 11u);
  ASSERT_EQ(chain.CreateCamera(nullptr, 18), 22u);  // 18 + 3: 21 is taken
  // Every new camera went in before the head of its time.
  std::vector<uint32_t> order;
  const CSDKDATA* element = chain.m_pHead;
  do {
    order.push_back(element->handle);
    element = element->pNext;
  } while (element != chain.m_pHead);
  EXPECT_EQ(order, (std::vector<uint32_t>{22, 11, 21, 10}));
}

TEST_F(Registry, NeverHandsOutZero) {
  EXPECT_EQ(chain.CreateCamera(nullptr, 0), 1u);
  // 0xFFFFFFFF + 1 wraps to 0, which steps to 1, which is taken.
  EXPECT_EQ(chain.CreateCamera(nullptr, 0xFFFFFFFFu), 2u);
}

TEST_F(Registry, ThreeCamerasAreFoundByTheirHandles) {
  std::set<uint32_t> handles;
  for (int i = 0; i < 3; ++i) handles.insert(chain.CreateCamera(nullptr));
  ASSERT_EQ(handles.size(), 3u);
  EXPECT_EQ(handles.count(0), 0u);
  std::set<CTavro*> cameras;
  for (uint32_t handle : handles) {
    CSDKDATA* element = chain.Find(handle);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(chain.m_pHead, element);
    ASSERT_NE(element->pCamera, nullptr);
    cameras.insert(element->pCamera);
  }
  EXPECT_EQ(cameras.size(), 3u);
}

TEST_F(Registry, CreatedCamerasAreInitialisedWithTheWindow) {
  tavro::test::MessageWindow window;
  const uint32_t handle = chain.CreateCamera(window.get());
  CSDKDATA* element = chain.Find(handle);
  ASSERT_NE(element, nullptr);
  EXPECT_EQ(element->pCamera->m_hAppWnd, window.get());
  EXPECT_NE(element->pCamera->m_sharedMem.m_pView, nullptr);
}

TEST_F(Registry, ReleaseTwiceGivesOneThenZero) {
  const uint32_t handle = chain.CreateCamera(nullptr);
  EXPECT_EQ(chain.Release(handle), 1);
  EXPECT_EQ(chain.Release(handle), 0);
  EXPECT_EQ(chain.m_nCount, 0);
  EXPECT_EQ(chain.Find(handle), nullptr);
}

TEST_F(Registry, ReleaseOfAnUnknownHandleOnlyMovesTheHead) {
  const uint32_t first = chain.CreateCamera(nullptr, 1);
  const uint32_t second = chain.CreateCamera(nullptr, 1);
  EXPECT_EQ(chain.Release(first + second + 100), 0);
  EXPECT_EQ(chain.m_nCount, 2);
  EXPECT_NE(chain.Find(first), nullptr);
  EXPECT_NE(chain.Find(second), nullptr);
}

}  // namespace
