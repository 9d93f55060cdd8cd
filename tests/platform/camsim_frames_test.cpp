#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>

#include "camsim_test_link.h"
#include "support/isolation.h"

namespace camsim_test {
namespace {

using tv::camsim::Config;
using tv::camsim::Rate;
using tv::camsim::Scene;

constexpr uint32_t kFullFrame = 1600 * 1200;

uint16_t Word(const std::vector<uint8_t>& frame, size_t sample) {
  return uint16_t(frame[2 * sample] | frame[2 * sample + 1] << 8);
}

class FrameTest : public SimulatorTest {
 protected:
  void UseScene(Scene scene, Rate rate = Rate::kMax) {
    Reconfigure(Config{{0}, rate, std::move(scene), 0});
    link = std::make_unique<CameraLink>();
    ASSERT_TRUE(link->IsOpen());
    ASSERT_TRUE(SetExposureAndGain(*link, 2, 512));  // a fresh camera's settings
  }
  // Programs the frame and the sample width, then reads one frame of the matching size.
  std::vector<uint8_t> Frame(uint32_t samples, bool sixteenBit) {
    EXPECT_TRUE(link->SendAll({FrameSize(samples), PortWrite(14, sixteenBit ? 1 : 0)}));
    std::vector<uint8_t> frame;
    uint32_t returned = 0;
    const uint32_t bytes = samples * (sixteenBit ? 2 : 1);
    EXPECT_TRUE(link->RequestFrame(&frame, bytes, &returned));
    EXPECT_EQ(returned, bytes);
    return frame;
  }

  std::unique_ptr<CameraLink> link;
};

TEST_F(FrameTest, FrameSizeAndSampleWidthAreHonoured) {
  UseScene(Scene::Uniform(600));
  struct Case {
    uint32_t samples;
    bool sixteenBit;
  } cases[] = {{kFullFrame, false}, {kFullFrame, true}, {3072, false}, {1024, true}};
  for (const Case& c : cases) {
    const std::vector<uint8_t> frame = Frame(c.samples, c.sixteenBit);
    ASSERT_EQ(frame.size(), c.samples * (c.sixteenBit ? 2u : 1u));
    if (c.sixteenBit) {
      EXPECT_EQ(Word(frame, 0), 600);
      EXPECT_EQ(Word(frame, c.samples - 1), 600);
    } else {
      EXPECT_EQ(frame.front(), 150);
      EXPECT_EQ(frame.back(), 150);
    }
  }
  EXPECT_EQ(Camera().FramesDelivered(), 4u);
}

TEST_F(FrameTest, SamplesFollowTheBayerLayout) {
  UseScene(Scene::Uniform(100, 500, 900));
  const std::vector<uint8_t> frame = Frame(1600 * 4, true);
  // even lines green, red, ...; odd lines blue, green, ...
  EXPECT_EQ(Word(frame, 0), 500);
  EXPECT_EQ(Word(frame, 1), 100);
  EXPECT_EQ(Word(frame, 1600), 900);
  EXPECT_EQ(Word(frame, 1601), 500);
  EXPECT_EQ(Word(frame, 2 * 1600 + 7), 100);
  EXPECT_EQ(Word(frame, 3 * 1600 + 6), 900);
}

TEST_F(FrameTest, BrightnessFollowsExposureLinesAndGain) {
  UseScene(Scene::Uniform(800));
  struct Case {
    uint32_t exposure, gain;
    uint16_t level;
  } cases[] = {
      {2, 512, 800},    // fresh settings: the scene's own level
      {627, 512, 400},  // half the exposure lines
      {2, 256, 400},    // half the gain
      {2, 1024, 0},     // gain has 10 bits: 1024 reaches the sensor as 0
      {2, 1023, 1023},  // clipped at full scale
      {1252, 512, 0},   // no exposure lines
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(SetExposureAndGain(*link, c.exposure, c.gain));
    const std::vector<uint8_t> frame = Frame(2048, true);
    EXPECT_EQ(Word(frame, 0), c.level) << "exposure " << c.exposure << " gain " << c.gain;
    EXPECT_EQ(Word(frame, 1601), Word(frame, 0));
  }
  ASSERT_TRUE(SetExposureAndGain(*link, 2, 512));
  EXPECT_EQ(Frame(2048, false)[0], 200) << "8-bit samples carry bits 2..9";
}

TEST_F(FrameTest, ReadWithoutFrameRequestFails) {
  UseScene(Scene::Uniform(10));
  ASSERT_TRUE(link->Send(FrameSize(1024)));
  std::vector<uint8_t> frame(1024);
  uint32_t returned = 7;
  EXPECT_FALSE(link->Pipe(tv::kIoctlPipeInDirect, 2, frame.data(), 1024, &returned));
  EXPECT_EQ(returned, 0u);
  // A prepare drops a request that was not read yet.
  ASSERT_TRUE(link->SendAll({MakePacket({0x02}), MakePacket({0x01})}));
  EXPECT_FALSE(link->Pipe(tv::kIoctlPipeInDirect, 2, frame.data(), 1024, &returned));
  EXPECT_EQ(Camera().FramesDelivered(), 0u);
}

TEST_F(FrameTest, ReadOfAnotherLengthThanTheFrame) {
  UseScene(Scene::Uniform(400));
  ASSERT_TRUE(link->SendAll({FrameSize(2048), PortWrite(14, 1)}));
  std::vector<uint8_t> frame;
  uint32_t returned = 0;
  // 8-bit length asked of a 16-bit frame: the frame does not fit, the transfer fails.
  EXPECT_FALSE(link->RequestFrame(&frame, 2048, &returned));
  EXPECT_EQ(returned, 0u);
  // A larger buffer receives the whole frame and is told how much came.
  ASSERT_TRUE(link->RequestFrame(&frame, 8192, &returned));
  EXPECT_EQ(returned, 4096u);
  EXPECT_EQ(Word(frame, 2047), 400);
  EXPECT_EQ(frame[4096], 0xEE) << "nothing is written past the frame";
}

TEST_F(FrameTest, MaxRateDeliversManyFullFrames) {
  UseScene(Scene::MovingBars());
  ASSERT_TRUE(link->SendAll({FrameSize(kFullFrame), PortWrite(14, 0)}));
  std::vector<uint8_t> frame;
  for (int i = 0; i < 40; ++i) {
    uint32_t returned = 0;
    ASSERT_TRUE(link->RequestFrame(&frame, kFullFrame, &returned));
    ASSERT_EQ(returned, kFullFrame);
  }
  EXPECT_EQ(Camera().FramesDelivered(), 40u);
}

TEST_F(FrameTest, SensorRateTakesAtLeastTheReadOutTime) {
  UseScene(Scene::Uniform(10), Rate::kSensor);
  ASSERT_TRUE(link->SendAll({FrameSize(kFullFrame), PortWrite(14, 0)}));
  std::vector<uint8_t> frame;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 3; ++i) {
    uint32_t returned = 0;
    ASSERT_TRUE(link->RequestFrame(&frame, kFullFrame, &returned));
  }
  // 1200 lines of 1920 clocks at 36 MHz are 64 ms per frame.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(192));
}

TEST_F(FrameTest, MovingChartMovesAndStillChartStays) {
  for (const bool moving : {true, false}) {
    UseScene(moving ? Scene::MovingBars() : Scene::StillBars());
    const std::vector<uint8_t> first = Frame(kFullFrame, false);
    const std::vector<uint8_t> second = Frame(kFullFrame, false);
    EXPECT_EQ(first != second, moving);
  }
}

TEST_F(FrameTest, MovingChartAdvancesEightColumnsAFrameAndComesRound) {
  constexpr uint32_t kLines = 2;  // one line of each Bayer phase
  UseScene(Scene::StillBars());
  const std::vector<uint8_t> still = Frame(1600 * kLines, true);
  UseScene(Scene::MovingBars());
  // 200 frames of 8 columns go once round the sensor; the 201st is the first again.
  for (uint32_t frame = 0; frame <= 200; ++frame) {
    const std::vector<uint8_t> moved = Frame(1600 * kLines, true);
    const uint32_t shift = frame * 8 % 1600;
    for (uint32_t line = 0; line < kLines; ++line) {
      for (uint32_t x = 0; x < 1600; ++x) {
        ASSERT_EQ(Word(moved, line * 1600 + x), Word(still, line * 1600 + (x + shift) % 1600))
            << "frame " << frame << " line " << line << " column " << x;
      }
    }
  }
}

TEST_F(FrameTest, ExposureChangesReachTheNextFrameOfAMovingChart) {
  UseScene(Scene::MovingBars());
  // Column 1 of the first line is a red site of the white bar for the first frames.
  EXPECT_EQ(Word(Frame(1600, true), 1), 768);
  ASSERT_TRUE(SetExposureAndGain(*link, 2, 256));
  EXPECT_EQ(Word(Frame(1600, true), 1), 384);
  EXPECT_EQ(Frame(1600, false)[1], 96) << "the sample width changes with the same exposure";
  ASSERT_TRUE(SetExposureAndGain(*link, 2, 512));
  EXPECT_EQ(Word(Frame(1600, true), 1), 768);
}

TEST_F(FrameTest, ChartHasBarsAboveAndARampBelow) {
  UseScene(Scene::StillBars());
  const std::vector<uint8_t> frame = Frame(kFullFrame, true);
  EXPECT_EQ(Word(frame, 1), 768) << "red site in the white bar";
  EXPECT_EQ(Word(frame, 1600), 768) << "blue site in the white bar";
  EXPECT_EQ(Word(frame, 1600 + 201 + 1600), 768) << "red site of the yellow bar, line 2";
  EXPECT_EQ(Word(frame, 1600 + 200), 0) << "blue site in the yellow bar";
  EXPECT_EQ(Word(frame, 1599), 0) << "black bar";
  EXPECT_EQ(Word(frame, 1000 * 1600 + 0), 0) << "ramp starts black";
  EXPECT_EQ(Word(frame, 1001 * 1600 + 1599), 1023) << "ramp ends at full scale";
}

// The wire carries only the sample count: any count is whole sensor lines from the first line
// and column on, the last line cut short.
TEST_F(FrameTest, AnySampleCountIsReadAsSensorLinesFromTheFirst) {
  UseScene(Scene::StillBars());
  const std::vector<uint8_t> frame = Frame(1600 * 3 + 202, true);
  struct Site {
    int line, x;
    uint16_t level;
    const char* what;
  } sites[] = {{1, 198, 768, "blue site in the white bar"},
               {1, 200, 0, "blue site in the yellow bar"},
               {2, 401, 0, "red site in the cyan bar"},
               {2, 1599, 0, "black bar, end of a line"},
               {3, 201, 768, "green site in the yellow bar, last line"},
               {3, 200, 0, "blue site in the yellow bar, last line"}};
  for (const Site& s : sites) {
    EXPECT_EQ(Word(frame, s.line * 1600 + s.x), s.level) << s.what;
  }
}

TEST_F(FrameTest, SubSamplingReadsEveryFourthLinePair) {
  UseScene(Scene::StillBars());
  ASSERT_TRUE(link->Send(SensorWrite(54, 9)));
  const std::vector<uint8_t> frame = Frame(1600 * 300, true);
  // Read-out line 200 is sensor line 800, the first line of the ramp (black at column 0);
  // without sub-sampling it would be in the white bar.
  EXPECT_EQ(Word(frame, 200 * 1600), 0);
  EXPECT_EQ(Word(frame, 199 * 1600), 768);
}

TEST_F(FrameTest, FrameBeyondTheSensorReadsZero) {
  UseScene(Scene::Uniform(300));
  const std::vector<uint8_t> frame = Frame(kFullFrame + 2048, true);
  EXPECT_EQ(Word(frame, kFullFrame - 1), 300);
  EXPECT_EQ(Word(frame, kFullFrame), 0);
}

// Red, green / blue, white: 2 x 2 pictures that the sensor sees scaled to cover it, each quadrant
// 800 x 600.
constexpr uint8_t kQuadrantPng[] = {
    0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44,
    0x52, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x08, 0x02, 0x00, 0x00, 0x00, 0xFD,
    0xD4, 0x9A, 0x73, 0x00, 0x00, 0x00, 0x12, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0xF8,
    0xCF, 0xC0, 0xC0, 0x00, 0xC2, 0x0C, 0xFF, 0x81, 0x00, 0x00, 0x1F, 0xEE, 0x05, 0xFB, 0x0B,
    0xD9, 0x68, 0x8B, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
const std::string kQuadrantPpm = std::string("P6\n# quadrants\n2 2\n255\n") +
                                 std::string("\xFF\0\0\0\xFF\0\0\0\xFF\xFF\xFF\xFF", 12);

std::string WriteFile(const std::string& name, const void* data, size_t size) {
  const std::string path = tavro::test::ProcessTempDir() + "/" + name;
  std::ofstream(path, std::ios::binary)
      .write(static_cast<const char*>(data), std::streamsize(size));
  return path;
}

TEST_F(FrameTest, PictureScenesAreScaledToTheSensorAndMosaicked) {
  const std::string paths[] = {
      WriteFile("quadrants.png", kQuadrantPng, sizeof kQuadrantPng),
      WriteFile("quadrants.ppm", kQuadrantPpm.data(), kQuadrantPpm.size())};
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    UseScene(Scene::Picture(path));
    const std::vector<uint8_t> frame = Frame(kFullFrame, true);
    EXPECT_EQ(Word(frame, 1), 1023) << "red site, red quadrant";
    EXPECT_EQ(Word(frame, 0), 0) << "green site, red quadrant";
    EXPECT_EQ(Word(frame, 800), 1023) << "green site, green quadrant";
    EXPECT_EQ(Word(frame, 600 * 1600 + 1600), 1023) << "blue site, blue quadrant";
    EXPECT_EQ(Word(frame, 600 * 1600 + 1601), 0) << "green site, blue quadrant";
    EXPECT_EQ(Word(frame, 1199 * 1600 + 1599), 1023) << "white quadrant";
  }
}

// A damaged PPM whose values pass its maximum (65535 with a maximum of 257) shows them at full
// scale, not wrapped past the 10 bits of a sample.
TEST_F(FrameTest, PictureValuesAboveTheMaximumCountAsTheMaximum) {
  const std::string ppm = std::string("P6\n1 1\n257\n") + std::string(6, '\xFF');
  UseScene(Scene::Picture(WriteFile("above.ppm", ppm.data(), ppm.size())));
  const std::vector<uint8_t> frame = Frame(kFullFrame, true);
  for (const size_t sample : {size_t{0}, size_t{1}, size_t{1600}, size_t{1200 * 1600 - 1}}) {
    EXPECT_EQ(Word(frame, sample), 1023) << sample;
  }
}

TEST_F(FrameTest, UnreadablePicturesAreRefused) {
  const std::string truncated = kQuadrantPpm.substr(0, kQuadrantPpm.size() - 3);
  const std::string paths[] = {
      tavro::test::ProcessTempDir() + "/missing.png",
      WriteFile("text.txt", "hello", 5),
      WriteFile("cut.ppm", truncated.data(), truncated.size()),
      WriteFile("cut.png", kQuadrantPng, 40),
      WriteFile("huge.ppm", "P6 99999999 99999999 255\n", 25),
  };
  for (const std::string& path : paths) {
    Config config{{0}, Rate::kMax, Scene::Picture(path), 0};
    EXPECT_THROW(tv::camsim::Configure(config), std::invalid_argument) << path;
  }
}

}  // namespace
}  // namespace camsim_test
