// The preview window: where it is made, its class, and how frames are drawn into it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <regex>
#include <thread>

#include "acquisition_camera.h"
#include "platform/scoped_env.h"
#include "platform/window/window.h"

namespace {

using tavro::test::AcquisitionCamera;
using tavro::test::HasDetail;
using tavro::test::ScopedEnv;

constexpr int kWidth = 64;
constexpr int kHeight = 48;
// The frame the platform puts around a client area of the top-level style: 8-pixel borders and a
// 23-pixel caption.
constexpr int kFrameWidth = 16;
constexpr int kFrameHeight = 39;

// One pixel as blue, green, red.
struct Bgr {
  uint8_t b, g, r;
  bool operator==(const Bgr&) const = default;
};

Bgr SurfacePixel(const tv::SurfaceCopy& surface, int x, int y) {
  const uint8_t* p = surface.pixels.data() + y * surface.stride + 3 * x;
  return {p[0], p[1], p[2]};
}

// A pixel of an image at stored row, column: 24-bit colour, or 8-bit grey through the grey table.
Bgr ImagePixel(const CDibImage& image, int x, int storedRow) {
  const uint8_t* p = image.Bits() + storedRow * image.Stride() + x * image.BytesPerPixel();
  return image.BitCount() == 8 ? Bgr{p[0], p[0], p[0]} : Bgr{p[0], p[1], p[2]};
}

tv::SurfaceCopy Surface(HWND window) {
  tv::SurfaceCopy surface;
  EXPECT_TRUE(tv::ReadWindowSurface(window, &surface));
  return surface;
}

class PreviewWindows : public testing::Test, public AcquisitionCamera {
 protected:
  PreviewWindows() : PreviewWindows(kWidth, kHeight) {}
  PreviewWindows(int width, int height) : AcquisitionCamera(width, height) {
    // The placement after initialisation: a top-level window of the capture size.
    CTavroTestPeer::Preview(camera).Place(nullptr, {0, 0, width, height});
  }

  // A processed frame in the images, then drawn as the worker draws it.
  void ShootAndDraw() {
    ASSERT_EQ(camera.SnapShot(nullptr, 0, 0), 1);
    tv::CsLock lock(camera::FramePipelineTestPeer::FrameLock(camera));
    camera.DrawFrame();
  }

  // Every pixel of the window shows the source at 1:1, memory row 0 at the top.
  void ExpectOneToOne(const CDibImage& source) {
    ASSERT_TRUE(HasDetail(source));
    const tv::SurfaceCopy surface = Surface(camera::PreviewWindowTestPeer::Window(camera));
    ASSERT_EQ(surface.width, source.Width());
    ASSERT_EQ(surface.height, source.Height());
    for (int y = 0; y < surface.height; ++y) {
      for (int x = 0; x < surface.width; ++x) {
        ASSERT_EQ(SurfacePixel(surface, x, y), ImagePixel(source, x, y)) << x << ", " << y;
      }
    }
  }

  // Every pixel of the window shows the nearest source pixel, memory row 0 at the top: the
  // scaling turns the rows over into the display image, which the window shows bottom-up.
  void ExpectScaled(const CDibImage& source) {
    ASSERT_TRUE(HasDetail(source));
    const tv::SurfaceCopy surface = Surface(camera::PreviewWindowTestPeer::Window(camera));
    const float xScale = static_cast<float>(source.Width()) / surface.width;
    const float yScale = static_cast<float>(source.Height()) / surface.height;
    for (int y = 0; y < surface.height; ++y) {
      const int displayRow = surface.height - 1 - y;
      const int storedRow = source.Height() - 1 -
                            std::min(static_cast<int>(displayRow * yScale), source.Height() - 1);
      for (int x = 0; x < surface.width; ++x) {
        const int column = std::min(static_cast<int>(x * xScale), source.Width() - 1);
        ASSERT_EQ(SurfacePixel(surface, x, y), ImagePixel(source, column, storedRow))
            << x << ", " << y;
      }
    }
  }
};

TEST_F(PreviewWindows, TheDefaultTopLevelWindowHasTheCaptureSizeAndIsCentred) {
  // The placement's own values are not used for a top-level window, only that it is set.
  CTavroTestPeer::Preview(camera).Place(nullptr, {5, 6, 7, 8});
  ASSERT_EQ(camera.OpenPreviewWindow(), 1);
  const HWND window = camera::PreviewWindowTestPeer::Window(camera);
  ASSERT_NE(window, nullptr);
  ASSERT_NE(camera::PreviewWindowTestPeer::DeviceContext(camera), nullptr);
  EXPECT_EQ(tv::GetWindowTitle(window), "Active Window");
  EXPECT_EQ(tv::GetWindowStyle(window), 0x16CF0000u);
  EXPECT_EQ(tv::GetParentWindow(window), nullptr);
  EXPECT_TRUE(tv::IsWindowVisible(window));
  tv::Rect client{}, outer{};
  ASSERT_TRUE(tv::GetClientRect(window, &client));
  ASSERT_TRUE(tv::GetWindowRect(window, &outer));
  EXPECT_EQ(client.Width(), kWidth);
  EXPECT_EQ(client.Height(), kHeight);
  const int screenWidth = tv::GetSystemMetrics(tv::kSmCxScreen);
  const int screenHeight = tv::GetSystemMetrics(tv::kSmCyScreen);
  EXPECT_EQ(outer.left, (screenWidth - kWidth - kFrameWidth) / 2);
  EXPECT_EQ(outer.top, (screenHeight - kHeight - kFrameHeight) / 2);
  EXPECT_EQ(outer.Width(), kWidth + kFrameWidth);
  EXPECT_EQ(outer.Height(), kHeight + kFrameHeight);
  EXPECT_TRUE(Codes().empty());
}

TEST_F(PreviewWindows, OnAScreenSmallerThanTheWindowItStartsAtZero) {
  const ScopedEnv screen("TAVRO_SCREEN", std::to_string(kWidth + kFrameWidth + 40) + "x50");
  ASSERT_EQ(camera.OpenPreviewWindow(), 1);
  tv::Rect outer{};
  ASSERT_TRUE(tv::GetWindowRect(camera::PreviewWindowTestPeer::Window(camera), &outer));
  EXPECT_EQ(outer.left, 20);
  EXPECT_EQ(outer.top, 0);
}

TEST_F(PreviewWindows, EachWindowHasAClassOfItsOwnNamedAfterTheCamera) {
  ASSERT_EQ(camera.OpenPreviewWindow(), 1);
  const std::string name = camera::PreviewWindowTestPeer::ClassName(camera);
  char prefix[32];
  std::snprintf(prefix, sizeof prefix, "VideoRenderer_%08x_",
                static_cast<unsigned>(reinterpret_cast<uintptr_t>(&camera)));
  EXPECT_TRUE(std::regex_match(name, std::regex(std::string(prefix) + "[0-9a-f]{8}"))) << name;
  EXPECT_TRUE(tv::IsWindowClassRegistered(name));
}

// The earlier window and its class would otherwise be left behind, out of reach.
TEST_F(PreviewWindows, OpeningAgainReplacesTheWindowAndItsClass) {
  ASSERT_EQ(camera.OpenPreviewWindow(), 1);
  const HWND first = camera::PreviewWindowTestPeer::Window(camera);
  const std::string firstClass = camera::PreviewWindowTestPeer::ClassName(camera);
  ASSERT_EQ(camera.OpenPreviewWindow(), 1);
  EXPECT_FALSE(tv::IsWindow(first));
  EXPECT_FALSE(tv::IsWindowClassRegistered(firstClass));
  EXPECT_TRUE(tv::IsWindow(camera::PreviewWindowTestPeer::Window(camera)));
  EXPECT_NE(camera::PreviewWindowTestPeer::ClassName(camera), firstClass);

  const HWND second = camera::PreviewWindowTestPeer::Window(camera);
  const std::string secondClass = camera::PreviewWindowTestPeer::ClassName(camera);
  ASSERT_EQ(camera.Close(), 1);
  EXPECT_FALSE(tv::IsWindow(second));
  EXPECT_FALSE(tv::IsWindowClassRegistered(secondClass));
  EXPECT_EQ(camera::PreviewWindowTestPeer::Window(camera), nullptr);
  EXPECT_EQ(camera::PreviewWindowTestPeer::DeviceContext(camera), nullptr);
  EXPECT_STREQ(camera::PreviewWindowTestPeer::ClassName(camera), "");
}

TEST_F(PreviewWindows, NoParentAndNoPlacementMeansNoWindow) {
  ASSERT_EQ(camera.SetPreviewWindow(nullptr, 0, 0, 0, 0), 1);
  ASSERT_EQ(camera.Preview(), 1);
  EXPECT_EQ(camera::PreviewWindowTestPeer::Window(camera), nullptr);
  EXPECT_STREQ(camera::PreviewWindowTestPeer::ClassName(camera), "");
  EXPECT_EQ(camera::AcquisitionTestPeer::Mode(camera).load(), CTavro::kModePreview);
}

TEST_F(PreviewWindows, AWindowWithoutDeviceContextIsCodeFour) {
  const int quota = tv::SetGdiHandleQuota(tv::GdiHandleCount());
  const int result = camera.Preview();
  tv::SetGdiHandleQuota(quota);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(Codes(), std::vector<int32_t>{ErrWindowOrPreset});
  EXPECT_EQ(camera::AcquisitionTestPeer::Mode(camera).load(), CTavro::kModeIdle);
}

TEST_F(PreviewWindows, AtCaptureSizeTheFrameIsOneCopyTurnedOver) {
  CTavroTestPeer::SetColorModeIndex(camera, 2);
  ASSERT_EQ(camera.OpenPreviewWindow(), 1);
  const uint64_t before = tv::WindowDrawCount(camera::PreviewWindowTestPeer::Window(camera));
  ShootAndDraw();
  EXPECT_EQ(tv::WindowDrawCount(camera::PreviewWindowTestPeer::Window(camera)), before + 1);
  ExpectOneToOne(*camera::FramePipelineTestPeer::Image24(camera));
  // The display image, sized by the preparation, is not used.
  EXPECT_FALSE(HasDetail(*camera::PreviewWindowTestPeer::DisplayImage(camera)));
}

// The 32, 48 and 64-bit images are shown through their 24-bit conversion.
TEST_F(PreviewWindows, DeepColourModesAreShownThroughTheTwentyFourBitImage) {
  for (const int32_t bits : {32, 48, 64}) {
    ASSERT_EQ(camera.SetColorMode(bits), 1);
    ASSERT_EQ(camera.OpenPreviewWindow(), 1);
    ShootAndDraw();
    ExpectOneToOne(*camera::FramePipelineTestPeer::Image24(camera));
  }
}

// Without a window to draw in (none opened, or one hidden), the deep modes' pictures are not
// converted for it: the 8 and 24-bit images keep what they had. A visible window gets them.
TEST_F(PreviewWindows, OnlyAWindowToDrawInHasThePictureConvertedForIt) {
  enum class Window { kNone, kHidden, kVisible };
  for (const Window window : {Window::kNone, Window::kHidden, Window::kVisible}) {
    for (const int32_t bits : {16, 32, 48, 64}) {
      ASSERT_EQ(camera.SetColorMode(bits), 1);
      if (window != Window::kNone) {
        ASSERT_EQ(camera.OpenPreviewWindow(), 1);
        ASSERT_TRUE(tv::ShowWindow(camera::PreviewWindowTestPeer::Window(camera),
                                   window == Window::kVisible));
      }
      ShootAndDraw();
      const CDibImage& picture = bits == 16 ? *camera::FramePipelineTestPeer::Image8(camera)
                                            : *camera::FramePipelineTestPeer::Image24(camera);
      std::memset(picture.Bits(), 0x5A, static_cast<size_t>(picture.PixelBytes()));
      {
        tv::CsLock lock(camera::FramePipelineTestPeer::FrameLock(camera));
        camera.DrawFrame();
      }
      const bool untouched = std::all_of(picture.Bits(), picture.Bits() + picture.PixelBytes(),
                                         [](uint8_t byte) { return byte == 0x5A; });
      EXPECT_EQ(untouched, window != Window::kVisible)
          << bits << " bits, window " << static_cast<int>(window);
    }
  }
}

// The 16-bit grey picture is converted into the 8-bit image and always scaled into the display
// image, also at 1:1; the 8-bit grey picture at 1:1 is not.
TEST_F(PreviewWindows, SixteenBitGreyAlwaysGoesThroughTheDisplayImage) {
  ASSERT_EQ(camera.SetColorMode(16), 1);
  ASSERT_EQ(camera.OpenPreviewWindow(), 1);
  ShootAndDraw();
  const CDibImage& display = *camera::PreviewWindowTestPeer::DisplayImage(camera);
  ASSERT_TRUE(HasDetail(display));
  EXPECT_EQ(display.BitCount(), 8);
  EXPECT_EQ(display.Width(), kWidth);
  const CDibImage& grey = *camera::FramePipelineTestPeer::Image8(camera);
  for (int row = 0; row < kHeight; ++row) {
    EXPECT_TRUE(std::equal(grey.Bits() + row * grey.Stride(),
                           grey.Bits() + row * grey.Stride() + kWidth,
                           display.Bits() + (kHeight - 1 - row) * display.Stride()))
        << "row " << row;
  }
  ExpectOneToOne(grey);

  ASSERT_EQ(camera.SetColorMode(8), 1);
  ASSERT_EQ(camera.OpenPreviewWindow(), 1);
  ShootAndDraw();
  EXPECT_FALSE(HasDetail(*camera::PreviewWindowTestPeer::DisplayImage(camera)));
  ExpectOneToOne(*camera::FramePipelineTestPeer::Image8(camera));
}

TEST_F(PreviewWindows, AHiddenWindowDrawsNothing) {
  ASSERT_EQ(camera.OpenPreviewWindow(), 1);
  ASSERT_TRUE(tv::ShowWindow(camera::PreviewWindowTestPeer::Window(camera), false));
  const uint64_t before = tv::WindowDrawCount(camera::PreviewWindowTestPeer::Window(camera));
  ShootAndDraw();
  EXPECT_EQ(tv::WindowDrawCount(camera::PreviewWindowTestPeer::Window(camera)), before);
}

TEST_F(PreviewWindows, AResizedWindowGetsADisplayImageOfItsNewSize) {
  ASSERT_EQ(camera.OpenPreviewWindow(), 1);
  tv::Rect outer{};
  ASSERT_TRUE(tv::GetWindowRect(camera::PreviewWindowTestPeer::Window(camera), &outer));
  ASSERT_TRUE(tv::MoveWindow(camera::PreviewWindowTestPeer::Window(camera), outer.left, outer.top,
                             100 + kFrameWidth, 70 + kFrameHeight));
  ShootAndDraw();
  EXPECT_EQ(camera::PreviewWindowTestPeer::DisplayImage(camera)->Width(), 100);
  EXPECT_EQ(camera::PreviewWindowTestPeer::DisplayImage(camera)->Height(), 70);
  EXPECT_EQ(camera::PreviewWindowTestPeer::DisplayImage(camera)->BitCount(), 24);
  ExpectScaled(*camera::FramePipelineTestPeer::Image24(camera));
}

// The worker draws each frame; Close takes the frame lock before it releases the window's
// device context and destroys the window, so a frame being drawn never meets a released one.
TEST_F(PreviewWindows, TheWorkerDrawsEveryFrameAndCloseWaitsForTheFrameLock) {
  ASSERT_EQ(camera.Preview(), 1);
  const HWND window = camera::PreviewWindowTestPeer::Window(camera);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (tv::WindowDrawCount(window) < 3 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_GE(tv::WindowDrawCount(window), 3u);

  camera::FramePipelineTestPeer::FrameLock(camera).Enter();
  ExpectOneToOne(*camera::FramePipelineTestPeer::Image24(camera));
  std::thread closer([this] { camera.Close(); });
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_TRUE(tv::IsWindow(window));
  camera::FramePipelineTestPeer::FrameLock(camera).Leave();
  closer.join();
  EXPECT_FALSE(tv::IsWindow(window));
  EXPECT_EQ(camera::AcquisitionTestPeer::Mode(camera).load(), CTavro::kModeIdle);
  EXPECT_TRUE(Codes().empty());
}

class ChildPreviewWindow : public PreviewWindows {
 protected:
  ChildPreviewWindow() : PreviewWindows(128, 96) {}
  void SetUp() override {
    parent = TvCreateWindow(nullptr, 0, 0, 400, 300, "application");
    ASSERT_NE(parent, nullptr);
  }
  void TearDown() override {
    camera.Close();
    TvDestroyWindow(parent);
  }
  HWND parent = nullptr;
};

TEST_F(ChildPreviewWindow, GetsThePlacementAndTheFrameScaledByNearestNeighbour) {
  ASSERT_EQ(camera.SetPreviewWindow(parent, 10, 20, 320, 240), 1);
  ASSERT_EQ(camera.OpenPreviewWindow(), 1);
  const HWND child = camera::PreviewWindowTestPeer::Window(camera);
  EXPECT_EQ(tv::GetParentWindow(child), parent);
  EXPECT_EQ(tv::GetWindowTitle(child), "ActiveMovie Window");
  EXPECT_EQ(tv::GetWindowStyle(child), 0x52000000u);
  EXPECT_EQ(tv::GetWindowChildId(child), 6540);
  tv::Rect outer{};
  ASSERT_TRUE(tv::GetWindowRect(child, &outer));
  EXPECT_EQ(outer.left, 10);
  EXPECT_EQ(outer.top, 20);
  EXPECT_EQ(outer.Width(), 320);
  EXPECT_EQ(outer.Height(), 240);

  ShootAndDraw();
  EXPECT_EQ(camera::PreviewWindowTestPeer::DisplayImage(camera)->Width(), 320);
  EXPECT_EQ(camera::PreviewWindowTestPeer::DisplayImage(camera)->Height(), 240);
  ExpectScaled(*camera::FramePipelineTestPeer::Image24(camera));
}

TEST_F(ChildPreviewWindow, GreyFramesAreScaledThroughAGreyDisplayImage) {
  CTavroTestPeer::SetColorModeIndex(camera, 0);
  ASSERT_EQ(camera.SetPreviewWindow(parent, 0, 0, 50, 30), 1);
  ASSERT_EQ(camera.OpenPreviewWindow(), 1);
  ShootAndDraw();
  EXPECT_EQ(camera::PreviewWindowTestPeer::DisplayImage(camera)->BitCount(), 8);
  ExpectScaled(*camera::FramePipelineTestPeer::Image8(camera));
}

}  // namespace
