// The road of a finished frame out of the camera: copy-out of the raw frame into the raw image,
// the copy into the caller's buffer, FRAMEINFO and the frame notifications.
#include <cstring>

#include "camera/acquisition.h"
#include "camera/color_mode.h"
#include "device/tavro518qx_sdk.h"
#include "imaging/dib_image.h"
#include "imaging/row_expansion.h"
#include "platform/window/window.h"

namespace camera {

void Acquisition::SetFrameTarget(HWND frameWindow, uint8_t* buffer, int32_t size, int32_t topDown) {
  HWND previous = nullptr;
  {
    tv::CsLock lock(m_pipeline.FrameLock());
    previous = m_hCallbackWnd;
    m_hCallbackWnd = frameWindow;
    m_pUserBuffer = buffer;
    m_nUserBufferSize = size;
    m_bTopDown = topDown;
  }
  // Nothing posts to a window given up any more (a stop gives up every one); what it has not
  // read goes, so no announcement outlives the records it points at.
  if (previous != nullptr && previous != frameWindow)
    tv::WithdrawMessages(previous, &m_frameRecords);
}

Acquisition::FrameTarget Acquisition::CurrentFrameTarget() {
  tv::CsLock lock(m_pipeline.FrameLock());
  return {m_hCallbackWnd, m_pUserBuffer, m_nUserBufferSize, m_bTopDown};
}

bool Acquisition::CopyOutFrame(int (CKLVSdkLib::*copy)(uint8_t*, std::size_t)) {
  CDibImage* raw = m_pipeline.RawImageForMode();
  if (raw == nullptr ||
      (Driver()->*copy)(raw->Bits(), static_cast<std::size_t>(raw->PixelBytes())) != device::kOk) {
    return false;
  }
  // The copy is packed, rows of width x sample size back to back; the image's rows are padded
  // to a multiple of 4 bytes.
  if (raw->Width() * raw->BytesPerPixel() != raw->Stride()) {
    const imaging::RasterKernel expand = raw->BytesPerPixel() == 1   ? imaging::ExpandRows8
                                         : raw->BytesPerPixel() == 2 ? imaging::ExpandRows16
                                                                     : nullptr;
    raw->Apply(expand, raw, nullptr, 0, 0, nullptr, nullptr);
  }
  return true;
}

const FRAMEINFO& Acquisition::FillFrameRecord(int32_t frameRate) {
  m_nNewestRecord = (m_nNewestRecord + 1) % kFrameRecords;
  FRAMEINFO& record = m_frameRecords[m_nNewestRecord];
  const CDibImage* raw = m_pipeline.RawImageForMode();
  record.nSize = sizeof(FRAMEINFO);
  record.nWidth = raw != nullptr ? raw->Width() : 0;
  record.nHeight = raw != nullptr ? raw->Height() : 0;
  const int32_t mode = m_format.ColorModeIndex();
  record.nBitCount = IsColorMode(mode) ? kColorModes[mode].nBitsPerPixel : 0;
  record.nFrameRate = frameRate;
  record.dwReserved = 0;
  record.pBuffer = m_pUserBuffer;
  return record;
}

int Acquisition::CopyToUser(const CDibImage* image, int32_t topDown, uint8_t* buffer,
                            int32_t size) {
  const int64_t rows = image != nullptr && image->Bits() != nullptr ? image->Height() : 0;
  const int64_t stride = rows > 0 ? image->Stride() : 0;
  if (rows == 0 || size < rows * stride) {
    ReportFrameProblem(ErrResource);
    return 0;
  }
  const uint8_t* bits = image->Bits();
  if (topDown != 0) {
    std::memcpy(buffer, bits, static_cast<std::size_t>(rows * stride));
    return 1;
  }
  // Last memory row first, as a bottom-up bitmap stores the picture.
  for (int64_t row = 0; row < rows; ++row) {
    std::memcpy(buffer + row * stride, bits + (rows - 1 - row) * stride,
                static_cast<std::size_t>(stride));
  }
  return 1;
}

bool Acquisition::DeliverToUser() {
  if (m_pUserBuffer == nullptr || m_nUserBufferSize == 0) return true;
  return CopyToUser(m_pipeline.ImageForMode(), m_bTopDown, m_pUserBuffer, m_nUserBufferSize) != 0;
}

void Acquisition::ReportFrameProblem(int32_t code) {
  {
    // The frame target is replaced under the lock.
    tv::CsLock lock(m_pipeline.FrameLock());
    if (m_hCallbackWnd != nullptr) tv::PostMessage(m_hCallbackWnd, TAVRO_MSG_FRAME, 0, code);
  }
  m_errors.Report(code);
}

void Acquisition::PostFrameReady(HWND frameWindow, const FRAMEINFO& record) {
  if (frameWindow == nullptr) return;
  // Tagged with the ring: an announcement still unread is replaced by this one, so a slow
  // reader never finds a record that has been filled again since.
  tv::PostMessage(frameWindow, TAVRO_MSG_FRAME, reinterpret_cast<uintptr_t>(&record), 0,
                  &m_frameRecords);
}

void Acquisition::EndFrameDelivery() { SetFrameTarget(nullptr, nullptr, 0, 0); }

void Acquisition::DrawFrame() {
  // The deep modes' pictures are converted for the window only: none to draw in, no conversion.
  if (!m_preview.CanDraw()) return;
  m_preview.Draw(m_pipeline.PreviewPicture(), m_format.ColorModeIndex());
}

}  // namespace camera
