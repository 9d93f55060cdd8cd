#include "settings/device_settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "settings/settings_keys.h"
#include "stored_settings_fixture.h"

namespace {

using settings::CameraKey;
using settings::CameraSubkey;
using tavro::test::BlockEntries;
using tavro::test::BlockOf;
using tavro::test::EntriesOf;

class DeviceSettingsTest : public tavro::test::StoredSettingsTest {};

constexpr ANALOGBLOCK kDistinctAnalog = {700, 1, 2, 3, 4, 900, 1, 0, 2};

// Filter block entries by position: [0, 10) the "Filter" group, [10, 19) the "Gray" group,
// [19, 28) the entries neither stores.
using FilterEntries = BlockEntries<FILTERBLOCK>;
constexpr int kGrayFirst = 10;
constexpr int kUnstoredFirst = 19;
constexpr int kFilterEntries = 28;

// Every entry distinct, so that a load touching an entry it should not is seen.
FILTERBLOCK MarkedFilter() {
  FilterEntries entries;
  for (int i = 0; i < kFilterEntries; ++i) entries[i] = 1000 + i;
  return BlockOf<FILTERBLOCK>(entries);
}

// marked with entries from first on replaced by values.
FILTERBLOCK MarkedFilterWith(int first, std::initializer_list<int32_t> values) {
  FilterEntries entries = EntriesOf(MarkedFilter());
  std::copy(values.begin(), values.end(), entries.begin() + first);
  return BlockOf<FILTERBLOCK>(entries);
}

TEST_F(DeviceSettingsTest, AnalogDefaultsAreTheSensorDefaultsWithTheDriversMirrors) {
  EXPECT_EQ(EntriesOf(settings::AnalogDefaults(1, 0)),
            EntriesOf(ANALOGBLOCK{512, 0, 0, 0, 0, 2, 1, 0, 0}));
  EXPECT_EQ(EntriesOf(settings::AnalogDefaults(0, 1)),
            EntriesOf(ANALOGBLOCK{512, 0, 0, 0, 0, 2, 0, 1, 0}));
}

TEST_F(DeviceSettingsTest, MissingGainKeyGivesTheDefaults) {
  Store(CameraKey(0), {{"Size", 0}});  // settings and camera key present, "Gain" missing
  ANALOGBLOCK analog = kDistinctAnalog;
  EXPECT_EQ(settings::LoadAnalogSettings(0, analog, settings::AnalogDefaults(0, 1)), 1);
  EXPECT_EQ(EntriesOf(analog), EntriesOf(settings::AnalogDefaults(0, 1)));
  EXPECT_FALSE(KeyExists(CameraSubkey(0, "Gain")));  // loading never creates the group
}

TEST_F(DeviceSettingsTest, AnalogGroupIsStoredUnderItsNamesAndLoadsBack) {
  ASSERT_EQ(settings::SaveAnalogSettings(3, kDistinctAnalog), 1);
  ExpectStored(CameraSubkey(3, "Gain"), {{"Global", 700},
                                         {"ColorG1", 1},
                                         {"ColorR", 2},
                                         {"ColorB", 3},
                                         {"ColorG2", 4},
                                         {"Exposure", 900},
                                         {"V_Mirror", 1},
                                         {"H_Mirror", 0},
                                         {"AutoIris", 2}});
  EXPECT_FALSE(KeyExists(CameraSubkey(0, "Gain")));  // only device 3's key

  ANALOGBLOCK loaded{};
  EXPECT_EQ(settings::LoadAnalogSettings(3, loaded, settings::AnalogDefaults(0, 0)), 1);
  EXPECT_EQ(EntriesOf(loaded), EntriesOf(kDistinctAnalog));
}

// A value missing from a stored group takes its own default, not whatever was read before it.
TEST_F(DeviceSettingsTest, ValueMissingFromTheGainKeyTakesItsDefault) {
  Store(CameraSubkey(0, "Gain"), {{"Global", 700},
                                  {"ColorG1", 9},
                                  {"ColorB", 3},
                                  {"ColorG2", 4},
                                  {"V_Mirror", 1},
                                  {"AutoIris", 1}});
  ANALOGBLOCK analog = kDistinctAnalog;
  settings::LoadAnalogSettings(0, analog, settings::AnalogDefaults(0, 1));
  EXPECT_EQ(EntriesOf(analog), EntriesOf(ANALOGBLOCK{700, 9, 0, 3, 4, 2, 1, 1, 1}));
}

TEST_F(DeviceSettingsTest, ValueThatIsNotADwordCountsAsMissing) {
  Store(CameraSubkey(0, "Gain"), {{"Exposure", 800}});
  {
    auto key = tv::RegKey::Create(CameraSubkey(0, "Gain"));
    ASSERT_NE(key, nullptr);
    const uint16_t shortValue = 600;
    ASSERT_TRUE(key->SetBinary("Global", &shortValue, sizeof shortValue));
  }
  ANALOGBLOCK analog{};
  settings::LoadAnalogSettings(0, analog, settings::AnalogDefaults(0, 0));
  EXPECT_EQ(analog.nGlobalGain, 512);
  EXPECT_EQ(analog.nExposure, 800);
}

// Values are taken as they stand, negative ones included.
TEST_F(DeviceSettingsTest, StoredValuesAreUsedAsTheyStand) {
  Store(CameraSubkey(0, "Gain"), {{"Global", -1}, {"Exposure", 70000}, {"AutoIris", 99}});
  ANALOGBLOCK analog{};
  settings::LoadAnalogSettings(0, analog, settings::AnalogDefaults(0, 0));
  EXPECT_EQ(analog.nGlobalGain, -1);
  EXPECT_EQ(analog.nExposure, 70000);
  EXPECT_EQ(analog.nAutoIris, 99);
}

TEST_F(DeviceSettingsTest, MissingFilterKeySetsItsDefaultsAndClearsTheUnstoredEntries) {
  FILTERBLOCK filter = MarkedFilter();
  EXPECT_EQ(settings::LoadFilterSettings(0, filter), 0);
  // No brightness, contrast, hue, saturation or sharpness; Bayer gains and gamma 100; Bayer
  // mode 3. The grey part is the "Gray" group's, left as it was; the nine entries after it are
  // cleared.
  FilterEntries expected = EntriesOf(MarkedFilterWith(0, {0, 0, 0, 0, 0, 100, 100, 100, 100, 3}));
  std::fill(expected.begin() + kUnstoredFirst, expected.end(), 0);
  EXPECT_EQ(EntriesOf(filter), expected);
}

// A save given the groups as they were loaded writes what changed since then and what the store
// lacks; a value another process stored meanwhile, which this camera left alone, stays.
TEST_F(DeviceSettingsTest, ASaveOverTheLoadedGroupsKeepsWhatOthersStoredMeanwhile) {
  FILTERBLOCK loaded{};
  loaded.nGamma = 100, loaded.nBrightness = 0, loaded.nContrast = 0, loaded.nBayerMode = 3;
  loaded.nGrayGainR = 128, loaded.nGrayOffsetB = 0;
  ANALOGBLOCK loadedAnalog = settings::AnalogDefaults(0, 0);
  // Another process stored these after this camera loaded its groups; Contrast, GainR1 and
  // AutoIris it never stored.
  Store(CameraSubkey(5, "Filter"), {{"Gamma", 150}, {"Brightness", 40}, {"BayerMode", 1}});
  Store(CameraSubkey(5, "Gray"), {{"OffsetB1", -9}});
  Store(CameraSubkey(5, "Gain"), {{"Global", 900}, {"Exposure", 77}});

  FILTERBLOCK changed = loaded;
  changed.nBrightness = -12;  // changed here: written over the other process's 40
  ANALOGBLOCK changedAnalog = loadedAnalog;
  changedAnalog.nExposure = 500;
  ASSERT_EQ(settings::SaveFilterSettings(5, changed, &loaded), 1);
  ASSERT_EQ(settings::SaveGraySettings(5, changed, &loaded), 1);
  ASSERT_EQ(settings::SaveAnalogSettings(5, changedAnalog, &loadedAnalog), 1);

  ExpectStored(CameraSubkey(5, "Filter"),
               {{"Gamma", 150}, {"Brightness", -12}, {"BayerMode", 1}, {"Contrast", 0}});
  ExpectStored(CameraSubkey(5, "Gray"), {{"OffsetB1", -9}, {"GainR1", 128}});
  ExpectStored(CameraSubkey(5, "Gain"), {{"Global", 900}, {"Exposure", 500}, {"AutoIris", 0}});
}

TEST_F(DeviceSettingsTest, FilterGroupRoundTripsAndLeavesWhatItDoesNotStore) {
  FILTERBLOCK saved{};
  saved.nBrightness = -255, saved.nContrast = 127, saved.nHue = -360, saved.nSaturation = 255;
  saved.nSharpness = 30, saved.nBayerGainRed = 400, saved.nBayerGainGreen = 0;
  saved.nBayerGainBlue = 250, saved.nGamma = 200, saved.nBayerMode = 1;
  ASSERT_EQ(settings::SaveFilterSettings(2, saved), 1);
  ExpectStored(CameraSubkey(2, "Filter"), {{"Brightness", -255},
                                           {"Contrast", 127},
                                           {"Hue", -360},
                                           {"Saturation", 255},
                                           {"Sharpness", 30},
                                           {"R_Gain", 400},
                                           {"G_Gain", 0},
                                           {"B_Gain", 250},
                                           {"Gamma", 200},
                                           {"BayerMode", 1}});

  FILTERBLOCK loaded = MarkedFilter();
  EXPECT_EQ(settings::LoadFilterSettings(2, loaded), 1);
  EXPECT_EQ(EntriesOf(loaded),
            EntriesOf(MarkedFilterWith(0, {-255, 127, -360, 255, 30, 400, 0, 250, 200, 1})));
}

TEST_F(DeviceSettingsTest, ValueMissingFromTheFilterKeyLeavesItsEntry) {
  Store(CameraSubkey(0, "Filter"), {{"Gamma", 150}});
  FILTERBLOCK filter = MarkedFilter();
  EXPECT_EQ(settings::LoadFilterSettings(0, filter), 1);
  // Only gamma changes; the unstored entries are cleared only when the whole group is missing.
  EXPECT_EQ(EntriesOf(filter), EntriesOf(MarkedFilterWith(8, {150})));
}

TEST_F(DeviceSettingsTest, MissingGrayKeySetsItsDefaultsOnly) {
  FILTERBLOCK filter = MarkedFilter();
  EXPECT_EQ(settings::LoadGraySettings(0, filter), 0);
  EXPECT_EQ(EntriesOf(filter),
            EntriesOf(MarkedFilterWith(kGrayFirst, {0, 128, 128, 128, 128, 0, 0, 0, 0})));
}

TEST_F(DeviceSettingsTest, GrayGroupRoundTripsUnderItsNames) {
  ASSERT_EQ(settings::SaveAnalogSettings(1, kDistinctAnalog), 1);  // makes the camera key
  const FILTERBLOCK saved = MarkedFilterWith(kGrayFirst, {2, 10, 20, 30, 40, -1, -2, 3, 4});
  ASSERT_EQ(settings::SaveGraySettings(1, saved), 1);
  ExpectStored(CameraSubkey(1, "Gray"), {{"Mode", 2},
                                         {"GainR1", 10},
                                         {"GainG1", 20},
                                         {"GainG2", 30},
                                         {"GainB1", 40},
                                         {"OffsetR1", -1},
                                         {"OffsetG1", -2},
                                         {"OffsetG2", 3},
                                         {"OffsetB1", 4}});

  FILTERBLOCK loaded = MarkedFilter();
  EXPECT_EQ(settings::LoadGraySettings(1, loaded), 1);
  EXPECT_EQ(EntriesOf(loaded), EntriesOf(saved));
}

TEST_F(DeviceSettingsTest, GrayGroupIsNotSavedWithoutItsCameraKey) {
  Store(settings::kSettingsKey, {});
  EXPECT_EQ(settings::SaveGraySettings(4, FILTERBLOCK{}), 0);
  EXPECT_FALSE(KeyExists(CameraKey(4)));
}

// With a store that cannot be opened every load gives its defaults and every save fails quietly.
TEST_F(DeviceSettingsTest, UnusableStoreGivesDefaultsAndFailedSaves) {
  tavro::test::ScopedEnv env("TAVRO_REGISTRY", tavro::test::ProcessTempDir());  // a directory
  ANALOGBLOCK analog = kDistinctAnalog;
  EXPECT_EQ(settings::LoadAnalogSettings(0, analog, settings::AnalogDefaults(0, 0)), 1);
  EXPECT_EQ(EntriesOf(analog), EntriesOf(settings::AnalogDefaults(0, 0)));
  FILTERBLOCK filter = MarkedFilter();
  EXPECT_EQ(settings::LoadFilterSettings(0, filter), 0);
  EXPECT_EQ(settings::LoadGraySettings(0, filter), 0);
  EXPECT_EQ(filter.nGamma, 100);
  EXPECT_EQ(filter.nGrayGainB, 128);
  EXPECT_EQ(settings::SaveAnalogSettings(0, analog), 0);
  EXPECT_EQ(settings::SaveFilterSettings(0, filter), 0);
  EXPECT_EQ(settings::SaveGraySettings(0, filter), 0);
}

}  // namespace
