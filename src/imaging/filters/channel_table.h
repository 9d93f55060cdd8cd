#pragma once
#include <algorithm>
#include <array>
#include <cstdint>

#include "imaging/filters/kernel_frame.h"

namespace imaging {

// A per-call lookup table over channel values: entries 0 .. N - 1 hold the mapping of a value and
// entry N holds the channel maximum M, which every value of N or more maps to. Large enough for
// 16-bit channels at any bit depth; it lives on the caller's stack, so no call allocates.
using ChannelTable = std::array<uint16_t, (1 << 16) + 1>;

// Replaces every channel value v of the frame by table[min(v, entries)]. The tables of 8-bit
// channels have an entry for every byte (entries >= 256), so bytes index them directly.
template <typename Sample, int Channels>
void ApplyChannelTable(const KernelFrame& frame, const ChannelTable& table, int32_t entries) {
  const uint16_t* values = table.data();
  if constexpr (sizeof(Sample) == 1) {
    MapSamples<Sample, Channels>(frame,
                                 [values](Sample v) { return static_cast<Sample>(values[v]); });
  } else {
    const int32_t last = entries;
    MapSamples<Sample, Channels>(frame, [values, last](Sample v) {
      return static_cast<Sample>(values[std::min<int32_t>(v, last)]);
    });
  }
}

}  // namespace imaging
