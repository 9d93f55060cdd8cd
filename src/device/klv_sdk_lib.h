#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "device/command_packet.h"
#include "platform/device/device_object.h"
#include "platform/sync/critical_section.h"
#include "platform/sync/event.h"
#include "platform/thread/thread.h"

// Request codes of the camera's kernel driver.
constexpr uint32_t IOCTL_PIPE_OUT_DIRECT = tv::kIoctlPipeOutDirect;
constexpr uint32_t IOCTL_PIPE_IN_DIRECT = tv::kIoctlPipeInDirect;
constexpr uint32_t IOCTL_PIPE_LARGE_OUT_DIRECT = tv::kIoctlPipeLargeOutDirect;
constexpr uint32_t IOCTL_PIPE_LARGE_IN_DIRECT = tv::kIoctlPipeLargeInDirect;
constexpr uint32_t IOCTL_SET_PARAMETER = tv::kIoctlSetParameter;

// Result codes of the driver layer (the camera layer turns them into its own error codes).
namespace device {
constexpr int kOk = 0;
constexpr int kTooFewBuffers = 1;      // AllocateFrameBuffers: fewer than 2 ring buffers
constexpr int kBadLineGeometry = 3;    // AllocateFrameBuffers: line width
constexpr int kBadFrameHeight = 4;     // AllocateFrameBuffers: lines per frame
constexpr int kNoFrameMemory = 7;      // frame memory missing or too small for the geometry
constexpr int kNoDevice = 10;          // null handle, or the device cannot be opened
constexpr int kTransferFailed = 12;    // PipeRead / PipeWrite: failed, or another byte count
constexpr int kNoDestination = 14;     // copy-out: null destination, or one too small
constexpr int kFrameReadFailed = 19;   // a frame read failed or moved another byte count
constexpr int kThreadNotStarted = 20;  // the transfer thread could not be created
constexpr int kAlreadyRunning = 21;    // a continuous transfer is running
constexpr int kBadDeviceIndex = 22;    // device slot outside 0..31
constexpr int kShotCancelled = 23;     // ShootFrame: CancelShot ended or refused the shot

// Results of WaitFrame.
constexpr int kWaitIdle = 0;        // no transfer runs
constexpr int kWaitFailed = 1;      // the run failed, or no frame within kFrameWaitMs
constexpr int kWaitAgain = 2;       // a frame event arrived: ask again
constexpr int kWaitFrameReady = 3;  // the newest frame is held for TakeFrame

constexpr int kMaxDevices = 32;
constexpr int kFrameWaitMs = 6000;
constexpr int kDefaultTriggerWaitMs = 3000;

// Pipes of the device object.
constexpr uint32_t kPipeCommand = 0;
constexpr uint32_t kPipeReply = 1;
constexpr uint32_t kPipeData = 2;
}  // namespace device

// One ring buffer: fixed, zeroed memory that stays valid for its whole life.
struct FrameBuffer {
  uint8_t* pData = nullptr;
};

// Shared by the transfer thread and the consumer. Fields one thread writes while the other reads
// are atomic; the rest is set before the thread starts.
struct TransferState {
  int32_t nBytes = 0;
  tv::Event* hFrameEvent = nullptr;  // auto reset: one signal per completed frame
  tv::Event* hDoneEvent = nullptr;   // manual reset: the thread has ended
  // Manual reset: the run is over, or StopTransfer asked it to end; a consumer waiting for a
  // frame stops waiting. Set by the thread when it ends and by StopTransfer before it waits.
  tv::Event* hEndEvent = nullptr;
  std::atomic<int32_t> nEndCode{0};
  std::atomic<int32_t> bStopped{1};
  std::atomic<int32_t> bFailed{0};
  int32_t nRingSize = 0;
  FrameBuffer* pRing = nullptr;
  // The buffer the thread fills and the one the consumer holds. Both change only under csHandOver:
  // the thread's choice of its next buffer and the consumer's claim of the newest full one never
  // overlap, however long either is held up between reading one index and writing the other, so
  // the thread never enters a buffer the consumer is copying. The lock also orders the frame's
  // bytes before the consumer's copy of them, which happens outside it. Atomic so that a look
  // without the lock reads a whole value.
  std::atomic<int32_t> nWrite{0};
  std::atomic<int32_t> nRead{0};
  tv::CriticalSection csHandOver;
  const char* pszPath = nullptr;
};

// The generic driver: device slots and driver requests, the frame transfer engine with its ring
// of buffers, and the copy of a frame's wanted window out of it. A model driver derives from it
// and decides geometry, registers and ports.
class CKLVSdkLib {
 public:
  CKLVSdkLib();
  virtual ~CKLVSdkLib();
  CKLVSdkLib(const CKLVSdkLib&) = delete;
  CKLVSdkLib& operator=(const CKLVSdkLib&) = delete;

  // --- Device slots ---
  void EnumerateDevices();
  bool IsDevicePresent(int index) const;
  int GetDeviceIndex() const { return m_nDevice; }
  int GetMaxDevices() const { return device::kMaxDevices; }
  int SetDeviceIndex(int index);

  // --- Raw requests ---
  static int OpenDevice(tv::DeviceHandle* out, const char* path);
  static int CloseDevice(tv::DeviceHandle* handle);
  static int PipeTransfer(tv::DeviceHandle h, uint32_t pipe, uint32_t length, void* buffer,
                          uint32_t* returned, bool inDirect);
  static int PipeTransferLarge(tv::DeviceHandle h, uint32_t pipe, uint32_t length, void* buffer,
                               uint32_t* returned, bool inDirect);
  static int PipeRead(tv::DeviceHandle h, uint32_t pipe, uint32_t length, void* buffer);
  static int PipeWrite(tv::DeviceHandle h, uint32_t pipe, uint32_t length, void* buffer);
  static int SendParameter(tv::DeviceHandle h, const void* record);

  // --- Camera exchanges; each opens the selected device and closes it again ---
  void SetTriggerWait(int value);
  int ReadSromAddress(uint16_t address, uint8_t* value);
  int ReadSromByte(int index, uint8_t* value);
  int WriteSromByte(int index, int data);
  int WritePort(int port, int value);
  int ReadPort(int port, uint8_t* value);
  int WriteSensorRegister(int address, int value);
  int ReadSensorRegister(int address, int* value) const;
  int SendPrepare();
  int SetFrameSize();

  // --- Frame transfer engine ---
  void ResetDefaults();
  // kAlreadyRunning while a transfer runs: its thread writes into the ring.
  int AllocateFrameBuffers(int rawWidth, int cropX, int width, int rawLines, int cropY, int height,
                           int count);
  // Does nothing while a transfer runs.
  void FreeFrameBuffers();
  // kNoFrameMemory when no frame buffers are allocated.
  int StartTransfer();
  // A wait for the next frame ends at once when the run ends or StopTransfer is called.
  int WaitFrame();
  int StopTransfer();
  // Waits up to the trigger wait time in trigger mode; never under m_csRequest, so exchanges
  // of other threads go on meanwhile. kShotCancelled after CancelShot.
  int ShootFrame();
  // From any thread: a ShootFrame waiting for its trigger or its frame returns kShotCancelled at
  // once, and so does every shot until CloseShotHandle, so that a shot just about to start when
  // the cancel comes does not wait either. The camera layer's stop: CancelShot, join the
  // worker, CloseShotHandle.
  void CancelShot();
  // Closes the kept shot handle and ends a CancelShot: the next shot opens a fresh handle.
  void CloseShotHandle();

  // --- Copy-out. destinationBytes is the size of the destination's pixel memory: a window that
  // would not fit it is refused with kNoDestination and nothing is written. ---
  int TakeFrame(uint8_t* destination, std::size_t destinationBytes);
  int CopyShot(uint8_t* destination, std::size_t destinationBytes);
  // Bytes one copy-out writes: the window packed row after row.
  std::size_t FrameCopyBytes() const;
  // Where the copied window starts in the transmitted frame: the first sample's column and line.
  int32_t CropX() const { return m_nCropX; }
  int32_t CropY() const { return m_nCropY; }

  // Virtual slots in this order.
  virtual int CopyFrame(uint8_t* destination, const uint8_t* frame);
  virtual int SetVariant(int v);
  virtual int SetSampleWidth(int sixteenBit);

 protected:
  // Opens the selected device for one exchange and closes it when it goes out of scope.
  class DeviceSession {
   public:
    explicit DeviceSession(const char* path) { CKLVSdkLib::OpenDevice(&handle_, path); }
    ~DeviceSession() { CKLVSdkLib::CloseDevice(&handle_); }
    DeviceSession(const DeviceSession&) = delete;
    DeviceSession& operator=(const DeviceSession&) = delete;
    bool IsOpen() const { return handle_ != nullptr; }
    tv::DeviceHandle Handle() const { return handle_; }

   private:
    tv::DeviceHandle handle_ = nullptr;
  };

  enum class SendResult { kNotOpened, kWriteFailed, kSent };
  // Opens the selected device, writes one packet on the command pipe, closes.
  SendResult SendCommand(device::CommandPacket packet) const;
  static int WriteCommand(tv::DeviceHandle h, device::CommandPacket& packet);
  // Reads the reply pipe twice into reply (64 bytes); the second read decides.
  static int ReadReply(tv::DeviceHandle h, uint8_t* reply);

  // Bytes of a frame the copy window reaches into, counted from the frame's start.
  long long FrameSpanBytes() const;
  int BytesPerSample() const { return m_bSixteenBit != 0 ? 2 : 1; }
  int CopyOut(uint8_t* destination, std::size_t destinationBytes, const uint8_t* frame);
  int ReadFrame(tv::DeviceHandle h, uint8_t* buffer, uint32_t bytes, uint32_t* returned) const;
  // The kept shot handle, opened when missing; null when cancelled or the open failed.
  tv::DeviceHandle TakeShotHandle(int* failure);
  void StoreGeometry(int rawWidth, int cropX, int width, int rawLines, int cropY, int height);
  void RunTransfer();
  // WaitFrame's answer once no run goes on: kWaitFailed after a failed run, else kWaitIdle.
  int EndedRunResult() const;
  // Holds the newest full ring buffer for TakeFrame; false when none has been filled since the
  // held one.
  bool HoldNewestFrame();
  void ReleaseTransferThread();
  bool TransferRunning() const { return m_xfer.bStopped.load() == 0; }

  int32_t m_bSixteenBit = 0;
  // The frame geometry changes only while no transfer runs (AllocateFrameBuffers refuses
  // otherwise), and the camera layer changes it only while no worker of its own copies frames.
  int32_t m_nRawWidth = 0;
  int32_t m_nCropX = 0;
  int32_t m_nCopyWidth = 0;
  int32_t m_nRawLines = 0;
  int32_t m_nCropY = 0;
  int32_t m_nCopyHeight = 0;
  int32_t m_nTransferPixels = 0;
  int32_t m_nBufferBytes = 0;
  uint8_t* m_pStaging = nullptr;
  int32_t m_nRingSize = 0;
  FrameBuffer* m_pRing = nullptr;
  TransferState m_xfer;
  tv::Event m_frameEvent{false, false};
  tv::Event m_doneEvent{true, false};
  tv::Event m_endEvent{true, false};
  std::unique_ptr<tv::Thread> m_hThread;
  std::atomic<int32_t> m_bLargeTransfer{0};
  // The single shot runs on the camera's worker while the stop of another thread cancels it:
  // m_hShot and m_bShotCancelled change only under m_csShot, which is never held while the
  // shot waits. The shot's read uses its copy of the handle; a cancel reaches that read through
  // the device, and a close leaves the read's session alive until the read returns.
  tv::CriticalSection m_csShot;
  tv::DeviceHandle m_hShot = nullptr;
  bool m_bShotCancelled = false;
  int32_t m_nTriggerWaitMs = device::kDefaultTriggerWaitMs;
  int32_t m_nVariant = 0;
  int32_t m_bMirrorH = 0;
  int32_t m_bMirrorV = 0;

  char m_szDeviceBase[13] = {};
  int32_t m_bPresent[device::kMaxDevices] = {};
  int32_t m_nDevice = 0;
  char m_szPath[128] = {};

  // Application threads and the camera's worker (automatic exposure) send requests at once.
  // m_csRequest is held for one exchange with the camera (a command, a question with its
  // reply, a driver parameter) and for every access of m_regShadow, so that replies reach the
  // thread that asked and the shadow holds what the camera got last. Operations that write
  // several registers as one setting hold it across their writes (it is re-entrant). It is
  // never held while a frame or a trigger is waited for.
  mutable tv::CriticalSection m_csRequest;
  // Last value written to each sensor register, exactly as the caller gave it.
  int32_t m_regShadow[1024] = {};
};
