/*
 * Rotates the hue and scales the chroma of colour pixels in integer arithmetic, keeping the sum of
 * the largest and smallest channel to within one. A call first turns the hue into sectors and
 * steps and prepares the saturation table, because the row bands only read them. In each row the
 * vector path, where there is one, handles the leading pixels, and the plain loop continues from
 * the index it returns.
 */
#include "imaging/filters/hue_saturation.h"

#include <algorithm>

#include "imaging/filters/filter_blocks.h"
#include "imaging/filters/hue_hexcone.h"
#include "imaging/filters/hue_saturation_avx2.h"
#include "imaging/filters/kernel_frame.h"
#include "imaging/row_bands.h"
#include "imaging/simd_path.h"

namespace {

using imaging::kChromaLimit;
using imaging::kGrey;
using imaging::kReciprocal;
using imaging::kSectorRules;
using imaging::kSectorSteps;
using imaging::SectorRule;

// A hue in degrees as whole sectors and remaining steps of the hexcone.
struct HueRotation {
  int32_t sectors;
  int32_t steps;
};

// A hue of 90 gives turn 16384, h6 384 and h 382, so 1 sector and 127 steps. A hue of -90 wraps to
// turn 49152, the same as 270, and gives 4 sectors and 128 steps.
HueRotation RotationOf(int32_t hue) {
  // Truncated towards zero, then taken as an unsigned 16-bit fraction of a turn.
  const auto turn = static_cast<uint16_t>(static_cast<int64_t>(hue) * 65536 / 360);
  const int32_t h6 = (turn * 6) >> 8;             // 0 .. 1535
  const int32_t h = h6 - 2 * ((h6 + 256) / 512);  // 0 .. 1529
  return {h / kSectorSteps, h % kSectorSteps};
}

// The new colour of (red, green, blue), 0 .. 255 each, packed as 0xRRGGBB.
int32_t RotateColour(int32_t red, int32_t green, int32_t blue, HueRotation rotation,
                     const std::array<int32_t, 256>& saturatedChroma) {
  int32_t sector;
  int32_t t;
  int32_t maximum;
  // The largest channel picks a pair of sectors, and t is the signed distance from its pure
  // colour. Sector 0 runs from magenta to red and sector 1 from red to yellow. On a tie red goes
  // first, then green.
  if (blue > std::max(red, green)) {
    sector = 5, t = red - green, maximum = blue;
  } else if (red >= green) {
    sector = 1, t = green - blue, maximum = red;
  } else {
    sector = 3, t = blue - red, maximum = green;
  }
  const int32_t minimum = std::min({red, green, blue});
  const int32_t chroma = maximum - minimum;
  // A negative t belongs to the sector before, measured from that sector's start. For red 200,
  // green 50, blue 100, t is -50 and chroma 150, which becomes sector 0 with t 100.
  if (t < 0) {
    sector -= 1;
    t += chroma;
  }
  const int32_t lightness2 = maximum + minimum;
  // The limit keeps low from falling below 0 and low + span from passing 255.
  const int32_t newChroma = std::min(saturatedChroma[chroma], kChromaLimit[lightness2]);
  const int32_t low = (lightness2 - newChroma) >> 1;
  const int32_t span = ((lightness2 + newChroma) >> 1) - low;
  int32_t colour = kGrey[low];
  // A grey has no hue to rotate. Its new chroma is 0, so low is already its channel value.
  if (chroma > 0) {
    int32_t position = ((t * kReciprocal[chroma] + 0x8000) >> 16) + rotation.steps;
    int32_t newSector = sector + rotation.sectors;
    // The position is at most 255 + 254, so one carry is enough. The sector then reaches at most 5
    // + 5 + 1 = 11, the last entry of the rules.
    if (position >= kSectorSteps) {
      position -= kSectorSteps;
      newSector += 1;
    }
    const int32_t step = (span * position + 128) >> 8;
    const SectorRule& rule = kSectorRules[newSector];
    // The step never exceeds span, so adding or subtracting it cannot carry or borrow into a
    // neighbouring channel. In the example above, without rotation or saturation, low is 50, span
    // 150, position 170 and step 100: blue becomes 50 + 150 - 100 = 100, as it was.
    colour += (kGrey[span] & rule.mask) + step * rule.multiplier;
  }
  return colour;
}

// Channels are blue, green, red; 16-bit channels are taken at their top eight significant bits.
template <typename Sample>
int32_t ApplyHueSaturation(const imaging::KernelFrame& frame, void* param1, void* param2) {
  if (!frame.SourceHolds(3 * sizeof(Sample)) || !frame.DestHolds(3 * sizeof(Sample))) return 1;
  const imaging::HueSaturationBlock* const blockPointer =
      imaging::BlockOf<imaging::HueSaturationBlock>(param1);
  if (blockPointer == nullptr) return 1;
  const imaging::HueSaturationBlock& block = *blockPointer;
  imaging::HueSaturationTables ownTables;
  // A caller that passes its own tables saves the rebuild while the saturation stays the same.
  // Prepare writes to them, so calls running at the same time must not share one object.
  imaging::HueSaturationTables& tables =
      param2 != nullptr ? *static_cast<imaging::HueSaturationTables*>(param2) : ownTables;
  tables.Prepare(block.saturation);
  const std::array<int32_t, 256>& saturatedChroma = tables.SaturatedChroma();
  const HueRotation rotation = RotationOf(block.hue);
  // A bit depth of 12 gives a shift of 4: 4095 is taken as 255, and 255 is written back as 4080
  // with the low four bits clear.
  const int32_t shift = imaging::ChannelBits<Sample>(block.bitDepth) - 8;
  const int32_t sourceStep = frame.sourceBpp / static_cast<int32_t>(sizeof(Sample));
  const int32_t destStep = frame.destBpp / static_cast<int32_t>(sizeof(Sample));
  // Pixels of the same size on both sides have a vector path: 8-bit ones of 3 or 4 bytes, any
  // 16-bit ones.
  [[maybe_unused]] const bool vectorRows =
      sourceStep == destStep && (sizeof(Sample) == 2 || sourceStep == 3 || sourceStep == 4) &&
      imaging::ActiveSimdPath() == imaging::SimdPath::kAvx2;
  imaging::ForEachRowBand(
      frame.Height(), int64_t{frame.Width()} * frame.destBpp, [&](int32_t first, int32_t end) {
        for (int32_t row = first; row < end; ++row) {
          const Sample* in = frame.SourceRow<Sample>(row);
          Sample* out = frame.DestRow<Sample>(row);
          int32_t i = 0;
#if defined(__x86_64__)
          const imaging::avx2::HueSettings settings{rotation.sectors, rotation.steps,
                                                    tables.Saturation()};
          if (vectorRows) {
            if constexpr (sizeof(Sample) == 1) {
              i = imaging::avx2::RotateHueRow({in, out, frame.Width(), sourceStep}, settings);
            } else {
              i = imaging::avx2::RotateHueRow16({in, out, frame.Width(), sourceStep, shift},
                                                settings);
            }
          }
#endif
          for (; i < frame.Width(); ++i) {
            const Sample* pixel = in + i * sourceStep;
            // Larger 16-bit values than the bit depth allows count as 255.
            const int32_t blue = std::min(pixel[0] >> shift, 255);
            const int32_t green = std::min(pixel[1] >> shift, 255);
            const int32_t red = std::min(pixel[2] >> shift, 255);
            const int32_t colour = RotateColour(red, green, blue, rotation, saturatedChroma);
            Sample* target = out + i * destStep;
            target[0] = static_cast<Sample>((colour & 0xFF) << shift);
            target[1] = static_cast<Sample>(((colour >> 8) & 0xFF) << shift);
            target[2] = static_cast<Sample>(((colour >> 16) & 0xFF) << shift);
          }
        }
      });
  return 1;
}

}  // namespace

// The table must match saturation_ from the start: Prepare skips the build for a saturation of 0,
// which would otherwise leave every chroma at 0.
imaging::HueSaturationTables::HueSaturationTables() : saturation_(0), saturatedChroma_{} {
  Build(0);
}

// Limiting before the comparison lets 300 reuse the table already built for 255.
void imaging::HueSaturationTables::Prepare(int32_t saturation) {
  const int32_t limited = std::clamp(saturation, -255, 255);
  if (limited != saturation_) Build(limited);
}

// Limiting the saturation keeps every table entry, and so every channel, within 0 .. 255.
void imaging::HueSaturationTables::Build(int32_t saturation) {
  // Saturation 0 maps each chroma to itself and -255 takes 255 down to 1. At 255 a chroma of 255
  // becomes 509, which RotateColour cuts to what the lightness allows.
  saturation_ = saturation;
  for (int32_t c = 0; c < 256; ++c)
    saturatedChroma_[c] = ((saturation + 256) * 256 * c + 0x8000) >> 16;
}

const imaging::RasterKernel HueSaturationRgb24 = imaging::KernelEntry<ApplyHueSaturation<uint8_t>>;
const imaging::RasterKernel HueSaturationRgb48 = imaging::KernelEntry<ApplyHueSaturation<uint16_t>>;
