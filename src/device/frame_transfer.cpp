#include <cstring>

#include "device/klv_sdk_lib.h"
#include "platform/memory/global_memory.h"

namespace {

// Acquisition defaults restored on every device selection, before the model sets its geometry.
constexpr int32_t kDefaultRawWidth = 1339;
constexpr int32_t kDefaultCropX = 50;
constexpr int32_t kDefaultCopyWidth = 1280;
constexpr int32_t kDefaultRawLines = 1040;
constexpr int32_t kDefaultCropY = 10;
constexpr int32_t kDefaultCopyHeight = 1028;

// The camera transfers whole blocks of 1024 samples.
constexpr int32_t kTransferBlock = 1024;

int32_t Wrap(int32_t index, int32_t size) {
  if (index < 0) return index + size;
  if (index >= size) return index - size;
  return index;
}

// The buffer the thread fills after `written`: never the one the consumer holds.
int32_t NextWriteIndex(int32_t written, int32_t held, int32_t size) {
  int32_t next = Wrap(written + 1, size);
  if (next == held) next = Wrap(next + 1, size);
  return next;
}

}  // namespace

void CKLVSdkLib::ResetDefaults() {
  m_bSixteenBit = 0;
  StoreGeometry(kDefaultRawWidth, kDefaultCropX, kDefaultCopyWidth, kDefaultRawLines, kDefaultCropY,
                kDefaultCopyHeight);
  m_nVariant = 0;
  m_nTriggerWaitMs = device::kDefaultTriggerWaitMs;
  CloseShotHandle();
}

void CKLVSdkLib::StoreGeometry(int rawWidth, int cropX, int width, int rawLines, int cropY,
                               int height) {
  m_nRawWidth = rawWidth;
  m_nCropX = cropX;
  m_nCopyWidth = width;
  m_nRawLines = rawLines;
  m_nCropY = cropY;
  m_nCopyHeight = height;
}

int CKLVSdkLib::AllocateFrameBuffers(int rawWidth, int cropX, int width, int rawLines, int cropY,
                                     int height, int count) {
  // The window must lie inside the transmitted frame: a negative crop offset or one that pushes
  // the window past the line's end would make the copy-out read outside the frame.
  if (rawWidth <= 0 || width <= 0 || rawWidth < width || cropX < 0 || rawWidth - width < cropX) {
    return device::kBadLineGeometry;
  }
  if (rawLines <= 0 || height <= 0 || cropY < 0 || rawLines - height < cropY) {
    return device::kBadFrameHeight;
  }
  if (count < 2) return device::kTooFewBuffers;
  // The transfer thread writes into the ring until it is stopped.
  if (TransferRunning()) return device::kAlreadyRunning;

  FreeFrameBuffers();
  StoreGeometry(rawWidth, cropX, width, rawLines, cropY, height);
  m_nRingSize = count;

  const long long used = static_cast<long long>(rawWidth) * (cropY + height);
  const long long blocks = (used + kTransferBlock - 1) / kTransferBlock;
  // Twice the sample count, whatever the sample width, must stay a 32-bit size.
  if (blocks * kTransferBlock * 2 > INT32_MAX) return device::kNoFrameMemory;
  m_nTransferPixels = static_cast<int32_t>(blocks * kTransferBlock);
  m_nBufferBytes = 2 * m_nTransferPixels;

  m_pStaging = static_cast<uint8_t*>(tv::GlobalAllocZeroed(m_nBufferBytes));
  if (m_pStaging == nullptr) return device::kNoFrameMemory;
  m_pRing = new FrameBuffer[count];
  for (int i = 0; i < count; ++i) {
    m_pRing[i].pData = static_cast<uint8_t*>(tv::GlobalAllocZeroed(m_nBufferBytes));
    if (m_pRing[i].pData == nullptr) {
      // A partial ring would leave the thread a null buffer to fill.
      FreeFrameBuffers();
      return device::kNoFrameMemory;
    }
  }
  SetFrameSize();
  return device::kOk;
}

void CKLVSdkLib::FreeFrameBuffers() {
  if (TransferRunning()) return;  // the thread still writes into the ring
  tv::GlobalFree(m_pStaging);
  m_pStaging = nullptr;
  if (m_pRing != nullptr) {
    for (int i = 0; i < m_nRingSize; ++i) tv::GlobalFree(m_pRing[i].pData);
    delete[] m_pRing;
    m_pRing = nullptr;
  }
}

int CKLVSdkLib::StartTransfer() {
  if (TransferRunning()) return device::kAlreadyRunning;
  if (m_pRing == nullptr) return device::kNoFrameMemory;
  // A run that ended by itself may still have its thread to collect.
  ReleaseTransferThread();

  m_xfer.nBytes = m_bSixteenBit != 0 ? 2 * m_nTransferPixels : m_nTransferPixels;
  SendPrepare();
  m_doneEvent.Reset();
  m_endEvent.Reset();
  m_frameEvent.Reset();
  m_xfer.bFailed = 0;
  m_xfer.nEndCode = 0;
  m_xfer.nRingSize = m_nRingSize;
  m_xfer.pRing = m_pRing;
  m_xfer.nWrite = 0;
  m_xfer.nRead = 0;
  m_xfer.pszPath = m_szPath;
  // bStopped last: a consumer polling WaitFrame on another thread reads the ring fields as soon
  // as it sees the run begin.
  m_xfer.bStopped = 0;

  m_hThread = std::make_unique<tv::Thread>();
  if (!m_hThread->Start([this] { RunTransfer(); }, tv::ThreadPriority::kHighest)) {
    m_hThread.reset();
    m_xfer.bStopped = 1;
    return device::kThreadNotStarted;
  }
  return device::kOk;
}

int CKLVSdkLib::ReadFrame(tv::DeviceHandle h, uint8_t* buffer, uint32_t bytes,
                          uint32_t* returned) const {
  return m_bLargeTransfer.load() == 1
             ? PipeTransferLarge(h, device::kPipeData, bytes, buffer, returned, true)
             : PipeTransfer(h, device::kPipeData, bytes, buffer, returned, true);
}

void CKLVSdkLib::RunTransfer() {
  TransferState& x = m_xfer;
  const uint32_t bytes = static_cast<uint32_t>(x.nBytes);
  int endCode = device::kOk;
  tv::DeviceHandle h = nullptr;
  if (!OpenDevice(&h, x.pszPath)) {
    endCode = device::kNoDevice;
  } else {
    bool shortReadSeen = false;
    while (x.bStopped.load() == 0) {
      uint8_t* buffer = x.pRing[x.nWrite.load()].pData;
      device::CommandPacket request(CMD_FRAME_REQUEST, {});
      uint32_t moved = 0;
      PipeTransfer(h, device::kPipeCommand, device::CommandPacket::kSize, request.Data(), &moved,
                   false);
      if (ReadFrame(h, buffer, bytes, &moved) != 0) {
        endCode = device::kFrameReadFailed;
      } else if (moved != bytes) {
        // One wrong-sized frame per run is dropped and the same buffer asked for again.
        if (!shortReadSeen) {
          shortReadSeen = true;
          continue;
        }
        endCode = device::kFrameReadFailed;
      }
      {
        tv::CsLock handOver(x.csHandOver);
        x.nWrite = NextWriteIndex(x.nWrite.load(), x.nRead.load(), x.nRingSize);
      }
      x.hFrameEvent->Set();
      if (endCode != device::kOk) break;
    }
    CloseDevice(&h);
  }
  // bStopped last: whoever sees it set also sees the end code and the failure flag.
  x.nEndCode = endCode;
  x.bFailed = endCode == device::kFrameReadFailed ? 1 : 0;
  x.bStopped = 1;
  x.hEndEvent->Set();
  x.hDoneEvent->Set();
}

int CKLVSdkLib::EndedRunResult() const {
  return m_xfer.bFailed.load() == 1 ? device::kWaitFailed : device::kWaitIdle;
}

bool CKLVSdkLib::HoldNewestFrame() {
  tv::CsLock handOver(m_xfer.csHandOver);
  const int32_t size = m_xfer.nRingSize;
  const int32_t read = m_xfer.nRead.load();
  int32_t w = m_xfer.nWrite.load();
  if (w < read) w += size;
  if (w - read < 1) return false;
  // The newest complete frame; older ones are dropped.
  m_xfer.nRead = Wrap(w - 1, size);
  return true;
}

int CKLVSdkLib::WaitFrame() {
  if (m_xfer.bFailed.load() == 1 || m_xfer.bStopped.load() == 1) return EndedRunResult();
  if (HoldNewestFrame()) return device::kWaitFrameReady;
  // The end event too: a thread that sees the stop between two frames ends without another
  // frame event, and the wait must not sit out its time-out for it.
  tv::Event* const events[] = {m_xfer.hEndEvent, m_xfer.hFrameEvent};
  switch (tv::Event::WaitAny(events, 2, device::kFrameWaitMs)) {
    case 0:
      return EndedRunResult();
    case 1:
      return device::kWaitAgain;
    default:
      return device::kWaitFailed;
  }
}

void CKLVSdkLib::ReleaseTransferThread() {
  if (m_hThread) {
    m_hThread->Join();
    m_hThread.reset();
  }
}

int CKLVSdkLib::StopTransfer() {
  if (m_xfer.bStopped.load() == 1 && m_xfer.bFailed.load() == 0) {
    ReleaseTransferThread();
    return device::kOk;
  }
  if (m_xfer.bStopped.load() == 0) {
    m_xfer.bStopped = 1;
    m_xfer.hEndEvent->Set();
    // The thread finishes the frame read in progress first.
    m_xfer.hDoneEvent->Wait(tv::kInfinite);
  }
  ReleaseTransferThread();
  const int endCode = m_xfer.nEndCode.load();
  m_xfer.bStopped = 1;
  m_xfer.bFailed = 0;
  return endCode;
}

tv::DeviceHandle CKLVSdkLib::TakeShotHandle(int* failure) {
  tv::CsLock lock(m_csShot);
  if (m_bShotCancelled) {
    *failure = device::kShotCancelled;
    return nullptr;
  }
  if (m_hShot == nullptr && !OpenDevice(&m_hShot, m_szPath)) {
    m_hShot = nullptr;
    *failure = device::kNoDevice;
  }
  return m_hShot;
}

int CKLVSdkLib::ShootFrame() {
  const uint32_t bytes =
      static_cast<uint32_t>(m_bSixteenBit == 1 ? 2 * m_nTransferPixels : m_nTransferPixels);
  int failure = device::kOk;
  // A cancel that comes from here on reaches the read through this handle.
  const tv::DeviceHandle shot = TakeShotHandle(&failure);
  if (shot == nullptr) return failure;
  SendPrepare();
  device::CommandPacket request(CMD_FRAME_REQUEST, {});
  WriteCommand(shot, request);
  uint32_t moved = 0;
  if (ReadFrame(shot, m_pStaging, bytes, &moved) == 0 && moved == bytes) return device::kOk;
  // A failed shot leaves no handle behind; a cancel stays in force.
  tv::CsLock lock(m_csShot);
  CloseDevice(&m_hShot);
  return m_bShotCancelled ? device::kShotCancelled : device::kFrameReadFailed;
}

void CKLVSdkLib::CancelShot() {
  tv::CsLock lock(m_csShot);
  m_bShotCancelled = true;
  if (m_hShot != nullptr) tv::CancelDeviceIo(m_hShot);
}

void CKLVSdkLib::CloseShotHandle() {
  tv::CsLock lock(m_csShot);
  CloseDevice(&m_hShot);
  m_bShotCancelled = false;
}
