#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/scoped_env.h"
#include "recorded_codes.h"
#include "tavro/tavro518qx.h"

namespace settings_test {

inline const std::string kSettingsKey = "Software\\Halvern\\Tavro518QXRQTSdk";

inline std::string CameraKey(int cameraNo) {
  char name[16];
  std::snprintf(name, sizeof name, "\\Camera_%02d", cameraNo);
  return kSettingsKey + name;
}

using NamedValues = std::vector<std::pair<const char*, int32_t>>;

// A camera opened through the library with an application window of its own; released at the
// end unless the test releases it first.
class Camera {
 public:
  Camera() : window_(TvCreateMessageWindow()), handle_(Tavro_Initialize(window_)) {}
  ~Camera() {
    Release();
    TvDestroyWindow(window_);
  }
  Camera(const Camera&) = delete;
  Camera& operator=(const Camera&) = delete;

  uint32_t handle() const { return handle_; }
  HWND window() const { return window_; }
  int32_t Release() {
    const int32_t released = handle_ != 0 ? Tavro_Release(handle_) : 0;
    handle_ = 0;
    return released;
  }

  // The codes the camera recorded since the last call, oldest first, each checked to have been
  // posted to its window too.
  std::vector<int32_t> Codes() { return acceptance::RecordedCodes(handle_, window_); }

 private:
  HWND window_;
  uint32_t handle_;
};

// Tests of the stored settings through the library on the simulated camera. Every test starts
// and ends with no settings stored.
class StoredSettings : public testing::Test {
 protected:
  StoredSettings() { TvRegDeleteKey(kSettingsKey.c_str()); }
  ~StoredSettings() override { TvRegDeleteKey(kSettingsKey.c_str()); }

  static void Seed(const std::string& key, const NamedValues& values) {
    for (const auto& [name, value] : values) {
      ASSERT_EQ(TvRegSetDword(key.c_str(), name, static_cast<uint32_t>(value)), 1) << name;
    }
  }

  static std::optional<int32_t> Stored(const std::string& key, const char* name) {
    uint32_t value = 0;
    if (TvRegGetDword(key.c_str(), name, &value) != 1) return std::nullopt;
    return static_cast<int32_t>(value);
  }

  static void ExpectStored(const std::string& key, const NamedValues& values) {
    for (const auto& [name, value] : values) {
      EXPECT_EQ(Stored(key, name), value) << key << " " << name;
    }
  }

 private:
  tavro::test::ScopedEnv driver_{"TAVRO_DRIVER", "sim"};
};

}  // namespace settings_test
