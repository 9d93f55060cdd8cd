#pragma once
#include <cstdint>

namespace imaging {

// Parameter blocks of the filter and measuring kernels. The pipeline builds one, and passes a
// pointer to a pointer to it as the kernel's first caller parameter. All fields are 32-bit signed
// integers in the order given, so a block may equally be built as a plain int32_t array.

// Brightness, contrast, gamma and sharpness.
struct ValueBlock {
  int32_t value;
  int32_t bitDepth;  // significant bits of 16-bit samples; ignored by the 8-bit kernels
};

// Gamma, contrast and brightness in one pass (tone_curve.h); each at its neutral value (gamma 100,
// contrast 0, brightness 0) is left out.
struct ToneBlock {
  int32_t gamma;
  int32_t contrast;
  int32_t brightness;
  int32_t bitDepth;  // significant bits of 16-bit samples
};

// Hue and saturation. A lightness of 0 leaves lightness unchanged and is the only one used.
struct HueSaturationBlock {
  int32_t hue;  // degrees
  int32_t lightness;
  int32_t saturation;
  int32_t bitDepth;
};

// Indices of the four positions of a 2 x 2 cell of a raw grey frame.
enum GrayCellPosition : int32_t { kCellR = 0, kCellG1 = 1, kCellG2 = 2, kCellB = 3 };

// Grey gain and offset per cell position; also the in/out block of the grey gain measurement.
struct GrayBlock {
  int32_t mode;       // Bayer mode after mirror remapping, 0 to 3
  int32_t gain[4];    // by GrayCellPosition, 128 = unity
  int32_t offset[4];  // by GrayCellPosition, added after the gain
  int32_t bitDepth;   // 8 for 8-bit frames; 10, 12, 14 or 16 for 16-bit frames
};

static_assert(sizeof(ValueBlock) == 2 * sizeof(int32_t));
static_assert(sizeof(ToneBlock) == 4 * sizeof(int32_t));
static_assert(sizeof(HueSaturationBlock) == 4 * sizeof(int32_t));
static_assert(sizeof(GrayBlock) == 10 * sizeof(int32_t));

// The block a kernel's first caller parameter leads to, or null when there is none; a kernel
// without its block leaves the pixels alone.
template <typename Block>
Block* BlockOf(void* param1) {
  Block* const* pointer = static_cast<Block* const*>(param1);
  return pointer != nullptr ? *pointer : nullptr;
}

}  // namespace imaging
