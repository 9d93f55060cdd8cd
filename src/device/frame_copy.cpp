#include <cstring>

#include "device/klv_sdk_lib.h"

std::size_t CKLVSdkLib::FrameCopyBytes() const {
  return static_cast<std::size_t>(m_nCopyWidth) * static_cast<std::size_t>(m_nCopyHeight) *
         static_cast<std::size_t>(BytesPerSample());
}

long long CKLVSdkLib::FrameSpanBytes() const {
  const long long b = BytesPerSample();
  if (m_nRawWidth == m_nCopyWidth && m_nRawLines == m_nCopyHeight) {
    return static_cast<long long>(m_nCopyWidth) * m_nCopyHeight * b;
  }
  return ((static_cast<long long>(m_nCropY) + m_nCopyHeight - 1) * m_nRawWidth + m_nCropX +
          m_nCopyWidth) *
         b;
}

int CKLVSdkLib::CopyFrame(uint8_t* destination, const uint8_t* frame) {
  const std::size_t b = static_cast<std::size_t>(BytesPerSample());
  const std::size_t rowBytes = static_cast<std::size_t>(m_nCopyWidth) * b;
  // A window of full size is one block from the frame's start, whatever the crop offsets say.
  if (m_nRawWidth == m_nCopyWidth && m_nRawLines == m_nCopyHeight) {
    std::memcpy(destination, frame, rowBytes * static_cast<std::size_t>(m_nCopyHeight));
    return 0;
  }
  const std::size_t rawRowBytes = static_cast<std::size_t>(m_nRawWidth) * b;
  const uint8_t* source = frame + static_cast<std::size_t>(m_nCropY) * rawRowBytes +
                          static_cast<std::size_t>(m_nCropX) * b;
  for (int32_t row = 0; row < m_nCopyHeight; ++row) {
    std::memcpy(destination, source, rowBytes);
    destination += rowBytes;
    source += rawRowBytes;
  }
  return 0;
}

// The geometry can change after the buffers were made (ResetDefaults keeps the old buffers), so
// both ends are checked against the sizes they really have before anything is copied.
int CKLVSdkLib::CopyOut(uint8_t* destination, std::size_t destinationBytes, const uint8_t* frame) {
  if (destination == nullptr || FrameCopyBytes() > destinationBytes) return device::kNoDestination;
  if (frame == nullptr || FrameSpanBytes() > m_nBufferBytes) return device::kNoFrameMemory;
  return CopyFrame(destination, frame);
}

int CKLVSdkLib::TakeFrame(uint8_t* destination, std::size_t destinationBytes) {
  const int32_t held = m_xfer.nRead.load();
  const uint8_t* frame =
      m_pRing != nullptr && held >= 0 && held < m_nRingSize ? m_pRing[held].pData : nullptr;
  const int result = CopyOut(destination, destinationBytes, frame);
  if (result != device::kOk) return result;
  // Moving on hands the buffer back to the transfer thread.
  tv::CsLock handOver(m_xfer.csHandOver);
  m_xfer.nRead = held + 1 < m_nRingSize ? held + 1 : 0;
  return device::kOk;
}

int CKLVSdkLib::CopyShot(uint8_t* destination, std::size_t destinationBytes) {
  return CopyOut(destination, destinationBytes, m_pStaging);
}
