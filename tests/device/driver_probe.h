#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <vector>

#include "device/klv_sdk_lib.h"
#include "device/tavro518qx_sdk.h"
#include "platform/camsim/camsim_control.h"
#include "support/wait_until.h"

namespace devtest {

// Opens the driver's internals to the tests.
template <class Driver>
class Probe : public Driver {
 public:
  using Driver::m_bLargeTransfer;
  using Driver::m_bPresent;
  using Driver::m_bSixteenBit;
  using Driver::m_hShot;
  using Driver::m_nBufferBytes;
  using Driver::m_nCopyHeight;
  using Driver::m_nCopyWidth;
  using Driver::m_nCropX;
  using Driver::m_nCropY;
  using Driver::m_nDevice;
  using Driver::m_nRawLines;
  using Driver::m_nRawWidth;
  using Driver::m_nRingSize;
  using Driver::m_nTransferPixels;
  using Driver::m_nTriggerWaitMs;
  using Driver::m_nVariant;
  using Driver::m_pRing;
  using Driver::m_pStaging;
  using Driver::m_szDeviceBase;
  using Driver::m_szPath;
  using Driver::m_xfer;
};

// The generic driver, named like the 518QX's device objects (the model copies the name itself).
class LibProbe : public Probe<CKLVSdkLib> {
 public:
  explicit LibProbe(const char* base = CTavro518QXRQTSdk::kDeviceBase) {
    std::snprintf(m_szDeviceBase, sizeof m_szDeviceBase, "%s", base);
  }
};

class ModelProbe : public Probe<CTavro518QXRQTSdk> {
 public:
  using CTavro518QXRQTSdk::m_bNeedInit;
};

using tv::camsim::Packet;

// A command packet as it must appear on the wire: the given bytes, then zeros.
inline Packet Wire(std::initializer_list<uint8_t> bytes) {
  Packet p{};
  std::size_t i = 0;
  for (uint8_t b : bytes) p[i++] = b;
  return p;
}

inline std::vector<Packet> CommandsWithCode(const tv::camsim::CameraControl& camera, uint8_t code) {
  std::vector<Packet> out;
  for (const Packet& p : camera.Commands()) {
    if (p[0] == code) out.push_back(p);
  }
  return out;
}

// A decoded sensor register write: address and data from the serial word.
struct SensorWrite {
  int address;
  uint32_t data;
  bool operator==(const SensorWrite&) const = default;
};

inline std::vector<SensorWrite> SensorWrites(const tv::camsim::CameraControl& camera) {
  std::vector<SensorWrite> out;
  for (const Packet& p : CommandsWithCode(camera, CMD_SENSOR_WRITE)) {
    const uint32_t word = p[2] | p[3] << 8 | p[4] << 16 | static_cast<uint32_t>(p[5]) << 24;
    out.push_back({static_cast<int>(word & 0x3FF), word >> 10});
  }
  return out;
}

// Port writes as (port, value) pairs in the order they were sent.
inline std::vector<std::pair<int, int>> PortWrites(const tv::camsim::CameraControl& camera) {
  std::vector<std::pair<int, int>> out;
  for (const Packet& p : CommandsWithCode(camera, CMD_PORT_WRITE)) out.emplace_back(p[1], p[2]);
  return out;
}

using tavro::test::WaitUntil;

// Simulated cameras on the given slots, frames as fast as they can be made.
inline void ConfigureSimulator(std::vector<int> slots = {0},
                               tv::camsim::Scene scene = tv::camsim::Scene::Uniform(400)) {
  tv::camsim::Config config;
  config.slots = std::move(slots);
  config.rate = tv::camsim::Rate::kMax;
  config.scene = std::move(scene);
  tv::camsim::Configure(config);
}

// Declared before the driver in a fixture, so that the driver meets the configured cameras: a
// configuration replaces every camera by a fresh one at power-on state.
struct SimulatedCameras {
  explicit SimulatedCameras(std::vector<int> slots = {0},
                            tv::camsim::Scene scene = tv::camsim::Scene::Uniform(400)) {
    ConfigureSimulator(std::move(slots), std::move(scene));
  }
};

}  // namespace devtest
