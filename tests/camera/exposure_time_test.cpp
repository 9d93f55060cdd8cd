/*
 * Tests the conversion between exposure times in microseconds and the sensor's exposure value.
 * Setting turns the time into lines and the lines into a value for the stored block and the
 * driver; getting goes from the stored value back through lines to a time. The two directions do
 * not mirror each other, because getting adds an offset: 1000 microseconds are stored as 1234,
 * which reads back as 965. The last tests cover a missing driver and the camera information
 * record.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "simulated_camera.h"

namespace {

using tavro::test::SimulatedCamera;

// The timing the conversions leave behind: 1920 clocks a line, 200 clocks offset, and 1/36000 ms
// in single precision.
void ExpectTiming(const camera::ExposureTime& exposure) {
  EXPECT_EQ(camera::ExposureTimeTestPeer::LineClocks(exposure), 1920);
  EXPECT_EQ(camera::ExposureTimeTestPeer::OffsetClocks(exposure), 200);
  // The literal is the single precision number widened to double. A period computed in double
  // precision would differ and fail this exact comparison.
  EXPECT_EQ(camera::ExposureTimeTestPeer::ClockPeriodMs(exposure), 2.7777778086601757e-05);
}

// The lines are expected for refused times too, because the conversion keeps them before the range
// is judged.
struct SetCase {
  int32_t microseconds;
  int32_t lines;
  int32_t value;  // 0: refused
};

class ExposureFromMicroseconds : public testing::Test,
                                 public SimulatedCamera,
                                 public testing::WithParamInterface<SetCase> {};

// Lines are the time over 53.333... microseconds (1920 clocks), truncated; the exposure value is
// 1252 minus the lines. The boundary of the range lies between 66720 and 66721 microseconds:
// 1251 lines are 66720.0007 microseconds in this arithmetic.
TEST_P(ExposureFromMicroseconds, GivesTheLinesAndTheRegisterValue) {
  const SetCase& c = GetParam();
  const camera::ExposureTime& exposure = CTavroTestPeer::Exposure(camera);
  // Block and driver both start at 600, so a refused time has to leave that value in both places.
  camera::FramePipelineTestPeer::Analog(camera).nExposure = 600;
  ASSERT_EQ(camera.Driver()->SetExposure(600), 1);

  EXPECT_EQ(camera.SetRealExposureTime(c.microseconds), c.value != 0 ? 1 : 0);
  EXPECT_EQ(camera::ExposureTimeTestPeer::ExposureLines(exposure), c.lines);
  ExpectTiming(exposure);
  const int32_t expected = c.value != 0 ? c.value : 600;
  EXPECT_EQ(camera::FramePipelineTestPeer::Analog(camera).nExposure, expected);
  EXPECT_EQ(camera.Driver()->GetExposure(), expected);
  EXPECT_EQ(Codes(), c.value != 0 ? std::vector<int32_t>{} : std::vector<int32_t>{ErrParameter});
}

// 1000 / 53.333 is 18.75, so 18 lines and the value 1252 - 18 = 1234. Truncation goes toward zero:
// -1 becomes 0 lines and is accepted, while -100 becomes -1 and is refused. At the upper end 1250
// lines give 2, the smallest accepted value. INT_MAX shows the single precision period, since
// exact division would give 40265318 lines.
INSTANTIATE_TEST_SUITE_P(Cases, ExposureFromMicroseconds,
                         testing::Values(SetCase{1000, 18, 1234}, SetCase{0, 0, 1252},
                                         SetCase{53, 0, 1252}, SetCase{54, 1, 1251},
                                         SetCase{-1, 0, 1252}, SetCase{66667, 1250, 2},
                                         SetCase{66720, 1250, 2}, SetCase{66721, 1251, 0},
                                         SetCase{70000, 1312, 0}, SetCase{-100, -1, 0},
                                         SetCase{INT_MAX, 40265317, 0},
                                         SetCase{INT_MIN, -40265317, 0}));

struct GetCase {
  int32_t value;
  int32_t lines;
  int32_t microseconds;
};

class ExposureInMicroseconds : public testing::Test,
                               public SimulatedCamera,
                               public testing::WithParamInterface<GetCase> {};

// ((lines x 1920 + 200) x clock period) x 1000, truncated; values outside 0..1251 count as one
// line.
TEST_P(ExposureInMicroseconds, FollowsTheStoredValue) {
  const GetCase& c = GetParam();
  const camera::ExposureTime& exposure = CTavroTestPeer::Exposure(camera);
  // The block alone is written, so the time must come from the stored value and not from the
  // driver.
  camera::FramePipelineTestPeer::Analog(camera).nExposure = c.value;
  int32_t ok = 0;
  EXPECT_EQ(camera.GetRealExposureTime(&ok), c.microseconds);
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(camera::ExposureTimeTestPeer::RealExposureUs(exposure), c.microseconds);
  EXPECT_EQ(camera::ExposureTimeTestPeer::ExposureLines(exposure), c.lines);
  ExpectTiming(exposure);
  EXPECT_TRUE(Codes().empty());
}

// 1234 means 18 lines: 18 * 1920 + 200 = 34760 clocks, at 36 clocks a microsecond 965.6, cut to
// 965. 1252, which setting uses for 0 lines, is read as one line: 2120 clocks or 58 microseconds.
INSTANTIATE_TEST_SUITE_P(Cases, ExposureInMicroseconds,
                         testing::Values(GetCase{1234, 18, 965}, GetCase{1152, 100, 5338},
                                         GetCase{2, 1250, 66672}, GetCase{0, 1252, 66778},
                                         GetCase{1251, 1, 58}, GetCase{1252, 1, 58},
                                         GetCase{-5, 1, 58}));

TEST(ExposureWithoutDriver, ReportsOneAndClearsTheSuccessFlag) {
  CTavro camera;
  camera::FramePipelineTestPeer::Analog(camera).nExposure = 1234;
  int32_t ok = 1;
  EXPECT_EQ(camera.GetRealExposureTime(&ok), 0);
  EXPECT_EQ(ok, 0);
  // The success flag is optional; the error is reported without it too.
  EXPECT_EQ(camera.GetRealExposureTime(nullptr), 0);
  EXPECT_EQ(camera.SetRealExposureTime(1000), 0);
  EXPECT_EQ(camera::FramePipelineTestPeer::Analog(camera).nExposure, 1234);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(camera.TakeLastError(), ErrNotAvailable);
  EXPECT_EQ(camera.TakeLastError(), 0);
}

TEST(CameraInfoWithoutDriver, ReportsOneAndLeavesTheRecord) {
  CTavro camera;
  CAMERAINFO info{};
  // The size is filled in properly, so the missing driver is the one reason left for the failure.
  info.nSize = sizeof info;
  EXPECT_EQ(camera.GetCameraInfo(&info), 0);
  EXPECT_EQ(info.nSensorWidth, 0);
  EXPECT_EQ(camera.TakeLastError(), ErrNotAvailable);
}

class CameraInformation : public testing::Test, public SimulatedCamera {};

TEST_F(CameraInformation, ALargerRecordIsFilledUpToItsNinthField) {
  struct {
    CAMERAINFO info;
    // Lies directly behind the record, so a write past its end would destroy the 0x5A pattern.
    int32_t beyond;
  } record;
  std::memset(&record, 0x5A, sizeof record);
  // 40 bytes have room for ten 32-bit values, one more than the nine fields that get filled. The
  // caller's size itself must also survive the call.
  record.info.nSize = 40;
  EXPECT_EQ(camera.GetCameraInfo(&record.info), 1);
  EXPECT_EQ(record.info.nSize, 40);
  EXPECT_EQ(record.info.nMaxExposure, 1252);
  EXPECT_EQ(record.beyond, 0x5A5A5A5A);
  EXPECT_TRUE(Codes().empty());
}

}  // namespace
