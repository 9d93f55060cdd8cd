#include <gtest/gtest.h>

#include <dlfcn.h>
#include <cstdint>
#include <string>

#include "fresh_store.h"
#include "platform/settings/settings_store.h"
#include "tavro/platform.h"

namespace {

class SettingsCApiTest : public testing::Test {
 protected:
  SettingsCApiTest() : store_(tavro::test::CurrentTestName()) {}

 private:
  tavro::test::FreshStore store_;
};

TEST_F(SettingsCApiTest, SetCreatesTheKeyAndGetFindsTheValue) {
  const char* key = "Software\\Halvern\\Tavro518QXRQTSdk\\Camera_00";
  uint32_t value = 0;
  EXPECT_EQ(TvRegGetDword(key, "WaitTime", &value), 0);
  ASSERT_EQ(TvRegSetDword(key, "WaitTime", 25), 1);
  EXPECT_EQ(TvRegGetDword(key, "WaitTime", &value), 1);
  EXPECT_EQ(value, 25u);
  EXPECT_EQ(TvRegGetDword("software\\halvern\\tavro518qxrqtsdk\\camera_00", "waittime", &value), 1);
  EXPECT_EQ(TvRegGetDword(key, "Clock", &value), 0);
  EXPECT_NE(tv::RegKey::Open("Software\\Halvern"), nullptr);
}

TEST_F(SettingsCApiTest, ValueOfAnotherSizeIsNotFound) {
  {
    auto key = tv::RegKey::Create("K");
    ASSERT_NE(key, nullptr);
    const uint16_t shortValue = 7;
    ASSERT_TRUE(key->SetBinary("Short", &shortValue, sizeof shortValue));
  }
  uint32_t value = 0;
  EXPECT_EQ(TvRegGetDword("K", "Short", &value), 0);
}

TEST_F(SettingsCApiTest, DeleteKeyRemovesTheTreeOnce) {
  ASSERT_EQ(TvRegSetDword("A\\B\\C", "V", 1), 1);
  ASSERT_EQ(TvRegSetDword("A", "V", 2), 1);
  EXPECT_EQ(TvRegDeleteKey("A\\B"), 1);
  EXPECT_EQ(TvRegDeleteKey("A\\B"), 0);
  uint32_t value = 0;
  EXPECT_EQ(TvRegGetDword("A\\B\\C", "V", &value), 0);
  EXPECT_EQ(TvRegGetDword("A", "V", &value), 1);
  EXPECT_EQ(value, 2u);
}

TEST_F(SettingsCApiTest, NullArgumentsGiveZero) {
  uint32_t value = 0;
  EXPECT_EQ(TvRegSetDword(nullptr, "V", 1), 0);
  EXPECT_EQ(TvRegGetDword(nullptr, "V", &value), 0);
  EXPECT_EQ(TvRegDeleteKey(nullptr), 0);
  ASSERT_EQ(TvRegSetDword("K", nullptr, 9), 1) << "a null name is the key's default value";
  EXPECT_EQ(TvRegGetDword("K", nullptr, nullptr), 0);
  EXPECT_EQ(TvRegGetDword("K", "", &value), 1);
  EXPECT_EQ(value, 9u);
}

TEST(SettingsCApiExportTest, CallsAreInTheDynamicSymbolTable) {
  for (const char* name : {"TvRegSetDword", "TvRegGetDword", "TvRegDeleteKey"}) {
    EXPECT_NE(dlsym(RTLD_DEFAULT, name), nullptr) << name;
  }
}

}  // namespace
