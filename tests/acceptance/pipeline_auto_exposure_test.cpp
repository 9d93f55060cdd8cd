// Automatic exposure through the exports: on a uniform still scene the camera settles, in
// exposure mode from a very short exposure and in gain mode from a very low gain, and then keeps
// its setting.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "acquisition_fixture.h"

namespace {

using acquisition_test::FrameBytes;
using acquisition_test::kHeight;
using acquisition_test::kWidth;
using acquisition_test::OpenedCamera;

// The scene shows 8-bit level 128 at exposure value 2 and global gain 512.
tv::camsim::Config UniformScene() {
  tv::camsim::Config config;
  config.rate = tv::camsim::Rate::kMax;
  config.scene = tv::camsim::Scene::Uniform(4 * 128);
  return config;
}

// The factor of the five measuring regions (lower left, upper left, centre, lower right, upper
// right) of an 8-bit frame in memory order: a start value from the first mean, a step from each
// further one.
double RegionFactor(const std::vector<uint8_t>& frame) {
  const int w = kWidth, h = kHeight;
  struct Span {
    double from, to;
  };
  const Span columns[5] = {{0.1, 0.2}, {0.1, 0.2}, {0.45, 0.55}, {0.8, 0.9}, {0.8, 0.9}};
  // Fractions of the height counted from the bottom of the picture.
  const Span rows[5] = {{0.1, 0.2}, {0.8, 0.9}, {0.45, 0.55}, {0.1, 0.2}, {0.8, 0.9}};
  double factor = 0;
  for (int i = 0; i < 5; ++i) {
    const int left = static_cast<int>(columns[i].from * w),
              right = static_cast<int>(columns[i].to * w);
    const int top = h - static_cast<int>(rows[i].to * h),
              bottom = h - static_cast<int>(rows[i].from * h);
    int64_t sum = 0;
    for (int y = top; y < bottom; ++y) {
      for (int x = left; x < right; ++x) sum += frame[y * kWidth + x];
    }
    const int64_t mean = sum / ((right - left) * (bottom - top));
    const double start = mean > 200    ? 0.85
                         : mean > 160  ? 0.9
                         : mean >= 100 ? 1.0
                         : mean >= 50  ? 1.05
                                       : 1.1;
    const double step = mean > 200    ? -0.15
                        : mean > 160  ? -0.1
                        : mean >= 100 ? 0
                        : mean >= 50  ? 0.05
                                      : 0.1;
    factor += i == 0 ? start : step;
  }
  return factor;
}

struct ConvergenceCase {
  const char* name;
  uint32_t autoIris;
  int32_t exposure;  // at the start
  int32_t gain;
};

class AutoExposureConvergence : public OpenedCamera,
                                public testing::WithParamInterface<ConvergenceCase> {
 protected:
  AutoExposureConvergence() : OpenedCamera(UniformScene()) {}

  double SnapFactor() {
    std::vector<uint8_t> frame(FrameBytes(1));
    EXPECT_EQ(Tavro_SnapShot(handle, frame.data(), FrameBytes(1), 1), 1);
    return RegionFactor(frame);
  }
  // The setting that automatic exposure changes in this mode, and the one it leaves.
  int32_t Scaled() {
    return GetParam().autoIris == 1 ? Tavro_GetExposureTime(handle, nullptr)
                                    : Tavro_GetGlobalGain(handle, nullptr);
  }
  int32_t Other() {
    return GetParam().autoIris == 1 ? Tavro_GetGlobalGain(handle, nullptr)
                                    : Tavro_GetExposureTime(handle, nullptr);
  }
};

TEST_P(AutoExposureConvergence, SettlesWithin30FramesAndStays) {
  const ConvergenceCase c = GetParam();
  ASSERT_EQ(Tavro_SetColorMode(handle, 8), 1);
  ASSERT_EQ(Tavro_SetExposureTime(handle, c.exposure), 1);
  ASSERT_EQ(Tavro_SetGlobalGain(handle, c.gain), 1);
  const int32_t other = Other();
  ASSERT_EQ(Tavro_SetAutoIris(handle, c.autoIris), 1);
  const int32_t start = Scaled();

  int frames = 0;
  double factor = SnapFactor();
  ASSERT_GE(factor, 1.2) << "the start is too dark";
  while (++frames < 30 && !(factor > 0.6 && factor < 1.2)) factor = SnapFactor();
  ASSERT_TRUE(factor > 0.6 && factor < 1.2) << "factor " << factor << " after 30 frames";
  const int32_t settled = Scaled();
  EXPECT_NE(settled, start);

  for (int frame = 0; frame < 5; ++frame) {
    factor = SnapFactor();
    EXPECT_TRUE(factor > 0.6 && factor < 1.2) << factor;
    EXPECT_EQ(Scaled(), settled);
  }
  EXPECT_EQ(Other(), other);
  EXPECT_TRUE(Codes().empty());
}

INSTANTIATE_TEST_SUITE_P(Modes, AutoExposureConvergence,
                         testing::Values(ConvergenceCase{"ExposureFrom1200", 1, 1200, 512},
                                         ConvergenceCase{"GainFrom50", 2, 2, 50}),
                         [](const testing::TestParamInfo<ConvergenceCase>& info) {
                           return info.param.name;
                         });

}  // namespace
