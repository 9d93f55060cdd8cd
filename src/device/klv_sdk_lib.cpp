/*
 * Finds and selects device slots and carries the short exchanges with the camera: commands, ports,
 * serial ROM bytes, sensor registers and driver parameters. An exchange takes m_csRequest, opens
 * the path that SetDeviceIndex built, moves its packets and closes the device again, so a slot has
 * to be selected first. Requests come down to Transfer or SendParameter, which call the driver.
 * The lower layers return device codes or negative numbers, while the camera exchanges mostly turn
 * them into 1 for success and 0 for failure.
 */
#include "device/klv_sdk_lib.h"

#include <cstdio>
#include <cstring>

#include "platform/clock/clock.h"
#include "platform/device/device_names.h"

namespace {

constexpr uint32_t kParameterRecordBytes = 44;
constexpr int32_t kParameterTriggerWait = 1;

// The serial ROM part the library may read starts here; writes reach 0x1800..0x18FF only.
constexpr uint16_t kSromFirstAddress = 0x1800;
constexpr uint32_t kSromReadPauseMs = 6;
constexpr uint32_t kSromWritePauseMs = 10;

// The sensor's register space in banks by data width; addresses 192..255 do not exist.
struct RegisterBank {
  // Keeps the data bits of a value: 6, 16 or 22 of them, which with the address gives 16, 26 or 32
  // valid bits.
  uint32_t mask;
  uint8_t validBits;  // 10 address bits plus the data bits
};

bool FindRegisterBank(int address, RegisterBank* bank) {
  // The upper limit also keeps the address inside the 1024 entries of m_regShadow, which the
  // callers index with it.
  if (address < 0 || address > 1023 || (address >= 192 && address <= 255)) return false;
  if (address < 192) {
    *bank = {0x3F, 16};
  } else if (address < 384) {
    *bank = {0xFFFF, 26};
  } else {
    *bank = {0x3FFFFF, 32};
  }
  return true;
}

// The slot is not checked here; the callers keep it within 0..31. Base "ABC" with slot character
// '3' gives a name ending in "ABC-3".
void FormatDevicePath(char* out, std::size_t size, const char* base, int slot) {
  const char slotName[2] = {tv::kSlotCharacters[slot], '\0'};
  std::snprintf(out, size, "\\\\.\\%s-%s", base, slotName);
}

// The pipe number is the request's input and the buffer its output argument, whichever way the
// data flows.
int Transfer(tv::DeviceHandle h, uint32_t code, uint32_t pipe, uint32_t length, void* buffer,
             uint32_t* returned) {
  uint32_t moved = 0;
  int result = 0;
  if (buffer == nullptr) {
    result = -2;
  } else if (h == nullptr) {
    result = -3;
  } else if (!tv::DeviceIoControl(h, code, &pipe, sizeof pipe, buffer, length, &moved)) {
    result = -1;
  }
  // Stored on failure too, so the caller gets 0 and not an old count when no request was made.
  if (returned != nullptr) *returned = moved;
  return result;
}

// PipeRead / PipeWrite: the transfer must move exactly length bytes.
int ExactTransfer(tv::DeviceHandle h, uint32_t pipe, uint32_t length, void* buffer, bool inDirect) {
  // Tested ahead of the transfer so that a missing device is told apart from a failed one.
  if (h == nullptr) return device::kNoDevice;
  uint32_t moved = 0;
  const int result = CKLVSdkLib::PipeTransfer(h, pipe, length, buffer, &moved, inDirect);
  // A short transfer fails even if the driver reports success: 60 bytes moved of 64 gives
  // kTransferFailed.
  return result == 0 && moved == length ? device::kOk : device::kTransferFailed;
}

}  // namespace

// The transfer state points at this object's own events, so the pointers stay valid as long as the
// object does.
CKLVSdkLib::CKLVSdkLib() {
  m_xfer.hFrameEvent = &m_frameEvent;
  m_xfer.hDoneEvent = &m_doneEvent;
  m_xfer.hEndEvent = &m_endEvent;
}

CKLVSdkLib::~CKLVSdkLib() {
  // A running thread would go on writing into the ring after it is freed.
  if (TransferRunning()) StopTransfer();
  // A run that ended by itself still has a thread to join. The buffers come after it, since
  // FreeFrameBuffers does nothing while a transfer runs.
  ReleaseTransferThread();
  FreeFrameBuffers();
  CloseShotHandle();
}

void CKLVSdkLib::EnumerateDevices() {
  for (int slot = 0; slot < device::kMaxDevices; ++slot) {
    char name[256];
    FormatDevicePath(name, sizeof name, m_szDeviceBase, slot);
    tv::DeviceHandle h = nullptr;
    // A slot counts as present if it can be opened at this moment; a failed open leaves h null,
    // which CloseDevice ignores.
    m_bPresent[slot] = OpenDevice(&h, name);
    CloseDevice(&h);
  }
  // Only the index goes back to 0; m_szPath keeps its contents until SetDeviceIndex is called.
  m_nDevice = 0;
}

bool CKLVSdkLib::IsDevicePresent(int index) const {
  return index >= 0 && index < device::kMaxDevices && m_bPresent[index] != 0;
}

int CKLVSdkLib::SetDeviceIndex(int index) {
  if (index < 0 || index >= device::kMaxDevices) return device::kBadDeviceIndex;
  m_nDevice = index;
  FormatDevicePath(m_szPath, sizeof m_szPath, m_szDeviceBase, index);
  return device::kOk;
}

int CKLVSdkLib::OpenDevice(tv::DeviceHandle* out, const char* path) {
  if (out == nullptr || path == nullptr) return 0;
  *out = tv::OpenDevice(path);
  return *out != nullptr ? 1 : 0;
}

// Clears the caller's handle, so closing it a second time does nothing and returns 0.
int CKLVSdkLib::CloseDevice(tv::DeviceHandle* handle) {
  if (handle == nullptr || *handle == nullptr) return 0;
  tv::CloseDevice(*handle);
  *handle = nullptr;
  return 1;
}

int CKLVSdkLib::PipeTransfer(tv::DeviceHandle h, uint32_t pipe, uint32_t length, void* buffer,
                             uint32_t* returned, bool inDirect) {
  return Transfer(h, inDirect ? IOCTL_PIPE_IN_DIRECT : IOCTL_PIPE_OUT_DIRECT, pipe, length, buffer,
                  returned);
}

int CKLVSdkLib::PipeTransferLarge(tv::DeviceHandle h, uint32_t pipe, uint32_t length, void* buffer,
                                  uint32_t* returned, bool inDirect) {
  return Transfer(h, inDirect ? IOCTL_PIPE_LARGE_IN_DIRECT : IOCTL_PIPE_LARGE_OUT_DIRECT, pipe,
                  length, buffer, returned);
}

int CKLVSdkLib::PipeRead(tv::DeviceHandle h, uint32_t pipe, uint32_t length, void* buffer) {
  return ExactTransfer(h, pipe, length, buffer, false);
}

int CKLVSdkLib::PipeWrite(tv::DeviceHandle h, uint32_t pipe, uint32_t length, void* buffer) {
  return ExactTransfer(h, pipe, length, buffer, true);
}

// The record must hold at least kParameterRecordBytes bytes, as that many are passed to the
// driver.
int CKLVSdkLib::SendParameter(tv::DeviceHandle h, const void* record) {
  if (h == nullptr || record == nullptr) return 0;
  uint32_t moved = 0;
  return tv::DeviceIoControl(h, IOCTL_SET_PARAMETER, record, kParameterRecordBytes, nullptr, 0,
                             &moved)
             ? 1
             : 0;
}

void CKLVSdkLib::SetTriggerWait(int value) {
  // Kept even if the device cannot be opened below.
  m_nTriggerWaitMs = value;
  uint8_t record[kParameterRecordBytes] = {};
  // Bytes 0..3 hold the parameter number and 4..7 its value, lowest byte first: 3000 is 0x0BB8, so
  // byte 4 is 0xB8 and byte 5 is 0x0B. The rest stays 0.
  for (int i = 0; i < 4; ++i) {
    record[i] = static_cast<uint8_t>(static_cast<uint32_t>(kParameterTriggerWait) >> (8 * i));
    record[4 + i] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
  }
  const tv::CsLock exchange(m_csRequest);
  DeviceSession session(m_szPath);
  if (session.IsOpen()) SendParameter(session.Handle(), record);
}

CKLVSdkLib::SendResult CKLVSdkLib::SendCommand(device::CommandPacket packet) const {
  // Declared before the session, so the device is closed before the lock is released and the next
  // exchange starts with it closed.
  const tv::CsLock exchange(m_csRequest);
  DeviceSession session(m_szPath);
  if (!session.IsOpen()) return SendResult::kNotOpened;
  return WriteCommand(session.Handle(), packet) == device::kOk ? SendResult::kSent
                                                               : SendResult::kWriteFailed;
}

int CKLVSdkLib::WriteCommand(tv::DeviceHandle h, device::CommandPacket& packet) {
  return PipeWrite(h, device::kPipeCommand, device::CommandPacket::kSize, packet.Data());
}

int CKLVSdkLib::ReadReply(tv::DeviceHandle h, uint8_t* reply) {
  PipeRead(h, device::kPipeReply, device::CommandPacket::kSize, reply);
  return PipeRead(h, device::kPipeReply, device::CommandPacket::kSize, reply);
}

int CKLVSdkLib::ReadSromAddress(uint16_t address, uint8_t* value) {
  // On this and every later failure *value is left as it was.
  if (address < kSromFirstAddress || value == nullptr) return 0;
  device::CommandPacket packet(CMD_SROM_READ, {0x51, 0x02, 0x01, static_cast<uint8_t>(address >> 8),
                                               static_cast<uint8_t>(address)});
  const tv::CsLock exchange(m_csRequest);
  DeviceSession session(m_szPath);
  if (!session.IsOpen()) return 0;
  // The write's own result does not matter: the reply read decides.
  WriteCommand(session.Handle(), packet);
  tv::Sleep(kSromReadPauseMs);
  uint8_t reply[device::CommandPacket::kSize] = {};
  const int read = ReadReply(session.Handle(), reply);
  // Still under the lock, so no other thread's exchange begins during the pause.
  tv::Sleep(kSromReadPauseMs);
  if (read != device::kOk) return 0;
  *value = reply[0];
  return 1;
}

int CKLVSdkLib::ReadSromByte(int index, uint8_t* value) {
  // The index wraps within 256 bytes: 0x105 reads address 0x1805, like 5.
  return ReadSromAddress(static_cast<uint16_t>(kSromFirstAddress + (index & 0xFF)), value);
}

int CKLVSdkLib::WriteSromByte(int index, int data) {
  // The high address byte is fixed at 0x18 and only the low byte of index is sent, so index 5
  // writes address 0x1805.
  device::CommandPacket packet(
      CMD_SROM_WRITE, {0x51, 0x03, 0x18, static_cast<uint8_t>(index), static_cast<uint8_t>(data)});
  const tv::CsLock exchange(m_csRequest);
  DeviceSession session(m_szPath);
  if (!session.IsOpen()) return 0;
  const int written = WriteCommand(session.Handle(), packet);
  // The ROM needs the pause to store the byte, whatever the write reported.
  tv::Sleep(kSromWritePauseMs);
  return written == device::kOk ? 1 : 0;
}

int CKLVSdkLib::WritePort(int port, int value) {
  return SendCommand(device::CommandPacket(
             CMD_PORT_WRITE, {static_cast<uint8_t>(port), static_cast<uint8_t>(value)})) ==
                 SendResult::kSent
             ? 1
             : 0;
}

int CKLVSdkLib::ReadPort(int port, uint8_t* value) {
  if (value == nullptr) return 0;
  *value = 0;
  device::CommandPacket packet(CMD_PORT_READ, {static_cast<uint8_t>(port)});
  const tv::CsLock exchange(m_csRequest);
  DeviceSession session(m_szPath);
  // Unlike the serial ROM read, a failed command ends the exchange here, and *value stays 0.
  if (!session.IsOpen() || WriteCommand(session.Handle(), packet) != device::kOk) return 0;
  uint8_t reply[device::CommandPacket::kSize] = {};
  if (ReadReply(session.Handle(), reply) != device::kOk) return 0;
  *value = reply[0];
  return 1;
}

int CKLVSdkLib::WriteSensorRegister(int address, int value) {
  // The address travels as an unsigned 16-bit number.
  const uint16_t wireAddress = static_cast<uint16_t>(address);
  RegisterBank bank{};
  if (!FindRegisterBank(wireAddress, &bank)) return 0;
  // The address fills the low 10 bits and the data lies above: value 5 for address 300 gives 5 *
  // 1024 + 300 = 5420. The widest bank's 22 data bits just fill the word.
  const uint32_t word = ((static_cast<uint32_t>(value) & bank.mask) << 10) + wireAddress;
  // One lock for the write and the shadow: the shadow ends with what the camera got last.
  const tv::CsLock exchange(m_csRequest);
  // SendCommand takes m_csRequest again, which relies on the lock being re-entrant.
  if (SendCommand(device::CommandPacket::WithWord(CMD_SENSOR_WRITE, {bank.validBits}, word)) !=
      SendResult::kSent) {
    return 0;
  }
  m_regShadow[wireAddress] = value;
  return 1;
}

// Answers from the shadow without asking the camera; a register not yet written reads as 0.
int CKLVSdkLib::ReadSensorRegister(int address, int* value) const {
  RegisterBank bank{};
  if (value == nullptr || !FindRegisterBank(address, &bank)) return 0;
  const tv::CsLock shadow(m_csRequest);
  *value = m_regShadow[address];
  return 1;
}

int CKLVSdkLib::SendPrepare() {
  // A failed write still returns 1; only a device that could not be opened gives 0.
  return SendCommand(device::CommandPacket(CMD_PREPARE, {})) != SendResult::kNotOpened ? 1 : 0;
}

int CKLVSdkLib::SetFrameSize() {
  // m_nTransferPixels must be set before this call, and the send result is dropped.
  SendCommand(device::CommandPacket::WithWord(CMD_SET_FRAME_SIZE, {},
                                              static_cast<uint32_t>(m_nTransferPixels)));
  return 1;
}

int CKLVSdkLib::SetSampleWidth(int sixteenBit) {
  // Stored whether or not the camera gets the command. The frame buffers have room for two bytes
  // per sample in either width, so a change needs no new allocation.
  m_bSixteenBit = sixteenBit;
  SendCommand(device::CommandPacket(CMD_SET_SAMPLE_WIDTH, {static_cast<uint8_t>(sixteenBit != 0)}));
  return 1;
}

int CKLVSdkLib::SetVariant(int v) {
  // The unsigned cast makes negative values large, so one test covers both ends: 0, 1 and 2 are
  // kept, while -1 and 3 both become 1.
  m_nVariant = static_cast<unsigned>(v) <= 2 ? v : 1;
  return 1;
}
