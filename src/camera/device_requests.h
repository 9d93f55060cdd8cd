#pragma once
#include <cstdint>

#include "camera/camera_device.h"
#include "camera/error_reporter.h"

namespace camera {

// The operations that forward one request to the device: sensor registers (the low 8 bits of
// the address), serial ROM bytes and the I/O port. Register failures are reported, the others
// only posted.
//
// Threads: no state of its own; any application thread calls these, and the driver takes
// concurrent callers.
class DeviceRequests {
 public:
  DeviceRequests(CameraDevice& device, ErrorReporter& errors);

  // The register's value with ok (when given) 1; 0 with ok 0 and code 1 (no driver) or 6 (the
  // driver refuses the address).
  int ReadRegister(int32_t address, int32_t* ok);
  int WriteRegister(int32_t address, int32_t value);
  // The byte at 0x1800 plus the low 8 bits of the address; a failure or a missing driver posts 1.
  int ReadSromID(int32_t address, int32_t* ok);
  int WriteSromID(int32_t address, int32_t value);
  // Port 7. A failed transfer returns 0 and is not reported.
  int GetIOPort(uint8_t* value);
  int SetIOPort(int32_t value);

 private:
  CameraDevice& m_device;
  ErrorReporter& m_errors;
};

}  // namespace camera
