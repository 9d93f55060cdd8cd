#pragma once
#include <cstdint>
#include <span>

namespace device {

struct SensorRegisterWrite {
  uint16_t address;
  int32_t value;
};

// The sensor's start-up register table, in the order it must be sent: 685 writes that bring a
// freshly reset sensor to full-frame readout. The clock-dependent pulse that ends the start-up
// follows it separately, since it depends on the readout clock.
std::span<const SensorRegisterWrite> SensorStartupTable();

}  // namespace device
