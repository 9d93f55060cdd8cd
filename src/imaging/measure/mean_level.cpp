#include "imaging/measure/mean_level.h"

#include "imaging/filters/kernel_frame.h"

namespace {

// The level a sample contributes: a byte as it is, a word by its top eight of ten bits.
constexpr uint32_t LevelOf(uint8_t v) { return v; }
constexpr uint32_t LevelOf(uint16_t v) { return (v >> 2) & 0xFF; }

template <typename Sample>
int32_t MeanOf(const imaging::KernelFrame& frame, void*, void*) {
  if (frame.Width() <= 0 || frame.Height() <= 0 || !frame.SourceHolds(sizeof(Sample))) return 0;
  const int32_t step = frame.sourceBpp / static_cast<int32_t>(sizeof(Sample));
  uint64_t sum = 0;
  for (int32_t row = 0; row < frame.Height(); ++row) {
    const Sample* in = frame.SourceRow<Sample>(row);
    for (int32_t i = 0; i < frame.Width(); ++i) sum += LevelOf(in[i * step]);
  }
  const uint64_t count =
      static_cast<uint64_t>(frame.Width()) * static_cast<uint64_t>(frame.Height());
  return static_cast<int32_t>(sum / count);
}

}  // namespace

const imaging::RasterKernel MeanLevel8 = imaging::KernelEntry<MeanOf<uint8_t>>;
const imaging::RasterKernel MeanLevel16 = imaging::KernelEntry<MeanOf<uint16_t>>;
