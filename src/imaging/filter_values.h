#pragma once
#include <cstdint>
#include <optional>

#include "imaging/filter_block.h"

// The numbered filter values: 28 32-bit settings that the application reads and writes by
// number. Most live in the filter block; this is their table and their access by number. The
// sensor values (global gain, the colour gains and the exposure, 13 to 18) live with the camera,
// which handles them itself.
namespace imaging {

// The values with a named pair of exports, as X(Name, id). Value 28 has no named exports.
#define TAVRO_NAMED_FILTER_VALUES(X) \
  X(Brightness, 1)                   \
  X(Contrast, 2)                     \
  X(Hue, 3)                          \
  X(Saturation, 4)                   \
  X(Sharpness, 5)                    \
  X(BayerGainRGB, 6)                 \
  X(BayerGainRed, 7)                 \
  X(BayerGainGreen, 8)               \
  X(BayerGainBlue, 9)                \
  X(BayerGainAuto, 10)               \
  X(Gamma, 11)                       \
  X(BayerMode, 12)                   \
  X(GlobalGain, 13)                  \
  X(ColorGainRed, 14)                \
  X(ColorGainGreen1, 15)             \
  X(ColorGainGreen2, 16)             \
  X(ColorGainBlue, 17)               \
  X(ExposureTime, 18)                \
  X(GrayMode, 19)                    \
  X(GrayGainR, 20)                   \
  X(GrayGainG1, 21)                  \
  X(GrayGainG2, 22)                  \
  X(GrayGainB, 23)                   \
  X(GrayOffsetR, 24)                 \
  X(GrayOffsetG1, 25)                \
  X(GrayOffsetG2, 26)                \
  X(GrayOffsetB, 27)

enum FilterValueId : int32_t {
#define TAVRO_FILTER_VALUE_ID(name, id) k##name = id,
  TAVRO_NAMED_FILTER_VALUES(TAVRO_FILTER_VALUE_ID)
#undef TAVRO_FILTER_VALUE_ID
      kGrayGainAuto = 28,
};

inline constexpr int32_t kFirstId = kBrightness;
inline constexpr int32_t kLastId = kGrayGainAuto;

// The name of a value ("Brightness" ... "GrayGainAuto"), or null for a number outside 1 to 28.
const char* FilterValueName(int32_t id);

// The values a write accepts, both ends included.
struct ValueRange {
  int32_t min;
  int32_t max;

  // One unsigned comparison of the distances from min: for a range that starts at 0 this is the
  // check on the value as an unsigned number, which refuses every negative value.
  constexpr bool Accepts(int32_t value) const {
    return static_cast<uint32_t>(value) - static_cast<uint32_t>(min) <=
           static_cast<uint32_t>(max) - static_cast<uint32_t>(min);
  }
};

// Value 6: the three Bayer gains packed as red | green << 8 | blue << 16, each cut to its low
// byte. Unpacking takes bytes 0 to 2 and ignores the top byte.
int32_t PackBayerGains(const FILTERBLOCK& filter);
void UnpackBayerGains(int32_t packed, FILTERBLOCK& filter);

// A read of a value the filter block holds (1 to 12 and 19 to 28, with 6 packed); nullopt for
// the sensor values and numbers outside 1 to 28.
std::optional<int32_t> ReadFromFilterBlock(const FILTERBLOCK& filter, int32_t id);

enum class WriteResult {
  kStored,     // the block holds the new value
  kRefused,    // out of range; the block is unchanged
  kNotInBlock  // a sensor value or a number outside 1 to 28; the block is unchanged
};

// A write of a value the filter block holds. Value 10 stores 1 for any value but 0 and leaves the
// white balance's single-shot flags alone.
WriteResult WriteToFilterBlock(FILTERBLOCK& filter, int32_t id, int32_t value);

}  // namespace imaging
