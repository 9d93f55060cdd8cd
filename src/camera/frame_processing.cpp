// The processing of one raw frame into the colour mode's output image, always in this order:
// mirroring of the raw frame, automatic exposure, the grey processing of the grey modes or the
// Bayer conversion of the colour modes, then the picture filters.
#include <algorithm>
#include <cstring>

#include "camera/frame_pipeline.h"
#include "camera/pipeline_buffers.h"
#include "dialogs/filter_dialog.h"
#include "imaging/bayer_layout.h"
#include "imaging/filters/filter_blocks.h"
#include "imaging/filters/gray_gain_offset.h"
#include "imaging/filters/sharpness.h"
#include "imaging/filters/tone_curve.h"
#include "imaging/format_conversions.h"
#include "imaging/measure/gray_gains.h"

namespace camera {

namespace {

// Significant bits of 16-bit samples, as the 16-bit filter kernels are told.
constexpr int32_t kSampleBits = 10;
constexpr int32_t kNeutralGamma = 100;
constexpr int32_t kUnityGrayGain = 128;

// Mirrors the picture in place: each row reversed (horizontal), rows exchanged top for bottom
// (vertical); both together turn it by 180 degrees. Working in place needs no second image, so no
// frame allocates and none can be left unmirrored.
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
  if (raw.bytesPerPixel == 1) MirrorSamples<uint8_t>(raw, horizontal, vertical);
  if (raw.bytesPerPixel == 2) MirrorSamples<uint16_t>(raw, horizontal, vertical);
}

// Runs kernel over the whole source into dest from (0, 0), with block as its parameter block. The
// block is passed by reference so that a measuring kernel's results reach the caller.
template <typename Block>
void RunKernel(CDibImage& dest, const CDibImage& source, imaging::RasterKernel kernel, Block& block,
               void* param2 = nullptr) {
  Block* parameters = &block;
  dest.Apply(kernel, &source, nullptr, 0, 0, &parameters, param2);
}

// The four variants of a filter; the one that runs follows the result buffer's pixel size.
struct FilterKernels {
  const imaging::RasterKernel& gray8;
  const imaging::RasterKernel& gray16;
  const imaging::RasterKernel& rgb24;
  const imaging::RasterKernel& rgb48;

  imaging::RasterKernel For(uint16_t bytesPerPixel) const {
    switch (bytesPerPixel) {
      case 1:
        return gray8;
      case 2:
        return gray16;
      case 3:
      case 4:
        return rgb24;
      default:
        return rgb48;
    }
  }
};

const FilterKernels kToneCurve{ToneCurve8, ToneCurve16, ToneCurveRgb24, ToneCurveRgb48};
const FilterKernels kSharpen{Sharpen8, Sharpen16, SharpenRgb24, SharpenRgb48};

void RunValueFilter(CDibImage& result, const CDibImage& source, const FilterKernels& kernels,
                    int32_t value) {
  imaging::ValueBlock block{value, kSampleBits};
  RunKernel(result, source, kernels.For(result.BytesPerPixel()), block);
}

// Gamma, contrast and brightness in one pass, in place; nothing when all three are neutral.
void RunToneCurve(CDibImage& result, int32_t gamma, int32_t contrast, int32_t brightness) {
  if (gamma == kNeutralGamma && contrast == 0 && brightness == 0) return;
  imaging::ToneBlock block{gamma, contrast, brightness, kSampleBits};
  RunKernel(result, result, kToneCurve.For(result.BytesPerPixel()), block);
}

bool IsNeutral(const imaging::GrayBlock& block) {
  auto unity = [](int32_t gain) { return gain == kUnityGrayGain; };
  auto zero = [](int32_t offset) { return offset == 0; };
  return std::all_of(std::begin(block.gain), std::end(block.gain), unity) &&
         std::all_of(std::begin(block.offset), std::end(block.offset), zero);
}

}  // namespace

void FramePipeline::ProcessFrame() {
  CDibImage* raw = RawImageForMode();
  CDibImage* result = ImageForMode();
  if (!IsRawFrame(raw) || result == nullptr) return;
  MirrorRawFrame(PlaneOf(*raw), m_analog.nMirrorH != 0, m_analog.nMirrorV != 0);
  AutoExposure(raw);
  // The grey modes' output image is the raw image itself.
  if (result == raw) {
    ProcessGray(*raw);
  } else if (HoldsBayerConversion(result, raw)) {
    ConvertBayer(result, raw);
  } else {
    // Not sized for this frame (the colour mode changed during acquisition): the result buffer
    // keeps what it holds, rather than being converted or filtered in part.
    return;
  }
  ApplyPictureFilters(*result);
}

void FramePipeline::ProcessGray(CDibImage& raw) {
  const int32_t grayMode = m_filter.nGrayMode;
  if (grayMode == 2) {
    // Luminance of the demosaiced frame; 16-bit frames have no 16-bit colour image to go through.
    CDibImage* colour = m_pImage24.get();
    if (raw.BytesPerPixel() != 1 || !HoldsBayerConversion(colour, &raw)) return;
    ConvertBayer(colour, &raw);
    raw.Apply(imaging::RgbToGray8, colour, nullptr, 0, 0, nullptr, nullptr);
    return;
  }
  if (grayMode != 1) return;

  FILTERBLOCK& filter = m_filter;
  imaging::GrayBlock block{
      imaging::RemapBayerMode(RawFrameBayerMode(), m_analog.nMirrorV != 0, m_analog.nMirrorH != 0),
      {filter.nGrayGainR, filter.nGrayGainG1, filter.nGrayGainG2, filter.nGrayGainB},
      {filter.nGrayOffsetR, filter.nGrayOffsetG1, filter.nGrayOffsetG2, filter.nGrayOffsetB},
      raw.BytesPerPixel() == 1 ? 8 : kSampleBits};
  if (filter.nGrayGainAuto != 0) {
    RunKernel(raw, raw, MeasureGrayGains, block);
    filter.nGrayGainR = block.gain[imaging::kCellR];
    filter.nGrayGainG1 = block.gain[imaging::kCellG1];
    filter.nGrayGainG2 = block.gain[imaging::kCellG2];
    filter.nGrayGainB = block.gain[imaging::kCellB];
    filter.nGrayOffsetR = block.offset[imaging::kCellR];
    filter.nGrayOffsetG1 = block.offset[imaging::kCellG1];
    filter.nGrayOffsetG2 = block.offset[imaging::kCellG2];
    filter.nGrayOffsetB = block.offset[imaging::kCellB];
    if (dialogs::FilterDialog* dialog = m_pImageDlg) dialog->Refresh();
    // The dialog's "every frame" count is -1: counted down as an unsigned number it never
    // overflows.
    filter.nGrayGainAuto = static_cast<int32_t>(static_cast<uint32_t>(filter.nGrayGainAuto) - 1);
  }
  if (!IsNeutral(block)) {
    RunKernel(raw, raw, raw.BytesPerPixel() == 1 ? GrayGainOffset8 : GrayGainOffset16, block);
  }
}

void FramePipeline::ApplyPictureFilters(CDibImage& result) {
  const bool colour = result.BytesPerPixel() > 2;
  const int32_t hue = m_filter.nHue;
  const int32_t saturation = m_filter.nSaturation;
  if (colour && (hue != 0 || saturation != 0)) {
    imaging::HueSaturationBlock block{hue, 0, saturation, kSampleBits};
    RunKernel(result, result, result.BytesPerPixel() <= 4 ? HueSaturationRgb24 : HueSaturationRgb48,
              block, &m_hueSaturation);
  }
  // Gamma, contrast and brightness are tables, run as one pass where no other step comes between
  // them: sharpness, when on, comes before brightness. Sharpness reads an unchanged copy. The work
  // buffer was made for the result buffer at the last preparation; after a colour-mode change it
  // may not fit, and the step is skipped.
  CDibImage* work = m_pImageWork.get();
  const int32_t sharpness = m_filter.nSharpness;
  const bool sharpen = sharpness != 0 && work != nullptr && SameFormat(*work, result);
  const int32_t brightness = m_filter.nBrightness;
  RunToneCurve(result, m_filter.nGamma, m_filter.nContrast, sharpen ? 0 : brightness);
  if (sharpen) {
    std::memcpy(work->Bits(), result.Bits(), static_cast<size_t>(result.PixelBytes()));
    RunValueFilter(result, *work, kSharpen, sharpness);
    RunToneCurve(result, kNeutralGamma, 0, brightness);
  }
}

}  // namespace camera
