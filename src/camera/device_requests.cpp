/*
 * Turns each request into a single driver call once a driver is known to exist. Failures return 0,
 * which is also a possible register or byte value, so the two addressed reads tell them apart
 * through the optional ok flag. Addresses, ROM bytes and port values are cut to 8 bits, while
 * register values pass whole.
 */
#include "camera/device_requests.h"

#include "device/tavro518qx_sdk.h"
#include "tavro/tavro518qx.h"

namespace camera {

namespace {

constexpr int kIoPort = 7;

void SetFlag(int32_t* flag, int32_t value) {
  if (flag != nullptr) *flag = value;
}

}  // namespace

DeviceRequests::DeviceRequests(CameraDevice& device, ErrorReporter& errors)
    : m_device(device), m_errors(errors) {}

int DeviceRequests::ReadRegister(int32_t address, int32_t* ok) {
  // Cleared up front so that both failure exits below leave it 0.
  SetFlag(ok, 0);
  if (!m_device.HasDriverElseReport()) return 0;
  int value = 0;
  // Only the low byte counts: address 0x1FF reads register 0xFF.
  if (!m_device.Driver()->ReadSensorRegister(address & 0xFF, &value)) {
    m_errors.Report(ErrDeviceAccess);
    return 0;
  }
  SetFlag(ok, 1);
  return value;
}

int DeviceRequests::WriteRegister(int32_t address, int32_t value) {
  if (!m_device.HasDriverElseReport()) return 0;
  if (!m_device.Driver()->WriteSensorRegister(address & 0xFF, value)) {
    m_errors.Report(ErrDeviceAccess);
    return 0;
  }
  return 1;
}

int DeviceRequests::ReadSromID(int32_t address, int32_t* ok) {
  CTavro518QXRQTSdk* driver = m_device.Driver();
  uint8_t byte = 0;
  // The short circuit keeps a null driver from being called and gives both failures the same code.
  if (driver == nullptr || !driver->ReadSromByte(address & 0xFF, &byte)) {
    SetFlag(ok, 0);
    m_errors.Post(ErrNotAvailable);
    return 0;
  }
  SetFlag(ok, 1);
  return byte;
}

int DeviceRequests::WriteSromID(int32_t address, int32_t value) {
  CTavro518QXRQTSdk* driver = m_device.Driver();
  // The value is masked too, so -1 is written as 0xFF.
  if (driver == nullptr || !driver->WriteSromByte(address & 0xFF, value & 0xFF)) {
    m_errors.Post(ErrNotAvailable);
    return 0;
  }
  return 1;
}

int DeviceRequests::GetIOPort(uint8_t* value) {
  if (!m_device.HasDriverElsePost()) return 0;
  // Tested after the driver, so a null pointer without a driver posts ErrNotAvailable.
  if (value == nullptr) {
    m_errors.Post(ErrParameter);
    return 0;
  }
  // A failed read leaves 0 in *value; say so rather than hand that out as the port's state.
  return m_device.Driver()->ReadPort(kIoPort, value) ? 1 : 0;
}

int DeviceRequests::SetIOPort(int32_t value) {
  if (!m_device.HasDriverElsePost()) return 0;
  return m_device.Driver()->WritePort(kIoPort, value & 0xFF);
}

}  // namespace camera
