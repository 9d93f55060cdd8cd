#include "device/tavro518qx_sdk.h"

#include <algorithm>
#include <cstring>

#include "device/sensor_startup_table.h"
#include "platform/clock/clock.h"

namespace {

// Controller ports.
constexpr int kPortFrameSize = 0;  // ports 0..3: the samples per frame, low byte first
constexpr int kPortSensorReset = 6;
constexpr int kPortTrigger = 11;
constexpr int kPortSampleWidth = 14;
constexpr int kPortClock = 15;

// Sensor registers.
constexpr int kRegGainLow = 6;   // gain bits 0..5
constexpr int kRegGainHigh = 7;  // gain bits 6..9
constexpr int kRegInit8 = 8;
constexpr int kRegClockPulse = 25;
constexpr int kRegClockStrobe = 26;
constexpr int kRegControl = 32;
constexpr int kRegReadoutMode = 33;
constexpr int kRegSubsampling = 54;
constexpr int kRegExposure[] = {158, 159, 161, 162};  // two pairs: bits 0..5 and 6..11

constexpr int kControlReady = 11;
constexpr int kControlFreeRun = 0x10;  // bit 4 of register 32, cleared in trigger mode
constexpr int kReadoutModeMask = 0x1F;
constexpr int kReadoutTriggered = 28;
constexpr int kReadoutFreeRun = 1;

constexpr int kSensorResetValue = 17;
constexpr uint32_t kSensorResetPauseMs = 10;
constexpr uint32_t kFrameSizePortPauseMs = 5;
// The camera needs time to settle on a new frame size: about one frame's sample count at 36 MHz.
constexpr int kSettleSamplesPerMs = 36000;
constexpr uint32_t kSettleExtraMs = 10;

constexpr int kSamplingQuarterLines = 2;
constexpr int kRingBuffers = 4;
// Frames of this many bytes or more go through the large requests.
constexpr long long kLargeTransferBytes = 3072000;

constexpr int kClockPortMode2 = 3;  // clock mode 2 is 3 on the port

}  // namespace

CTavro518QXRQTSdk::CTavro518QXRQTSdk() {
  m_bLargeTransfer = 1;
  std::memcpy(m_szDeviceBase, kDeviceBase, sizeof kDeviceBase);
  EnumerateDevices();
  SelectCamera(0);
  SetGlobalGain(static_cast<uint16_t>(GetDefaultGlobalGain()));
  SetExposure(64);
  WriteSensorRegister(kRegInit8, 0);
}

int CTavro518QXRQTSdk::SelectCamera(int index) {
  ResetDefaults();
  const int selected = SetDeviceIndex(index);
  if (selected != device::kOk) return selected;
  SetSampleWidth(0);
  m_bNeedInit = 1;
  InitializeSensor();
  SetFrameGeometry(0, 0, kSensorWidth, kSensorHeight, 0);
  SetMirrorV(0);
  SetTriggerMode(0);
  return device::kOk;
}

// The writes inside are not checked: with no camera (or an unplugged one) the sequence simply
// goes on, and the next operation that reports results tells the caller.
int CTavro518QXRQTSdk::InitializeSensor() {
  if (m_bNeedInit == 0) return 1;
  if (WritePort(kPortSensorReset, kSensorResetValue)) WritePort(kPortSensorReset, 0);
  tv::Sleep(kSensorResetPauseMs);
  for (const device::SensorRegisterWrite& w : device::SensorStartupTable())
    WriteSensorRegister(w.address, w.value);

  uint8_t clock = 0;  // stays 0 when the port cannot be read
  GetClockMode(&clock);
  const int pulse = clock == 1 ? 24 : clock == 2 ? 40 : 32;
  WriteSensorRegister(kRegClockPulse, pulse);
  WriteSensorRegister(kRegClockStrobe, 1);
  WriteSensorRegister(kRegClockPulse, 0);
  WriteSensorRegister(kRegClockStrobe, 0);
  WriteSensorRegister(kRegControl, kControlReady);
  m_bNeedInit = 0;
  return 1;
}

int CTavro518QXRQTSdk::SetFrameGeometry(int x, int y, int width, int height, int sampling) {
  const int lines = sampling == kSamplingQuarterLines ? height / 4 : height;
  // A quarter of fewer than four lines is no line at all: no frame buffers could be made for it.
  if (x < 0 || y < 0 || width < 4 || height < 3 || lines < 1 || width > kSensorWidth - x ||
      height > kSensorHeight - y || static_cast<unsigned>(sampling) > 3) {
    return 1;
  }
  WriteSensorRegister(kRegSubsampling, sampling == kSamplingQuarterLines ? 9 : 0);
  // The camera is told only a sample count, and sends whole sensor lines from its first line on:
  // the frame runs down to the window's last line, and the copy-out cuts the window out of it.
  // With sub-sampling the window's first line is counted in read-out lines as well.
  const int firstLine = sampling == kSamplingQuarterLines ? y / 4 : y;
  // Frame buffers that could not be made (no memory, a transfer still running) leave the old
  // sample count: the camera is not told a size the buffers do not have, and the caller learns
  // of it.
  if (AllocateFrameBuffers(kSensorWidth, x, width, firstLine + lines, firstLine, lines,
                           kRingBuffers) != device::kOk) {
    return 1;
  }

  const uint32_t n = static_cast<uint32_t>(m_nTransferPixels);
  for (int i = 0; i < 3; ++i) {
    WritePort(kPortFrameSize + i, static_cast<int>((n >> (8 * i)) & 0xFF));
    tv::Sleep(kFrameSizePortPauseMs);
  }
  // Byte 3 goes out twice, first with 2 added and then as it is, as the controller expects.
  const int top = static_cast<int>(n >> 24);
  WritePort(kPortFrameSize + 3, top + 2);
  tv::Sleep(kFrameSizePortPauseMs);
  WritePort(kPortFrameSize + 3, top);
  tv::Sleep(kFrameSizePortPauseMs);
  tv::Sleep(static_cast<uint32_t>(kSensorWidth * (firstLine + lines) / kSettleSamplesPerMs) +
            kSettleExtraMs);

  const long long bytes = m_bSixteenBit == 1 ? 2LL * n : n;
  m_bLargeTransfer = bytes >= kLargeTransferBytes ? 1 : 0;
  return 0;
}

int CTavro518QXRQTSdk::SetGlobalGain(uint16_t gain) {
  const tv::CsLock setting(m_csRequest);
  const int low = WriteSensorRegister(kRegGainLow, gain & 0x3F);
  const int high = WriteSensorRegister(kRegGainHigh, (gain >> 6) & 0xF);
  if (!low || !high) return 0;
  m_nGlobalGain = gain & 0x3FF;
  return 1;
}

int CTavro518QXRQTSdk::SetExposure(uint16_t value) {
  value = std::clamp<uint16_t>(value, static_cast<uint16_t>(GetMinExposure()),
                               static_cast<uint16_t>(GetMaxExposure()));
  const int parts[] = {value & 0x3F, (value >> 6) & 0x3F, value & 0x3F, (value >> 6) & 0x3F};
  const tv::CsLock setting(m_csRequest);
  bool written = true;
  for (int i = 0; i < 4; ++i) written = WriteSensorRegister(kRegExposure[i], parts[i]) && written;
  if (!written) return 0;
  m_nExposure = value & 0xFFF;
  return 1;
}

// Mirroring is done on the picture by the image pipeline; the camera is not told.
int CTavro518QXRQTSdk::SetMirrorH(int on) {
  m_bMirrorH = on != 0 ? 1 : 0;
  return 0;
}

int CTavro518QXRQTSdk::SetMirrorV(int on) {
  m_bMirrorV = on != 0 ? 1 : 0;
  return 0;
}

int CTavro518QXRQTSdk::SetTriggerMode(int on) {
  // Registers 32 and 33 are read and written back: no other write may come in between.
  const tv::CsLock setting(m_csRequest);
  if (SendCommand(device::CommandPacket(
          CMD_PORT_WRITE, {static_cast<uint8_t>(kPortTrigger), static_cast<uint8_t>(on != 0)})) ==
      SendResult::kNotOpened) {
    return 0;
  }
  int control = 0;
  int readout = 0;
  ReadSensorRegister(kRegControl, &control);
  ReadSensorRegister(kRegReadoutMode, &readout);
  if (on == 1) {
    WriteSensorRegister(kRegControl, control & ~kControlFreeRun);
    WriteSensorRegister(kRegReadoutMode, (readout & ~kReadoutModeMask) + kReadoutTriggered);
  } else {
    WriteSensorRegister(kRegControl, control | kControlFreeRun);
    WriteSensorRegister(kRegReadoutMode, (readout & ~kReadoutModeMask) + kReadoutFreeRun);
  }
  return 1;
}

int CTavro518QXRQTSdk::SetClockMode(int mode) {
  const uint8_t m = static_cast<uint8_t>(mode);
  WriteSensorRegister(kRegControl, 0);
  const int written = WritePort(kPortClock, m == 2 ? kClockPortMode2 : m);
  m_bNeedInit = 1;
  InitializeSensor();
  return written;
}

int CTavro518QXRQTSdk::GetClockMode(uint8_t* mode) {
  uint8_t port = 0;
  if (mode == nullptr || !ReadPort(kPortClock, &port)) return 0;
  *mode = port == kClockPortMode2 ? 2 : port;
  return 1;
}

int CTavro518QXRQTSdk::SetSampleWidth(int sixteenBit) {
  m_bSixteenBit = sixteenBit;
  // This controller always takes the 16-bit flag in the command; port 14 makes the choice.
  SendCommand(device::CommandPacket(CMD_SET_SAMPLE_WIDTH, {1}));
  WritePort(kPortSampleWidth, sixteenBit != 0 ? 1 : 0);
  return 1;
}
