#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "camera/tavro_test_peer.h"
#include "dialogs/fake_filter_block.h"
#include "dialogs/filter_dialog.h"
#include "dialogs/filter_dialog_test_peer.h"
#include "imaging/bayer_conversion.h"
#include "imaging/dib_image.h"

namespace tavro::test {

// A camera object whose image buffers are sized by hand for one colour mode, as the preparation
// sizes them, with neutral picture settings: filters off, Bayer gains 100 %, Bayer mode 3, grey
// gains 128 and offsets 0, no mirroring, automatic exposure off. It has no driver.
class PipelineCamera {
 public:
  PipelineCamera() {
    CTavroTestPeer::Pipeline(camera).CreateImages();
    CTavroTestPeer::Preview(camera).CreateDisplayImage();
    FILTERBLOCK& filter = camera::FramePipelineTestPeer::Filter(camera);
    filter = {};
    filter.nBayerGainRed = filter.nBayerGainGreen = filter.nBayerGainBlue = 100;
    filter.nGamma = 100;
    filter.nBayerMode = 3;
    filter.nGrayGainR = filter.nGrayGainG1 = filter.nGrayGainG2 = filter.nGrayGainB = 128;
    camera::FramePipelineTestPeer::Analog(camera) = {};
  }

  // The buffers of the colour mode of that many bits per pixel, and the work image in the
  // format of its output image.
  void SizeFor(int bitsPerPixel, int width, int height) {
    struct ModeImages {
      int bits;
      std::vector<uint16_t> images;  // by their bits per pixel
    };
    const ModeImages kModes[] = {
        {8, {8, 24}},      {16, {16}},         {24, {8, 24}},
        {32, {8, 24, 32}}, {48, {16, 24, 48}}, {64, {16, 24, 64}},
    };
    for (int index = 0; index < 6; ++index) {
      if (kModes[index].bits != bitsPerPixel) continue;
      CTavroTestPeer::SetColorModeIndex(camera, index);
      for (const uint16_t bitCount : kModes[index].images) {
        ASSERT_EQ(
            camera::FramePipelineTestPeer::Image(camera, bitCount)->Create(width, height, bitCount),
            1);
      }
      ASSERT_EQ(camera::FramePipelineTestPeer::ImageWork(camera)->CopyFormat(camera.ImageForMode()),
                1);
      return;
    }
    FAIL() << "no colour mode of " << bitsPerPixel << " bits";
  }

  CDibImage& Raw() { return *camera.RawImageForMode(); }
  CDibImage& Result() { return *camera.ImageForMode(); }

  CTavro camera;
};

// Sample or channel word at (x, y) of an image of 8-bit or 16-bit channels; channel 0 is blue.
inline int32_t ChannelAt(const CDibImage& image, int x, int y, int channel = 0) {
  const int channelBytes = (image.BitCount() == 16 || image.BitCount() >= 48) ? 2 : 1;
  const uint8_t* p = image.Bits() + static_cast<std::ptrdiff_t>(y) * image.Stride() +
                     x * image.BytesPerPixel() + channel * channelBytes;
  return channelBytes == 1 ? p[0] : (p[0] | p[1] << 8);
}

inline void SetSampleAt(CDibImage& image, int x, int y, int32_t value) {
  uint8_t* p =
      image.Bits() + static_cast<std::ptrdiff_t>(y) * image.Stride() + x * image.BytesPerPixel();
  p[0] = static_cast<uint8_t>(value);
  if (image.BytesPerPixel() == 2) p[1] = static_cast<uint8_t>(value >> 8);
}

// Writes sample(x, y) into every pixel of a raw image.
inline void FillRaw(CDibImage& raw, const std::function<int32_t(int, int)>& sample) {
  for (int y = 0; y < raw.Height(); ++y) {
    for (int x = 0; x < raw.Width(); ++x) SetSampleAt(raw, x, y, sample(x, y));
  }
}

// A frame with detail everywhere: no two neighbours alike, up to the sample maximum.
inline void FillPattern(CDibImage& raw) {
  const int32_t maximum = raw.BytesPerPixel() == 2 ? 1023 : 255;
  FillRaw(raw, [maximum](int x, int y) { return (x * 37 + y * 91 + x * y * 7) % (maximum + 1); });
}

inline std::vector<uint8_t> PixelsOf(const CDibImage& image) {
  return std::vector<uint8_t>(image.Bits(), image.Bits() + image.PixelBytes());
}

// The Bayer conversion of raw alone, at unity gains, into a fresh image of bitCount bits.
inline std::unique_ptr<CDibImage> PlainConversion(const CDibImage& raw, uint16_t bitCount,
                                                  int32_t bayerMode) {
  auto image = std::make_unique<CDibImage>();
  EXPECT_EQ(image->Create(raw.Width(), raw.Height(), bitCount), 1);
  auto plane = [](const CDibImage& i) {
    return imaging::PixelPlane{i.Bits(), i.Width(), i.Height(), i.Stride(), i.BytesPerPixel()};
  };
  imaging::ConvertBayerFrame(plane(*image), plane(raw), {bayerMode, false, false, 100, 100, 100});
  return image;
}

// An image filter dialog that is not shown: a message window stands in for its host, where the
// refreshes the measurements ask for arrive.
class RecordingFilterDialog {
 public:
  RecordingFilterDialog() { dialogs::FilterDialogTestPeer::SetHost(dialog, window); }
  ~RecordingFilterDialog() { tv::DestroyWindow(window); }
  RecordingFilterDialog(const RecordingFilterDialog&) = delete;
  RecordingFilterDialog& operator=(const RecordingFilterDialog&) = delete;

  // The refreshes that arrived so far. Refreshes posted since the last call that the window has
  // not taken yet arrive as one.
  int Refreshes() {
    TvMessage message{};
    while (tv::PeekMessage(&message, window)) {
      EXPECT_EQ(message.message, dialogs::FilterDialogTestPeer::kRefreshMessage);
      ++refreshes_;
    }
    return refreshes_;
  }

  FakeFilterBlock block;
  dialogs::FilterDialog dialog{block, {}};
  HWND window = tv::CreateMessageOnlyWindow();

 private:
  int refreshes_ = 0;
};

}  // namespace tavro::test
