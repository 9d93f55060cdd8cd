#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include "api/sdk_chain.h"
#include "camera/message_helpers.h"
#include "camera/tavro.h"

namespace {

// A registry of its own, so that the handles are the test's alone. Every camera made is released
// again, since the registry's destruction leaves cameras alone.
class Registry : public testing::Test {
 protected:
  void TearDown() override {
    for (uint32_t handle : made) chain.Release(handle);
    EXPECT_EQ(chain.m_nCount, 0);
    tavro::test::TakeMessages(nullptr);
  }
  uint32_t Create(uint32_t seed, HWND window = nullptr) {
    const uint32_t handle = chain.CreateCamera(window, seed);
    made.push_back(handle);
    return handle;
  }
  CSdkChain chain;
  std::vector<uint32_t> made;
};

TEST_F(Registry, HandleIsTheSeedPlusTheCameraCount) {
  EXPECT_EQ(Create(1000), 1000u);
  EXPECT_EQ(Create(5000), 5001u);
  EXPECT_EQ(Create(7000), 7002u);
}

TEST_F(Registry, AClashingHandleMovesOnUntilItIsFree) {
  ASSERT_EQ(Create(100), 100u);
  ASSERT_EQ(Create(200), 201u);
  EXPECT_EQ(Create(98), 101u);  // 98 + 2 cameras: 100 is taken
  EXPECT_EQ(Create(97), 102u);  // 97 + 3: 100 and 101 are taken
  EXPECT_EQ(chain.m_nCount, 4);
}

TEST_F(Registry, HandlesFoundAfterClashesNameTheirOwnCameras) {
  ASSERT_EQ(Create(10), 10u);
  ASSERT_EQ(Create(20), 21u);
  ASSERT_EQ(Create(9), 11u);
  ASSERT_EQ(Create(18), 22u);  // 18 + 3: 21 is taken
  std::set<CTavro*> cameras;
  for (uint32_t handle : {10u, 21u, 11u, 22u}) {
    const std::shared_ptr<CTavro> camera = chain.Find(handle);
    ASSERT_NE(camera, nullptr) << handle;
    cameras.insert(camera.get());
    EXPECT_EQ(chain.Find(handle), camera) << "a second lookup finds the same camera";
  }
  EXPECT_EQ(cameras.size(), 4u);
  EXPECT_EQ(chain.Find(12), nullptr);
}

TEST_F(Registry, NeverHandsOutZero) {
  EXPECT_EQ(Create(0), 1u);
  // 0xFFFFFFFF + 1 wraps to 0, which steps to 1, which is taken.
  EXPECT_EQ(Create(0xFFFFFFFFu), 2u);
}

TEST_F(Registry, ThreeCamerasAreFoundByTheirHandles) {
  std::set<uint32_t> handles;
  for (int i = 0; i < 3; ++i) {
    made.push_back(chain.CreateCamera(nullptr));
    handles.insert(made.back());
  }
  ASSERT_EQ(handles.size(), 3u);
  EXPECT_EQ(handles.count(0), 0u);
  std::set<CTavro*> cameras;
  for (uint32_t handle : handles) {
    const std::shared_ptr<CTavro> camera = chain.Find(handle);
    ASSERT_NE(camera, nullptr);
    cameras.insert(camera.get());
  }
  EXPECT_EQ(cameras.size(), 3u);
}

TEST_F(Registry, CreatedCamerasAreInitialisedWithTheWindow) {
  tavro::test::MessageWindow window;
  const std::shared_ptr<CTavro> camera = chain.Find(Create(1, window.get()));
  ASSERT_NE(camera, nullptr);
  // Initialised: the shared device table is there (no resource failure recorded) ...
  for (int32_t code; (code = camera->TakeLastError()) != 0;) EXPECT_NE(code, ErrResource);
  tavro::test::TakeMessages(window.get());
  // ... and the camera reports to the window it was given.
  EXPECT_EQ(camera->SetColorMode(12), 0);
  EXPECT_EQ(tavro::test::RecordedCodes(*camera, window.get()),
            (std::vector<int32_t>{ErrParameter}));
}

TEST_F(Registry, ReleaseTwiceGivesOneThenZero) {
  const uint32_t handle = Create(1);
  EXPECT_EQ(chain.Release(handle), 1);
  EXPECT_EQ(chain.Release(handle), 0);
  EXPECT_EQ(chain.m_nCount, 0);
  EXPECT_EQ(chain.Find(handle), nullptr);
}

TEST_F(Registry, ReleaseOfAnUnknownHandleReleasesNothing) {
  const uint32_t first = Create(1);
  const uint32_t second = Create(1);
  EXPECT_EQ(chain.Release(first + second + 100), 0);
  EXPECT_EQ(chain.m_nCount, 2);
  EXPECT_NE(chain.Find(first), nullptr);
  EXPECT_NE(chain.Find(second), nullptr);
}

TEST_F(Registry, ReleaseHandleUnregistersOnlyThatHandle) {
  const uint32_t first = Create(1), second = Create(1), third = Create(1);
  chain.ReleaseHandle(second);
  chain.ReleaseHandle(first + second + third);
  EXPECT_EQ(chain.m_nCount, 2);
  EXPECT_EQ(chain.Find(second), nullptr);
  EXPECT_NE(chain.Find(first), nullptr);
  EXPECT_NE(chain.Find(third), nullptr);
}

// A call in progress holds a share of its camera: a release meanwhile unregisters the handle at
// once, and the camera lives on until the call lets go of it.
TEST_F(Registry, AReleasedCameraLivesUntilTheLastCallInProgressLetsGo) {
  const uint32_t handle = Create(1);
  std::shared_ptr<CTavro> inCall = chain.Find(handle);
  ASSERT_NE(inCall, nullptr);
  const std::weak_ptr<CTavro> watch = inCall;
  EXPECT_EQ(chain.Release(handle), 1);
  EXPECT_EQ(chain.Find(handle), nullptr) << "later calls see an unknown handle";
  ASSERT_FALSE(watch.expired());
  EXPECT_EQ(inCall->SetWaitTime(5), 1) << "the call in progress still works on its camera";
  inCall.reset();
  EXPECT_TRUE(watch.expired()) << "the last call's return destroys the camera";
}

TEST_F(Registry, AReleaseDestroysAnIdleCameraAtOnce) {
  const uint32_t handle = Create(1);
  const std::weak_ptr<CTavro> watch = chain.Find(handle);
  EXPECT_EQ(chain.Release(handle), 1);
  EXPECT_TRUE(watch.expired());
}

}  // namespace
