// What a capture window shows: through any window, a still scene gives the same part of the
// picture as a full-frame snapshot, at even and odd offsets, in every kind of colour mode.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "capture_fixture.h"
#include "platform/camsim/camsim_control.h"
#include "support/isolation.h"

namespace {

using tv::camsim::CameraAt;

constexpr int kSensorWidth = 1600;
constexpr int kSensorHeight = 1200;

// The scene's colour at a sensor position, 8 bits per channel: red falling from left to right,
// blue rising from top to bottom, green in a small irregular pattern, so that a picture shifted by
// a line or a column, or with red, green and blue mixed up, does not match.
struct Rgb {
  int red, green, blue;
};
Rgb SceneColour(int x, int y) {
  return {230 - x / 10, 60 + ((x / 3 + y / 2) % 5) * 25, 30 + y / 7};
}

// The scene as a binary PPM file of sensor size, so the simulator takes it pixel for pixel.
std::string WriteScene() {
  const std::string path = tavro::test::ProcessTempDir() + "/window_scene.ppm";
  std::FILE* file = std::fopen(path.c_str(), "wb");
  EXPECT_NE(file, nullptr);
  if (file == nullptr) return path;
  std::fprintf(file, "P6 %d %d 255\n", kSensorWidth, kSensorHeight);
  std::vector<uint8_t> row(size_t{3} * kSensorWidth);
  for (int y = 0; y < kSensorHeight; ++y) {
    for (int x = 0; x < kSensorWidth; ++x) {
      const Rgb c = SceneColour(x, y);
      row[3 * x] = static_cast<uint8_t>(c.red);
      row[3 * x + 1] = static_cast<uint8_t>(c.green);
      row[3 * x + 2] = static_cast<uint8_t>(c.blue);
    }
    std::fwrite(row.data(), 1, row.size(), file);
  }
  std::fclose(file);
  return path;
}

tv::camsim::Config StillScene() {
  tv::camsim::Config config;
  config.rate = tv::camsim::Rate::kMax;
  config.scene = tv::camsim::Scene::Picture(WriteScene());
  return config;
}

struct Window {
  int x, y, width, height;
};

// A snapshot in memory order, the top of the picture first.
struct Snapshot {
  int width = 0, height = 0, stride = 0;
  int pixelBytes = 1, channelBytes = 1;
  std::vector<uint8_t> bytes;

  int32_t At(int x, int y, int c) const {
    const uint8_t* p = &bytes[y * stride + x * pixelBytes + c * channelBytes];
    return channelBytes == 1 ? p[0] : (p[0] | p[1] << 8);
  }
};

struct ModeCase {
  const char* name;
  int32_t bits;  // Tavro_SetColorMode
  int channels;  // channels the picture filters and the demosaic write (3 for colour)
  int pixelBytes;
  int channelBytes;
};

class WindowPicture : public capture_test::OpenCamera,
                      public testing::WithParamInterface<ModeCase> {
 protected:
  WindowPicture() {
    TvRegDeleteKey("Software\\Halvern\\Tavro518QXRQTSdk");  // first-run settings: neutral filters
    tv::camsim::Configure(StillScene());
  }

  void SetUp() override {
    capture_test::OpenCamera::SetUp();
    ASSERT_EQ(Tavro_SetPreviewWindow(handle, nullptr, 0, 0, 0, 0), 1);
    ASSERT_EQ(Tavro_SetColorMode(handle, GetParam().bits), 1);
  }

  Snapshot Snap(const Window& w) {
    const ModeCase& mode = GetParam();
    EXPECT_EQ(
        Tavro_SetCaptureWindowEx(handle, kSensorWidth, w.x, w.width, kSensorHeight, w.y, w.height),
        1);
    Snapshot s;
    s.width = w.width;
    s.height = w.height;
    s.stride = (w.width * mode.pixelBytes + 3) & ~3;
    s.pixelBytes = mode.pixelBytes;
    s.channelBytes = mode.channelBytes;
    s.bytes.resize(static_cast<size_t>(s.stride) * w.height);
    EXPECT_EQ(Tavro_SnapShot(handle, s.bytes.data(), static_cast<int32_t>(s.bytes.size()), 1), 1);
    return s;
  }
};

// Raw grey modes pass every sample on as it is: the window equals the full frame's region
// exactly. The colour modes demosaic: the two outer rows and columns of a frame are estimated
// from fewer neighbours, so inside that border the window equals the full frame's region.
TEST_P(WindowPicture, EachWindowShowsTheSameRegionAsTheFullFrame) {
  const ModeCase& mode = GetParam();
  const Snapshot full = Snap({0, 0, kSensorWidth, kSensorHeight});
  ASSERT_TRUE(Codes().empty());
  const int border = mode.channels == 1 ? 0 : 2;
  for (const Window& w : {Window{400, 300, 800, 600}, Window{1, 1, 171, 101},
                          Window{0, 1197, 1600, 3}, Window{1596, 1195, 4, 5}}) {
    SCOPED_TRACE(testing::Message()
                 << w.width << " x " << w.height << " at " << w.x << ", " << w.y);
    // Fewer than four lines or columns are not demosaiced: only the raw modes show them.
    if (mode.channels > 1 && (w.width < 4 + border || w.height < 4 + border)) continue;
    const Snapshot part = Snap(w);
    ASSERT_TRUE(Codes().empty());
    int mismatches = 0;
    for (int y = border; y < w.height - border; ++y) {
      for (int x = border; x < w.width - border; ++x) {
        for (int c = 0; c < mode.channels; ++c) {
          if (part.At(x, y, c) != full.At(w.x + x, w.y + y, c) && ++mismatches <= 5) {
            ADD_FAILURE() << "pixel " << x << ", " << y << " channel " << c << ": "
                          << part.At(x, y, c) << " instead of " << full.At(w.x + x, w.y + y, c);
          }
        }
      }
    }
    EXPECT_EQ(mismatches, 0);
  }
}

// At an odd column and line the window's first sample is blue, not green: the demosaic follows,
// and red, green and blue come out as the scene has them.
using WindowColours = WindowPicture;

TEST_P(WindowColours, AreRightAtAnOddOffset) {
  const ModeCase& mode = GetParam();
  const Window w{1, 1, 171, 101};
  const Snapshot part = Snap(w);
  ASSERT_TRUE(Codes().empty());
  const int scale = mode.channelBytes == 1 ? 1 : 4;  // 10-bit channels
  for (int y = 10; y < w.height - 10; y += 20) {
    for (int x = 10; x < w.width - 10; x += 20) {
      // The demosaic estimates the colour half a sample up and left of the sample.
      const Rgb expected = SceneColour(w.x + x, w.y + y);
      // Channels in blue, green, red order; green varies from sample to sample, so only red and
      // blue, which the scene changes slowly, are compared closely.
      EXPECT_NEAR(part.At(x, y, 2), expected.red * scale, 3 * scale) << x << ", " << y;
      EXPECT_NEAR(part.At(x, y, 0), expected.blue * scale, 3 * scale) << x << ", " << y;
      EXPECT_GE(part.At(x, y, 1), 50 * scale) << x << ", " << y;
      EXPECT_LE(part.At(x, y, 1), 170 * scale) << x << ", " << y;
    }
  }
}

const ModeCase kGreyModes[] = {{"Grey8", 8, 1, 1, 1}, {"Grey10", 16, 1, 2, 2}};
const ModeCase kColourModes[] = {{"Colour24", 24, 3, 3, 1},
                                 {"Colour32", 32, 3, 4, 1},
                                 {"Colour48", 48, 3, 6, 2},
                                 {"Colour64", 64, 3, 8, 2}};
std::string ModeName(const testing::TestParamInfo<ModeCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Grey, WindowPicture, testing::ValuesIn(kGreyModes), ModeName);
INSTANTIATE_TEST_SUITE_P(Colour, WindowPicture, testing::ValuesIn(kColourModes), ModeName);
INSTANTIATE_TEST_SUITE_P(Colour, WindowColours, testing::ValuesIn(kColourModes), ModeName);

using WindowTransfer = capture_test::OpenCamera;

// Fewer lines are read out for a window nearer the top: a 1600 x 300 window from the first line
// is a quarter of the full frame, which is what makes its frames come faster.
TEST_F(WindowTransfer, AWindowIsReadOutDownToItsLastLineOnly) {
  struct Case {
    Window window;
    uint32_t lines;
  } cases[] = {{{0, 0, 1600, 1200}, 1200},
               {{0, 0, 1600, 300}, 300},
               {{400, 300, 800, 600}, 900},
               {{0, 1197, 1600, 3}, 1200}};
  for (const Case& c : cases) {
    ASSERT_EQ(Tavro_SetCaptureWindowEx(handle, kSensorWidth, c.window.x, c.window.width,
                                       kSensorHeight, c.window.y, c.window.height),
              1);
    // The sample count is rounded up to whole blocks of 1024: at most one line more.
    EXPECT_EQ(CameraAt(0).FrameSamples() / kSensorWidth, c.lines);
    EXPECT_EQ(Tavro_SnapShot(handle, nullptr, 0, 0), 1);
  }
  EXPECT_TRUE(Codes().empty());
}

// The driver takes no window of fewer than three lines.
TEST_F(WindowTransfer, TwoLinesAreRefusedWithSeven) {
  EXPECT_EQ(Tavro_SetCaptureWindowEx(handle, kSensorWidth, 0, 1600, kSensorHeight, 1198, 2), 0);
  EXPECT_EQ(Codes(), std::vector<int32_t>{ErrCaptureWindow});
}

}  // namespace
