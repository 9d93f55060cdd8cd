/*
 * Builds one lookup table per call from the block's non-neutral steps, then maps the frame through
 * it once. Each fill function writes a table and returns its last index; the first table becomes
 * the curve and later ones are folded into it, so the order of the steps below decides the result.
 */
#include "imaging/filters/tone_curve.h"

#include <algorithm>

#include "imaging/filters/brightness.h"
#include "imaging/filters/channel_table.h"
#include "imaging/filters/contrast.h"
#include "imaging/filters/filter_blocks.h"
#include "imaging/filters/gamma.h"
#include "imaging/filters/kernel_frame.h"

namespace {

constexpr int32_t kNeutralGamma = 100;

template <typename Sample, int Channels, bool keepBlack>
int32_t ApplyToneCurve(const imaging::KernelFrame& frame, void* param1, void*) {
  const imaging::ToneBlock* const blockPointer = imaging::BlockOf<imaging::ToneBlock>(param1);
  // Without a block the frame stays untouched, yet the result is 1, as after a full pass.
  if (blockPointer == nullptr) return 1;
  const imaging::ToneBlock& block = *blockPointer;
  // The first step's table is the curve; each later one maps the curve's values, limited to its
  // own entries as its kernel limits a channel value. Both tables live on this stack.
  imaging::ChannelTable curve, step;
  // Last index of the curve, not a count; 0 means no step has filled it yet.
  int32_t entries = 0;
  const auto add = [&](auto fill) {
    if (entries == 0) {
      entries = fill(curve);
      return;
    }
    const int32_t stepEntries = fill(step);
    // Composes in place: with curve[100] = 120 and step[120] = 135, curve[100] becomes 135.
    for (int32_t v = 0; v <= entries; ++v)
      curve[v] = step[std::min<int32_t>(curve[v], stepEntries)];
  };
  if (block.gamma != kNeutralGamma) {
    add([&](imaging::ChannelTable& table) {
      return imaging::FillGammaTable(table, {block.gamma, block.bitDepth}, sizeof(Sample),
                                     keepBlack);
    });
  }
  if (block.contrast != 0) {
    add([&](imaging::ChannelTable& table) {
      // Contrast takes the resolved depth, 8 for bytes and 8 .. 16 for words.
      return imaging::FillContrastTable(table, block.contrast,
                                        imaging::ChannelBits<Sample>(block.bitDepth));
    });
  }
  if (block.brightness != 0) {
    add([&](imaging::ChannelTable& table) {
      return imaging::FillBrightnessTable(table, {block.brightness, block.bitDepth},
                                          sizeof(Sample));
    });
  }
  // With every step neutral the curve was never filled and must not be applied.
  if (entries > 0) imaging::ApplyChannelTable<Sample, Channels>(frame, curve, entries);
  return 1;
}

}  // namespace

const imaging::RasterKernel ToneCurve8 = imaging::KernelEntry<ApplyToneCurve<uint8_t, 1, false>>;
const imaging::RasterKernel ToneCurve16 = imaging::KernelEntry<ApplyToneCurve<uint16_t, 1, false>>;
const imaging::RasterKernel ToneCurveRgb24 = imaging::KernelEntry<ApplyToneCurve<uint8_t, 3, true>>;
const imaging::RasterKernel ToneCurveRgb48 =
    imaging::KernelEntry<ApplyToneCurve<uint16_t, 3, false>>;
