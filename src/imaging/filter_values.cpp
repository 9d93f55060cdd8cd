/*
 * Reads and writes numbered settings in a FILTERBLOCK, mainly through one table that ties a number
 * to its range and its member. Two numbers are tested ahead of that table: the packed Bayer gains,
 * which spread over three members, and the automatic Bayer gain, which is reduced to 0 or 1
 * instead of being checked against a range. A number found in neither place is reported as not
 * held by the block. No state is kept here; the caller owns the block.
 */
#include "imaging/filter_values.h"

#include <iterator>

namespace imaging {

namespace {

// A value that the filter block holds exactly as written, once its range accepts it.
struct StoredValue {
  FilterValueId id;
  ValueRange range;
  int32_t FILTERBLOCK::*member;
};

// Lookup compares ids, so the order of the rows is free.
constexpr StoredValue kStoredValues[] = {
    {kBrightness, {-255, 255}, &FILTERBLOCK::nBrightness},
    {kContrast, {-127, 127}, &FILTERBLOCK::nContrast},
    {kHue, {-360, 360}, &FILTERBLOCK::nHue},
    {kSaturation, {-255, 255}, &FILTERBLOCK::nSaturation},
    {kSharpness, {0, 30}, &FILTERBLOCK::nSharpness},
    {kBayerGainRed, {0, 400}, &FILTERBLOCK::nBayerGainRed},
    {kBayerGainGreen, {0, 400}, &FILTERBLOCK::nBayerGainGreen},
    {kBayerGainBlue, {0, 400}, &FILTERBLOCK::nBayerGainBlue},
    {kGamma, {0, 200}, &FILTERBLOCK::nGamma},
    {kBayerMode, {0, 3}, &FILTERBLOCK::nBayerMode},
    {kGrayMode, {0, 2}, &FILTERBLOCK::nGrayMode},
    {kGrayGainR, {0, 255}, &FILTERBLOCK::nGrayGainR},
    {kGrayGainG1, {0, 255}, &FILTERBLOCK::nGrayGainG1},
    {kGrayGainG2, {0, 255}, &FILTERBLOCK::nGrayGainG2},
    {kGrayGainB, {0, 255}, &FILTERBLOCK::nGrayGainB},
    {kGrayOffsetR, {-255, 255}, &FILTERBLOCK::nGrayOffsetR},
    {kGrayOffsetG1, {-255, 255}, &FILTERBLOCK::nGrayOffsetG1},
    {kGrayOffsetG2, {-255, 255}, &FILTERBLOCK::nGrayOffsetG2},
    {kGrayOffsetB, {-255, 255}, &FILTERBLOCK::nGrayOffsetB},
    {kGrayGainAuto, {0, 1}, &FILTERBLOCK::nGrayGainAuto},
};

const StoredValue* FindStoredValue(int32_t id) {
  for (const StoredValue& value : kStoredValues) {
    if (value.id == id) return &value;
  }
  return nullptr;
}

// The number itself is the index, so a null fills the unused place 0. Value 28 is outside the
// macro list and is appended by hand.
constexpr const char* kNames[] = {
    nullptr,
#define TAVRO_FILTER_VALUE_NAME(name, id) #name,
    TAVRO_NAMED_FILTER_VALUES(TAVRO_FILTER_VALUE_NAME)
#undef TAVRO_FILTER_VALUE_NAME
        "GrayGainAuto",
};
static_assert(std::size(kNames) == kLastId + 1, "one name per number, in number order");

int32_t LowByte(int32_t value) { return value & 0xFF; }

}  // namespace

const char* FilterValueName(int32_t id) {
  return id >= kFirstId && id <= kLastId ? kNames[id] : nullptr;
}

// Red 100, green 128 and blue 50 give 100 + 32768 + 3276800 = 3309668. A gain of 400 is packed as
// 144, its low byte.
int32_t PackBayerGains(const FILTERBLOCK& filter) {
  return LowByte(filter.nBayerGainRed) | LowByte(filter.nBayerGainGreen) << 8 |
         LowByte(filter.nBayerGainBlue) << 16;
}

void UnpackBayerGains(int32_t packed, FILTERBLOCK& filter) {
  filter.nBayerGainRed = LowByte(packed);
  filter.nBayerGainGreen = LowByte(packed >> 8);
  filter.nBayerGainBlue = LowByte(packed >> 16);
}

std::optional<int32_t> ReadFromFilterBlock(const FILTERBLOCK& filter, int32_t id) {
  if (id == kBayerGainRGB) return PackBayerGains(filter);
  if (id == kBayerGainAuto) return filter.nBayerGainAuto;
  if (const StoredValue* value = FindStoredValue(id)) return filter.*value->member;
  return std::nullopt;
}

WriteResult WriteToFilterBlock(FILTERBLOCK& filter, int32_t id, int32_t value) {
  // No range check is needed: an unpacked byte is at most 255, within the 0 to 400 of the single
  // gains.
  if (id == kBayerGainRGB) {
    UnpackBayerGains(value, filter);
    return WriteResult::kStored;
  }
  if (id == kBayerGainAuto) {
    filter.nBayerGainAuto = value != 0 ? 1 : 0;
    return WriteResult::kStored;
  }
  const StoredValue* stored = FindStoredValue(id);
  if (stored == nullptr) return WriteResult::kNotInBlock;
  // For hue, 361 lies 721 from the minimum, above the span of 720, and -361 wraps to a huge
  // distance; both are refused before the store.
  if (!stored->range.Accepts(value)) return WriteResult::kRefused;
  filter.*stored->member = value;
  return WriteResult::kStored;
}

}  // namespace imaging
