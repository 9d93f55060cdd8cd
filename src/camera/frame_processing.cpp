// The processing of one raw frame into the colour mode's output image: mirroring of the raw
// frame, then the Bayer conversion of the colour modes. Grey frames are used as they come.
#include <algorithm>

#include "camera/tavro.h"
#include "imaging/bayer_conversion.h"
#include "imaging/dib_image.h"

namespace {

imaging::PixelPlane PlaneOf(const CDibImage& image) {
  return {image.Bits(), image.Width(), image.Height(), image.Stride(), image.BytesPerPixel()};
}

// Mirrors the picture in place: each row reversed (horizontal), rows exchanged top for bottom
// (vertical); both together turn it by 180 degrees.
template <typename Sample>
void MirrorSamples(const imaging::PixelPlane& raw, bool horizontal, bool vertical) {
  auto row = [&raw](int32_t y) {
    return reinterpret_cast<Sample*>(raw.bits + static_cast<std::ptrdiff_t>(y) * raw.stride);
  };
  if (horizontal) {
    for (int32_t y = 0; y < raw.height; ++y) std::reverse(row(y), row(y) + raw.width);
  }
  if (vertical) {
    for (int32_t top = 0, bottom = raw.height - 1; top < bottom; ++top, --bottom) {
      std::swap_ranges(row(top), row(top) + raw.width, row(bottom));
    }
  }
}

void MirrorRawFrame(const imaging::PixelPlane& raw, bool horizontal, bool vertical) {
  if (raw.bits == nullptr || !(horizontal || vertical)) return;
  if (raw.bytesPerPixel == 1) MirrorSamples<uint8_t>(raw, horizontal, vertical);
  if (raw.bytesPerPixel == 2) MirrorSamples<uint16_t>(raw, horizontal, vertical);
}

}  // namespace

void CTavro::ProcessFrame() {
  CDibImage* raw = RawImageForMode();
  if (raw == nullptr) return;
  MirrorRawFrame(PlaneOf(*raw), m_analog.nMirrorH != 0, m_analog.nMirrorV != 0);
  // The grey modes' output image is the raw image itself.
  CDibImage* output = ImageForMode();
  if (output != raw) ConvertBayer(output, raw);
}

int CTavro::ConvertBayer(CDibImage* dest, const CDibImage* source) {
  if (dest == nullptr || source == nullptr) return 1;
  const imaging::BayerConversion settings{m_filter.nBayerMode,      m_analog.nMirrorV != 0,
                                          m_analog.nMirrorH != 0,   m_filter.nBayerGainRed,
                                          m_filter.nBayerGainGreen, m_filter.nBayerGainBlue};
  return imaging::ConvertBayerFrame(PlaneOf(*dest), PlaneOf(*source), settings);
}
