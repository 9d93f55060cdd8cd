// The road of a finished frame out of the camera: copy-out of the raw frame into the raw image,
// the copy into the caller's buffer, FRAMEINFO and the frame notifications.
#include <cstring>

#include "camera/color_mode.h"
#include "camera/tavro.h"
#include "device/tavro518qx_sdk.h"
#include "imaging/dib_image.h"
#include "imaging/row_expansion.h"
#include "platform/window/window.h"

void CTavro::SetFrameTarget(HWND frameWindow, uint8_t* buffer, int32_t size, int32_t topDown) {
  tv::CsLock lock(m_csFrame);
  m_hCallbackWnd = frameWindow;
  m_pUserBuffer = buffer;
  m_nUserBufferSize = size;
  m_bTopDown = topDown;
}

bool CTavro::CopyOutFrame(int (CKLVSdkLib::*copy)(uint8_t*, std::size_t)) {
  CDibImage* raw = RawImageForMode();
  if (raw == nullptr ||
      (Driver()->*copy)(raw->Bits(), static_cast<std::size_t>(raw->PixelBytes())) !=
          klv::kOk) {
    return false;
  }
  // The copy is packed, rows of width x sample size back to back; the image's rows are padded
  // to a multiple of 4 bytes.
  if (raw->Width() * raw->BytesPerPixel() != raw->Stride()) {
    const RasterKernel expand = raw->BytesPerPixel() == 1   ? imaging::ExpandRows8
                                : raw->BytesPerPixel() == 2 ? imaging::ExpandRows16
                                                            : nullptr;
    raw->Apply(expand, raw, nullptr, 0, 0, nullptr, nullptr);
  }
  return true;
}

void CTavro::FillFrameInfo(int32_t frameRate) {
  const CDibImage* raw = RawImageForMode();
  m_frameInfo.nSize = sizeof(FRAMEINFO);
  m_frameInfo.nWidth = raw != nullptr ? raw->Width() : 0;
  m_frameInfo.nHeight = raw != nullptr ? raw->Height() : 0;
  m_frameInfo.nBitCount = IsColorMode(m_format.ColorModeIndex()) ? kColorModes[m_format.ColorModeIndex()].nBitsPerPixel : 0;
  m_frameInfo.nFrameRate = frameRate;
  m_frameInfo.dwReserved = 0;
  m_frameInfo.pBuffer = m_pUserBuffer;
}

int CTavro::CopyToUser(const CDibImage* image, int32_t topDown, uint8_t* buffer, int32_t size) {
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

bool CTavro::DeliverToUser() {
  if (m_pUserBuffer == nullptr || m_nUserBufferSize == 0) return true;
  return CopyToUser(ImageForMode(), m_bTopDown, m_pUserBuffer, m_nUserBufferSize) != 0;
}

void CTavro::ReportFrameProblem(int32_t code) {
  {
    // The frame target is replaced under the lock.
    tv::CsLock lock(m_csFrame);
    if (m_hCallbackWnd != nullptr) tv::PostMessage(m_hCallbackWnd, TAVRO_MSG_FRAME, 0, code);
  }
  ReportError(code);
}

void CTavro::PostFrameReady(HWND frameWindow) {
  if (frameWindow == nullptr) return;
  tv::PostMessage(frameWindow, TAVRO_MSG_FRAME, reinterpret_cast<uintptr_t>(&m_frameInfo), 0);
}
