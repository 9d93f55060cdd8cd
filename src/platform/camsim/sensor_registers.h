#pragma once
#include <array>
#include <cstdint>

#include "platform/camsim/camsim_control.h"

namespace tv::camsim {

// The sensor's serial register file. A serial word carries the register address in bits 0..9
// and the data from bit 10 up; the sensor takes as many data bits as the word's valid-bit count
// leaves after the address, cut to the width of the register's bank (6 bits for 0..191, 16 bits
// for 256..383, 22 bits for 384..1023). Addresses 192..255 hold no register.
class SensorRegisters {
 public:
  void Write(uint8_t validBits, uint32_t word);
  uint32_t Read(int address) const { return values_[address]; }
  void Clear() { values_.fill(0); }

  // The registers the sensor's picture depends on.
  uint32_t ExposureValue() const;  // 158 (bits 0..5) and 159 (bits 6..11)
  uint32_t GlobalGain() const;     // 6 (bits 0..5) and 7 (bits 6..9)
  bool SubSampling() const;        // 54 = 9: every fourth line pair is read out

 private:
  std::array<uint32_t, kRegisterCount> values_{};
};

}  // namespace tv::camsim
