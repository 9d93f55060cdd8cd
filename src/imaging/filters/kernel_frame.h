#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>

#include "imaging/raster_kernel.h"
#include "imaging/row_bands.h"

// Shared helpers of the filter and measuring kernels: where a kernel's pixels are, and the
// channel maxima its bit depth gives.
namespace imaging {

// 16-bit samples are little-endian words, read and written in place as uint16_t.
static_assert(std::endian::native == std::endian::little);

// The raster-kernel arguments that locate the pixels: source rectangle (stored rows) and the
// destination position it is written to, with both buffers' pixel sizes and strides.
struct KernelFrame {
  KernelFrame(uint8_t* destBits, const uint8_t* sourceBits, const RECT* sourceRect, int32_t destX,
              int32_t destY, uint16_t destBytesPerPixel, uint16_t sourceBytesPerPixel,
              int32_t destRowStride, int32_t sourceRowStride)
      : dest(destBits),
        source(sourceBits),
        rect(*sourceRect),
        x(destX),
        y(destY),
        destBpp(destBytesPerPixel),
        sourceBpp(sourceBytesPerPixel),
        destStride(destRowStride),
        sourceStride(sourceRowStride) {}

  int32_t Width() const { return rect.right - rect.left; }
  int32_t Height() const { return rect.bottom - rect.top; }

  // False when a buffer's pixels are smaller than the bytes a kernel reads or writes per pixel:
  // the kernel then leaves the frame alone instead of running past the rows.
  bool DestHolds(size_t bytes) const { return destBpp >= bytes; }
  bool SourceHolds(size_t bytes) const { return sourceBpp >= bytes; }

  // First sample of row `row` (0 = the rectangle's top row) on either side.
  template <typename Sample>
  const Sample* SourceRow(int32_t row) const {
    return reinterpret_cast<const Sample*>(source +
                                           static_cast<ptrdiff_t>(rect.top + row) * sourceStride +
                                           static_cast<ptrdiff_t>(rect.left) * sourceBpp);
  }
  template <typename Sample>
  Sample* DestRow(int32_t row) const {
    return reinterpret_cast<Sample*>(dest + static_cast<ptrdiff_t>(y + row) * destStride +
                                     static_cast<ptrdiff_t>(x) * destBpp);
  }

  uint8_t* dest;
  const uint8_t* source;
  RECT rect;
  int32_t x;
  int32_t y;
  uint16_t destBpp;
  uint16_t sourceBpp;
  int32_t destStride;
  int32_t sourceStride;
};

// The bit depth of 16-bit channels as the colour and filter kernels use it: 8 .. 16.
constexpr int32_t ClampedBitDepth(int32_t bitDepth) {
  return bitDepth < 8 ? 8 : (bitDepth > 16 ? 16 : bitDepth);
}

// Largest value M of a 16-bit channel at the given bit depth.
constexpr int32_t ChannelMaximum16(int32_t bitDepth) {
  return (1 << ClampedBitDepth(bitDepth)) - 1;
}

// Bit depth of a channel of the given sample type: 8 for bytes, the block's (clamped) for words.
template <typename Sample>
constexpr int32_t ChannelBits(int32_t blockBitDepth) {
  return sizeof(Sample) == 1 ? 8 : ClampedBitDepth(blockBitDepth);
}

// Channel maximum M of the given sample type: 255 for bytes, 2^b - 1 for words.
template <typename Sample>
constexpr int32_t ChannelMaximum(int32_t blockBitDepth) {
  return (1 << ChannelBits<Sample>(blockBitDepth)) - 1;
}

// Largest sample of a 16-bit raw grey frame for the grey block's bit depth.
constexpr int32_t GrayMaximum16(int32_t bitDepth) {
  switch (bitDepth) {
    case 10:
      return 1023;
    case 12:
      return 4095;
    case 14:
      return 16383;
    default:
      return 65535;
  }
}

// The raster kernel of a body that takes the kernel's frame and both caller parameters: the one
// place where the arguments of the calling contract are unpacked.
using KernelBody = int32_t (*)(const KernelFrame& frame, void* param1, void* param2);

template <KernelBody Body>
int32_t KernelEntry(uint8_t* dest, const uint8_t* source, const RECT* rect, int32_t x, int32_t y,
                    uint16_t destBytesPerPixel, uint16_t sourceBytesPerPixel, int32_t destStride,
                    int32_t sourceStride, void* param1, void* param2) {
  const KernelFrame frame(dest, source, rect, x, y, destBytesPerPixel, sourceBytesPerPixel,
                          destStride, sourceStride);
  return Body(frame, param1, param2);
}

// Rows first .. end - 1 of MapSamples. Everything the loops use is a local of this call: a byte
// store may alias anything reached through a reference, which would have the compiler reload it
// after every store.
template <typename Sample, int Channels, typename Op>
void MapSampleRows(const KernelFrame& frame, Op op, int32_t first, int32_t end) {
  constexpr size_t packedBpp = Channels * sizeof(Sample);
  const int32_t width = frame.Width();
  const int32_t sourceStep = frame.sourceBpp / static_cast<int32_t>(sizeof(Sample));
  const int32_t destStep = frame.destBpp / static_cast<int32_t>(sizeof(Sample));
  const bool packed = frame.sourceBpp == packedBpp && frame.destBpp == packedBpp;
  for (int32_t row = first; row < end; ++row) {
    const Sample* in = frame.SourceRow<Sample>(row);
    Sample* out = frame.DestRow<Sample>(row);
    if (packed) {
      for (int32_t i = 0; i < width * Channels; ++i) out[i] = op(in[i]);
    } else {
      for (int32_t i = 0; i < width; ++i) {
        for (int32_t c = 0; c < Channels; ++c) out[i * destStep + c] = op(in[i * sourceStep + c]);
      }
    }
  }
}

// Replaces each of the first Channels samples of every pixel by op(sample), source to
// destination; any further byte or word of a pixel is left as it is. Rows of tightly packed
// pixels (8-bit grey, 24 and 48-bit colour) run as one flat loop the compiler can vectorise; rows
// go in bands over the frame workers.
template <typename Sample, int Channels, typename Op>
void MapSamples(const KernelFrame& frame, Op op) {
  constexpr size_t packedBpp = Channels * sizeof(Sample);
  if (!frame.SourceHolds(packedBpp) || !frame.DestHolds(packedBpp)) return;
  ForEachRowBand(
      frame.Height(), int64_t{frame.Width()} * frame.destBpp,
      [&](int32_t first, int32_t end) { MapSampleRows<Sample, Channels>(frame, op, first, end); });
}

}  // namespace imaging
