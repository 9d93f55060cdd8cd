#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "camera/tavro_test_peer.h"
#include "device/tavro518qx_sdk.h"
#include "message_helpers.h"
#include "platform/camsim/camsim_control.h"
#include "platform/settings/settings_store.h"
#include "settings/settings_keys.h"

namespace tavro::test {

// A camera object with a model driver on simulated cameras at the given slots (frames as fast as
// possible), an application window for its notifications and an empty settings key. The
// simulator is configured before the driver exists, since the driver probes the slots when it
// is made.
class SimulatedCamera {
 public:
  explicit SimulatedCamera(std::vector<int> slots = {0}) {
    tv::RegDeleteTree(settings::kSettingsKey);
    tv::camsim::Config config;
    config.slots = std::move(slots);
    config.rate = tv::camsim::Rate::kMax;
    tv::camsim::Configure(config);
    CTavroTestPeer::SetDriver(camera, std::make_unique<CTavro518QXRQTSdk>());
    CTavroTestPeer::Errors(camera).SetAppWindow(window.get());
  }

  // Codes recorded since the last call, oldest first; each was also posted.
  std::vector<int32_t> Codes() { return RecordedCodes(camera, window.get()); }

  MessageWindow window;
  CTavro camera;
};

// Writes a capture-window preset (values in registry order: TH, TV, EH, EV, EHS, EVS, Buf)
// below parent; a value of kOmit is left out.
inline constexpr int64_t kOmit = INT64_MIN;
inline void WritePreset(const std::string& parent, int index, std::vector<int64_t> values) {
  static const char* const kNames[] = {"TH", "TV", "EH", "EV", "EHS", "EVS", "Buf"};
  const std::unique_ptr<tv::RegKey> key = tv::RegKey::Create(settings::PresetKey(parent, index));
  ASSERT_NE(key, nullptr);
  ASSERT_EQ(values.size(), std::size(kNames));
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (values[i] != kOmit) {
      ASSERT_TRUE(key->SetDword(kNames[i], static_cast<uint32_t>(values[i])));
    }
  }
  ASSERT_TRUE(key->Close());
}

}  // namespace tavro::test
