// The numbered filter values through the exports, on the simulated camera.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/scoped_env.h"
#include "tavro/tavro518qx.h"

namespace {

constexpr int32_t kUntouched = 1234;  // what ok holds before a call that must leave it alone

// A camera opened through the library on the simulated camera, with an application window for
// its notifications; released at the end.
class FilterValues : public testing::Test {
 protected:
  void SetUp() override {
    window = TvCreateMessageWindow();
    ASSERT_NE(window, nullptr);
    handle = Tavro_Initialize(window);
    ASSERT_NE(handle, 0u);
    while (Tavro_GetLastError(handle) != 0) {
    }
    TvMessage message{};
    while (TvPeekMessage(&message, window)) {
    }
  }
  void TearDown() override {
    EXPECT_EQ(Tavro_Release(handle), 1);
    TvDestroyWindow(window);
  }

  // The codes posted to the application window since the last call, oldest first.
  std::vector<intptr_t> PostedCodes() {
    std::vector<intptr_t> codes;
    TvMessage message{};
    while (TvPeekMessage(&message, window)) {
      EXPECT_EQ(message.message, static_cast<uint32_t>(TAVRO_MSG_ERROR));
      codes.push_back(message.lParam);
    }
    return codes;
  }

  tavro::test::ScopedEnv simulator{"TAVRO_DRIVER", "sim"};
  HWND window = nullptr;
  uint32_t handle = 0;
};

struct IdValue {
  int32_t id;
  int32_t value;
};

// One call on a camera that first took the writes of before: its result, what it leaves in ok
// (kUntouched for calls without one or that must not write it), the code it records and posts
// (0: none), and the values read back afterwards.
struct EdgeCase {
  const char* name;
  std::vector<IdValue> before;
  std::function<int32_t(uint32_t handle, int32_t* ok)> call;
  int32_t result;
  int32_t ok;
  int32_t error;
  std::vector<IdValue> after;
};

class FilterValueEdges : public FilterValues, public testing::WithParamInterface<EdgeCase> {};

TEST_P(FilterValueEdges, GiveTheirResultCodeAndValues) {
  const EdgeCase& c = GetParam();
  for (const IdValue& write : c.before) {
    ASSERT_EQ(Tavro_SetFilterValue(handle, write.id, write.value), 1) << write.id;
  }
  ASSERT_EQ(Tavro_GetLastError(handle), 0);

  int32_t ok = kUntouched;
  EXPECT_EQ(c.call(handle, &ok), c.result);
  EXPECT_EQ(ok, c.ok);
  EXPECT_EQ(Tavro_GetLastError(handle), c.error);
  EXPECT_EQ(Tavro_GetLastError(handle), 0);
  EXPECT_EQ(PostedCodes(), c.error != 0 ? std::vector<intptr_t>{c.error} : std::vector<intptr_t>{});

  for (const IdValue& read : c.after) {
    int32_t readOk = 0;
    EXPECT_EQ(Tavro_GetFilterValue(handle, read.id, &readOk), read.value) << "id " << read.id;
    EXPECT_EQ(readOk, 1) << "id " << read.id;
  }
}

constexpr int32_t Packed(int32_t red, int32_t green, int32_t blue) {
  return red | green << 8 | blue << 16;
}

// Laid out by hand: a case to a line, not a field to a line.
// clang-format off
const EdgeCase kEdgeCases[] = {
    {"BayerGainRed401IsRefused", {{7, 123}},
     [](uint32_t h, int32_t*) { return Tavro_SetBayerGainRed(h, 401); }, 0, kUntouched,
     ErrParameter, {{7, 123}}},
    {"BayerGainRedMinusOneIsRefused", {{7, 123}},
     [](uint32_t h, int32_t*) { return Tavro_SetBayerGainRed(h, -1); }, 0, kUntouched,
     ErrParameter, {{7, 123}}},
    {"BayerGainRGBSetsTheThreeGains", {},
     [](uint32_t h, int32_t*) { return Tavro_SetBayerGainRGB(h, Packed(50, 100, 200)); }, 1,
     kUntouched, 0, {{7, 50}, {8, 100}, {9, 200}, {6, Packed(50, 100, 200)}}},
    {"BayerGainRGBIgnoresTheTopByte", {},
     [](uint32_t h, int32_t*) {
       return Tavro_SetBayerGainRGB(h, static_cast<int32_t>(0xFF0A141Eu));
     },
     1, kUntouched, 0, {{7, 0x1E}, {8, 0x14}, {9, 0x0A}, {6, 0x000A141E}}},
    {"BayerGainRGBCarriesTheLowByteOfRed", {{7, 300}, {8, 100}, {9, 200}},
     [](uint32_t h, int32_t* ok) { return Tavro_GetBayerGainRGB(h, ok); }, Packed(44, 100, 200),
     1, 0, {{7, 300}}},
    {"ColorGainRedTakesZero", {},
     [](uint32_t h, int32_t*) { return Tavro_SetColorGainRed(h, 0); }, 1, kUntouched, 0,
     {{14, 0}}},
    {"ColorGainRedRefusesFive", {},
     [](uint32_t h, int32_t*) { return Tavro_SetColorGainRed(h, 5); }, 0, kUntouched,
     ErrParameter, {{14, 0}}},
    {"ColorGainRedReadsZeroWhateverIsStored", {{13, 700}},
     [](uint32_t h, int32_t* ok) { return Tavro_GetColorGainRed(h, ok); }, 0, 1, 0, {}},
    {"GlobalGain700", {},
     [](uint32_t h, int32_t*) { return Tavro_SetGlobalGain(h, 700); }, 1, kUntouched, 0,
     {{13, 700}, {14, 0}, {15, 0}, {16, 0}, {17, 0}}},
    {"GlobalGainZero", {{13, 700}},
     [](uint32_t h, int32_t*) { return Tavro_SetGlobalGain(h, 0); }, 1, kUntouched, 0,
     {{13, 0}}},
    {"GlobalGain1024IsRefused", {{13, 1023}},
     [](uint32_t h, int32_t*) { return Tavro_SetGlobalGain(h, 1024); }, 0, kUntouched,
     ErrParameter, {{13, 1023}}},
    {"BayerGainAutoFiveStoresOne", {},
     [](uint32_t h, int32_t*) { return Tavro_SetBayerGainAuto(h, 5); }, 1, kUntouched, 0,
     {{10, 1}}},
    {"ExposureTime1IsRefused", {{18, 500}},
     [](uint32_t h, int32_t*) { return Tavro_SetExposureTime(h, 1); }, 0, kUntouched,
     ErrParameter, {{18, 500}}},
    {"ExposureTime1253IsRefused", {{18, 500}},
     [](uint32_t h, int32_t*) { return Tavro_SetExposureTime(h, 1253); }, 0, kUntouched,
     ErrParameter, {{18, 500}}},
    {"ExposureTime2", {{18, 500}},
     [](uint32_t h, int32_t*) { return Tavro_SetExposureTime(h, 2); }, 1, kUntouched, 0,
     {{18, 2}}},
    {"ExposureTime1252", {{18, 500}},
     [](uint32_t h, int32_t*) { return Tavro_SetExposureTime(h, 1252); }, 1, kUntouched, 0,
     {{18, 1252}}},
    {"GrayGainAutoTakesZero", {{28, 1}},
     [](uint32_t h, int32_t*) { return Tavro_SetFilterValue(h, 28, 0); }, 1, kUntouched, 0,
     {{28, 0}}},
    {"GrayGainAutoTakesOne", {{28, 0}},
     [](uint32_t h, int32_t*) { return Tavro_SetFilterValue(h, 28, 1); }, 1, kUntouched, 0,
     {{28, 1}}},
    {"GrayGainAutoRefusesTwo", {{28, 1}},
     [](uint32_t h, int32_t*) { return Tavro_SetFilterValue(h, 28, 2); }, 0, kUntouched,
     ErrParameter, {{28, 1}}},
    {"ReadOfIdZeroFails", {},
     [](uint32_t h, int32_t* ok) { return Tavro_GetFilterValue(h, 0, ok); }, 0, 0, ErrParameter,
     {}},
    {"ReadOfId29Fails", {},
     [](uint32_t h, int32_t* ok) { return Tavro_GetFilterValue(h, 29, ok); }, 0, 0, ErrParameter,
     {}},
    {"WriteOfIdZeroFails", {},
     [](uint32_t h, int32_t*) { return Tavro_SetFilterValue(h, 0, 0); }, 0, kUntouched,
     ErrParameter, {}},
    {"WriteOfId29Fails", {},
     [](uint32_t h, int32_t*) { return Tavro_SetFilterValue(h, 29, 0); }, 0, kUntouched,
     ErrParameter, {}},
    {"InvalidHandleReadLeavesOkAlone", {{1, 7}},
     [](uint32_t, int32_t* ok) { return Tavro_GetBrightness(0, ok); }, 0, kUntouched, 0,
     {{1, 7}}},
    {"InvalidHandleNumberedReadLeavesOkAlone", {{1, 7}},
     [](uint32_t h, int32_t* ok) { return Tavro_GetFilterValue(h + 1, 1, ok); }, 0, kUntouched,
     0, {{1, 7}}},
    {"InvalidHandleWriteChangesNothing", {{1, 7}},
     [](uint32_t h, int32_t*) { return Tavro_SetBrightness(h + 1, 9); }, 0, kUntouched, 0,
     {{1, 7}}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Table, FilterValueEdges, testing::ValuesIn(kEdgeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Each named pair against the numbered exports, with two different accepted values each way so
// that a pair bound to another number cannot pass.
struct NamedPair {
  const char* name;
  int32_t id;
  int32_t (*get)(uint32_t, int32_t*);
  int32_t (*set)(uint32_t, int32_t);
  int32_t first;
  int32_t second;
};

#define NAMED_PAIR(name, id, first, second) \
  NamedPair { #name, id, Tavro_Get##name, Tavro_Set##name, first, second }

// The colour gains accept and read only 0, so here a pair shows just that it reaches one of them;
// the stored gains at release show which one each pair clears.
const NamedPair kNamedPairs[] = {
    NAMED_PAIR(Brightness, 1, -200, 77),     NAMED_PAIR(Contrast, 2, -100, 50),
    NAMED_PAIR(Hue, 3, -300, 359),           NAMED_PAIR(Saturation, 4, -250, 10),
    NAMED_PAIR(Sharpness, 5, 30, 7),         NAMED_PAIR(BayerGainRGB, 6, 0x00C86432, 0x000A141E),
    NAMED_PAIR(BayerGainRed, 7, 400, 1),     NAMED_PAIR(BayerGainGreen, 8, 250, 2),
    NAMED_PAIR(BayerGainBlue, 9, 399, 42),   NAMED_PAIR(BayerGainAuto, 10, 1, 0),
    NAMED_PAIR(Gamma, 11, 200, 55),          NAMED_PAIR(BayerMode, 12, 0, 2),
    NAMED_PAIR(GlobalGain, 13, 1023, 64),    NAMED_PAIR(ColorGainRed, 14, 0, 0),
    NAMED_PAIR(ColorGainGreen1, 15, 0, 0),   NAMED_PAIR(ColorGainGreen2, 16, 0, 0),
    NAMED_PAIR(ColorGainBlue, 17, 0, 0),     NAMED_PAIR(ExposureTime, 18, 1000, 3),
    NAMED_PAIR(GrayMode, 19, 2, 1),          NAMED_PAIR(GrayGainR, 20, 255, 3),
    NAMED_PAIR(GrayGainG1, 21, 254, 4),      NAMED_PAIR(GrayGainG2, 22, 253, 5),
    NAMED_PAIR(GrayGainB, 23, 252, 6),       NAMED_PAIR(GrayOffsetR, 24, -255, 255),
    NAMED_PAIR(GrayOffsetG1, 25, -254, 254), NAMED_PAIR(GrayOffsetG2, 26, -253, 253),
    NAMED_PAIR(GrayOffsetB, 27, -252, 252),
};

class NamedExports : public FilterValues, public testing::WithParamInterface<NamedPair> {};

TEST_P(NamedExports, AreTheNumberedExportsWithTheirId) {
  const NamedPair& pair = GetParam();
  for (int32_t value : {pair.first, pair.second}) {
    ASSERT_EQ(pair.set(handle, value), 1) << value;
    int32_t ok = 0;
    EXPECT_EQ(Tavro_GetFilterValue(handle, pair.id, &ok), value);
    EXPECT_EQ(ok, 1);
  }
  for (int32_t value : {pair.first, pair.second}) {
    ASSERT_EQ(Tavro_SetFilterValue(handle, pair.id, value), 1) << value;
    int32_t ok = 0;
    EXPECT_EQ(pair.get(handle, &ok), value);
    EXPECT_EQ(ok, 1);
  }
  EXPECT_EQ(Tavro_GetLastError(handle), 0);
}

INSTANTIATE_TEST_SUITE_P(All, NamedExports, testing::ValuesIn(kNamedPairs),
                         [](const auto& info) { return std::string(info.param.name); });

// What Tavro_Release saves of the analog block: the global gain written through the exports is
// also each of the four stored colour gains, and a colour-gain write clears the one it names.
struct StoredGainsCase {
  const char* name;
  int32_t (*clear)(uint32_t, int32_t);  // a colour-gain setter, or null
  const char* cleared;                  // the value it clears in the settings store
};

class StoredGainsAtRelease : public testing::TestWithParam<StoredGainsCase> {};

TEST_P(StoredGainsAtRelease, FollowTheGlobalGainAndTheColourGainWrites) {
  tavro::test::ScopedEnv simulator{"TAVRO_DRIVER", "sim"};
  const char* const gainKey = "Software\\Halvern\\Tavro518QXRQTSdk\\Camera_00\\Gain";
  TvRegDeleteKey(gainKey);
  const uint32_t handle = Tavro_Initialize(nullptr);
  ASSERT_NE(handle, 0u);
  ASSERT_EQ(Tavro_SetGlobalGain(handle, 700), 1);
  if (GetParam().clear != nullptr) {
    ASSERT_EQ(GetParam().clear(handle, 0), 1);
  }
  ASSERT_EQ(Tavro_Release(handle), 1);

  uint32_t stored = 0;
  ASSERT_EQ(TvRegGetDword(gainKey, "Global", &stored), 1);
  EXPECT_EQ(stored, 700u);
  for (const char* name : {"ColorR", "ColorG1", "ColorG2", "ColorB"}) {
    const bool cleared = GetParam().cleared != nullptr && std::string(name) == GetParam().cleared;
    ASSERT_EQ(TvRegGetDword(gainKey, name, &stored), 1) << name;
    EXPECT_EQ(stored, cleared ? 0u : 700u) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Writes, StoredGainsAtRelease,
    testing::Values(StoredGainsCase{"GlobalGainOnly", nullptr, nullptr},
                    StoredGainsCase{"ColorGainRed", Tavro_SetColorGainRed, "ColorR"},
                    StoredGainsCase{"ColorGainGreen1", Tavro_SetColorGainGreen1, "ColorG1"},
                    StoredGainsCase{"ColorGainGreen2", Tavro_SetColorGainGreen2, "ColorG2"},
                    StoredGainsCase{"ColorGainBlue", Tavro_SetColorGainBlue, "ColorB"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
