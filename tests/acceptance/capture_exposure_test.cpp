// Exposure in microseconds and the camera information record through the exports.
#include <gtest/gtest.h>

#include <cstring>

#include "capture_fixture.h"

namespace {

using capture_test::OpenCamera;
using tv::camsim::CameraAt;

// The exposure value the simulated sensor holds: bits 0..5 and 6..11 in both register pairs.
uint32_t SensorExposure() {
  // Each register holds six bits, the lower half first. For 1234 the registers hold 18 and 19: 18
  // + 19 * 64 = 1234.
  const uint32_t first = CameraAt(0).Register(158) | CameraAt(0).Register(159) << 6;
  const uint32_t second = CameraAt(0).Register(161) | CameraAt(0).Register(162) << 6;
  EXPECT_EQ(first, second);
  return first;
}

using Exposure = OpenCamera;

// The exposure is cut to whole lines: 18 lines last 965 microseconds, about 53.6 each, and a 19th
// would pass 1000. The sensor value 1234 is 1252, the record's nMaxExposure, less 18.
TEST_F(Exposure, AMillisecondIsEighteenLinesAndReadsBackAs965) {
  EXPECT_EQ(Tavro_SetRealExposureTime(handle, 1000), 1);
  EXPECT_EQ(SensorExposure(), 1234u);
  int32_t ok = 0;
  EXPECT_EQ(Tavro_GetRealExposureTime(handle, &ok), 965);
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(Tavro_GetRealExposureTime(handle, nullptr), 965);
  EXPECT_TRUE(Codes().empty());
}

TEST_F(Exposure, SeventyMillisecondsIsOutOfRange) {
  // A known exposure is set first, so the checks after the refusal can show that neither the
  // sensor nor the reported time changed.
  ASSERT_EQ(Tavro_SetRealExposureTime(handle, 1000), 1);
  EXPECT_EQ(Tavro_SetRealExposureTime(handle, 70000), 0);
  EXPECT_EQ(Codes(), std::vector<int32_t>{ErrParameter});
  EXPECT_EQ(SensorExposure(), 1234u);
  EXPECT_EQ(Tavro_GetRealExposureTime(handle, nullptr), 965);
}

using CameraInfo = OpenCamera;

TEST_F(CameraInfo, FillsTheRecordButItsSize) {
  CAMERAINFO info;
  // The fill makes fields that the call skips visible, including the reserved ones, which must
  // come back as 0.
  std::memset(&info, 0x5A, sizeof info);
  info.nSize = sizeof info;
  EXPECT_EQ(Tavro_GetCameraInfo(handle, &info), 1);
  EXPECT_EQ(info.nSize, 36);
  EXPECT_EQ(info.nSensorWidth, 1600);
  EXPECT_EQ(info.nSensorHeight, 1200);
  EXPECT_EQ(info.nMinGlobalGain, 0);
  EXPECT_EQ(info.nMaxGlobalGain, 1023);
  EXPECT_EQ(info.nReserved1, 0);
  EXPECT_EQ(info.nReserved2, 0);
  EXPECT_EQ(info.nMinExposure, 2);
  EXPECT_EQ(info.nMaxExposure, 1252);
  EXPECT_TRUE(Codes().empty());
}

TEST_F(CameraInfo, ASmallerRecordIsRefusedWithFiveAndLeftAlone) {
  CAMERAINFO info;
  std::memset(&info, 0x5A, sizeof info);
  // The full record is 36 bytes, so 32 is one four-byte field short.
  info.nSize = 32;
  CAMERAINFO before;
  // Copied after nSize is set, so the comparison covers the size field too.
  std::memcpy(&before, &info, sizeof info);
  EXPECT_EQ(Tavro_GetCameraInfo(handle, &info), 0);
  EXPECT_EQ(std::memcmp(&info, &before, sizeof info), 0);
  EXPECT_EQ(Codes(), std::vector<int32_t>{ErrResource});
}

TEST_F(CameraInfo, NoRecordIsRefusedWithNine) {
  EXPECT_EQ(Tavro_GetCameraInfo(handle, nullptr), 0);
  EXPECT_EQ(Codes(), std::vector<int32_t>{ErrParameter});
}

}  // namespace
