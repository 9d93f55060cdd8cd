/*
 * Builds a lookup table for a linear stretch or squeeze of the channel values about the middle of
 * their range, then maps the frame through it. The kernel takes its settings from the first
 * parameter and fills a table on its own stack, so calls share no state.
 */
#include "imaging/filters/contrast.h"

#include "imaging/filters/channel_table.h"
#include "imaging/filters/filter_blocks.h"

int32_t imaging::FillContrastTable(ChannelTable& table, int32_t value, int32_t bitDepth) {
  const int32_t entries = ChannelMaximum16(bitDepth) + 1;
  const int32_t maximum = entries - 1;
  // 64-bit cut so that no block value can overflow; the pipeline's values give |cut| < N / 2.
  const int64_t cut = static_cast<int64_t>(value) * entries / 256;
  // With 8 bits and value 64, cut is 64: 0 to 63 become 0, 192 to 255 become 255, and the slope of
  // 2 takes 191 to 254. With -64 neither end is cut, and the slope of 2/3 maps 0 to 42 and 255 to
  // 212.
  for (int32_t i = 0; i < entries; ++i) {
    if (i < cut) {
      table[i] = 0;
    } else if (i > maximum - cut) {
      table[i] = static_cast<uint16_t>(maximum);
    } else {
      // Only reached while 2 |cut| < N, where the slope is finite and the product below N.
      const double slope = static_cast<double>(entries) / static_cast<double>(entries - 2 * cut);
      table[i] = static_cast<uint16_t>(slope * static_cast<double>(i - cut));
    }
  }
  // 16-bit samples above the bit depth are looked up here.
  table[entries] = static_cast<uint16_t>(maximum);
  return entries;
}

namespace {

template <typename Sample, int Channels>
int32_t ApplyContrast(const imaging::KernelFrame& frame, void* param1, void*) {
  const imaging::ValueBlock* const blockPointer = imaging::BlockOf<imaging::ValueBlock>(param1);
  if (blockPointer == nullptr) return 1;
  const imaging::ValueBlock& block = *blockPointer;
  imaging::ChannelTable table;
  const int32_t entries =
      imaging::FillContrastTable(table, block.value, imaging::ChannelBits<Sample>(block.bitDepth));
  imaging::ApplyChannelTable<Sample, Channels>(frame, table, entries);
  return 1;
}

}  // namespace

const imaging::RasterKernel Contrast8 = imaging::KernelEntry<ApplyContrast<uint8_t, 1>>;
const imaging::RasterKernel Contrast16 = imaging::KernelEntry<ApplyContrast<uint16_t, 1>>;
const imaging::RasterKernel ContrastRgb24 = imaging::KernelEntry<ApplyContrast<uint8_t, 3>>;
const imaging::RasterKernel ContrastRgb48 = imaging::KernelEntry<ApplyContrast<uint16_t, 3>>;
