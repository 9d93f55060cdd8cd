/*
 * Decodes serial words into the register file and assembles the settings that are spread over
 * several registers.
 */
#include "platform/camsim/sensor_registers.h"

namespace tv::camsim {
namespace {

constexpr int kAddressBits = 10;

// Data width of a register's bank; 0 for the addresses without a register.
int BankDataBits(int address) {
  if (address < 192) return 6;
  if (address < 256) return 0;
  if (address < 384) return 16;
  return 22;
}

}  // namespace

void SensorRegisters::Write(uint8_t validBits, uint32_t word) {
  const int address = static_cast<int>(word & (kRegisterCount - 1));
  const int dataBits = BankDataBits(address);
  // Words without a single data bit, or for an address without a register, change nothing.
  if (dataBits == 0 || validBits <= kAddressBits || validBits > 32) return;
  const int taken = validBits - kAddressBits < dataBits ? validBits - kAddressBits : dataBits;
  // The whole value is replaced: 13 valid bits carry three data bits, and the register's higher
  // bits become 0.
  values_[address] = (word >> kAddressBits) & ((1u << taken) - 1);
}

uint32_t SensorRegisters::ExposureValue() const {
  return (values_[158] & 0x3F) | (values_[159] & 0x3F) << 6;
}

// Register 7 at 8 and register 6 at 0 give 8 << 6 = 512.
uint32_t SensorRegisters::GlobalGain() const {
  return (values_[6] & 0x3F) | (values_[7] & 0xF) << 6;
}

bool SensorRegisters::SubSampling() const { return values_[54] == 9; }

}  // namespace tv::camsim
