#pragma once
#include <array>
#include <cstdint>
#include <memory>

#include "camera/camera_device.h"
#include "camera/error_reporter.h"
#include "camera/video_format.h"
#include "imaging/filter_block.h"
#include "imaging/filters/hue_saturation.h"
#include "platform/sync/critical_section.h"
#include "settings/analog_block.h"

class CDibImage;
class AnalogDialog;
namespace dialogs {
class FilterDialog;
}

namespace camera {

// The road from a raw frame to the picture: the image buffers of every colour mode, the filter
// and analog blocks that steer the processing, and the processing itself (mirroring, automatic
// exposure, grey processing or the Bayer conversion with white balance, the picture filters).
//
// Threads: m_csFrame, the frame lock, guards everything here. Whoever processes a frame (the
// worker, a snapshot) holds it for the whole frame, so a frame is processed with one consistent
// set of settings, and the measurements (automatic exposure, white balance, grey gains) write
// their results back under it; every other reader and writer of the blocks and images (filter
// values, analog settings, settings loads, still images, the recorder, the dialogs) takes it too.
// The colour mode is read from the video format, which changes it only under this lock. A kernel
// may split a frame into row bands for the frame workers (imaging/row_bands.h): they write the
// buffers only while the thread that holds the lock waits for them inside that kernel's call.
class FramePipeline {
 public:
  FramePipeline(CameraDevice& device, const VideoFormat& format, ErrorReporter& errors);
  FramePipeline(const FramePipeline&) = delete;
  FramePipeline& operator=(const FramePipeline&) = delete;

  tv::CriticalSection& FrameLock() { return m_csFrame; }
  // The filter and analog blocks, for their owners' settings loads and saves; under FrameLock.
  FILTERBLOCK& Filter() { return m_filter; }
  ANALOGBLOCK& Analog() { return m_analog; }
  // The open analog dialog, which automatic exposure shows its changes in; null while none is
  // open. Set and cleared under FrameLock by whoever opens the dialog.
  AnalogDialog*& AnalogDlg() { return m_pAnalogDlg; }

  // The seven empty image buffers; false when one cannot be allocated.
  bool CreateImages();
  void FreeImages();
  // The buffers of the colour mode and the work image at width x height; false when one fails.
  bool SizeImagesForMode(int width, int height);

  // Colour mode lookups; null for a mode index outside the table.
  CDibImage* ImageForMode() const;
  CDibImage* RawImageForMode() const;
  // The picture the preview shows in the colour mode: the output image, or its 8 or 24-bit
  // conversion, made now.
  const CDibImage* PreviewPicture();

  // Turns the raw frame into the colour mode's output image. Under FrameLock.
  void ProcessFrame();
  // Demosaics an 8 or 16-bit raw frame into a colour image with the Bayer settings, measuring
  // the white balance first when it is on. A destination of another size or depth is left as
  // it is. Always 1.
  int ConvertBayer(CDibImage* dest, const CDibImage* source);
  // Automatic exposure on the (mirrored) raw frame: a picture clearly too dark or too bright
  // scales the sensor's exposure value (auto-iris mode 1) or global gain (mode 2) for the
  // following frames. 0 when the mode is off or there is no frame or driver, else 1.
  int AutoExposure(const CDibImage* raw);
  // A global gain as the GlobalGain and as each of the four stored colour gains.
  void StoreGlobalGain(int32_t gain);

  // The numbered settings 1 to 28. A read stores 1 or 0 through ok (when given); a write returns
  // 1 or 0. Failures: code 1 without a driver, 9 for an unknown number or a value out of range.
  int GetFilterValue(int32_t id, int32_t* ok);
  int SetFilterValue(int32_t id, int32_t value);

  // The open image filter dialog, which white balance and the grey auto-gain tell of the gains
  // they changed; null while none is open. Both take FrameLock, so the dialog is never cleared
  // while a frame's measurement tells it.
  dialogs::FilterDialog* ImageDialog() {
    const tv::CsLock frame(m_csFrame);
    return m_pImageDlg;
  }
  void SetImageDialog(dialogs::FilterDialog* dialog) {
    const tv::CsLock frame(m_csFrame);
    m_pImageDlg = dialog;
  }

 private:
  friend struct FramePipelineTestPeer;

  // BayerMode as it holds for the raw frame, before mirror remapping: BayerMode describes the
  // sensor from its first line and column, and a window starting at an odd column or line
  // begins with another colour.
  int32_t RawFrameBayerMode() const;
  // Grey mode 1 (gains and offsets, with the grey gain measurement) or 2 (luminance of the
  // demosaiced frame) on the raw frame of a grey colour mode.
  void ProcessGray(CDibImage& raw);
  // Automatic white balance of raw into the Bayer gains (mode after mirror remapping); dest is
  // the conversion's destination, which the measurement only reads the geometry of.
  void BalanceWhite(CDibImage& dest, const CDibImage& raw, int32_t mode);
  // Hue and saturation (colour only), gamma, contrast, sharpness and brightness, each skipped at
  // its neutral value; gamma, contrast and brightness go as one table pass where no sharpness
  // comes between them.
  void ApplyPictureFilters(CDibImage& result);
  // The error code of a write of a filter value, 0 when it was stored.
  int32_t WriteFilterValue(int32_t id, int32_t value);
  // The output images of the colour modes 0 to 5.
  using OutputImages = std::array<CDibImage*, 6>;
  OutputImages Outputs() const;
  // All seven buffers, the work image last.
  using ImageSlots = std::array<std::unique_ptr<CDibImage>*, 7>;
  ImageSlots Slots();

  CameraDevice& m_device;
  const VideoFormat& m_format;
  ErrorReporter& m_errors;

  tv::CriticalSection m_csFrame;
  std::unique_ptr<CDibImage> m_pImage8;
  std::unique_ptr<CDibImage> m_pImage16;
  std::unique_ptr<CDibImage> m_pImage24;
  std::unique_ptr<CDibImage> m_pImage32;
  std::unique_ptr<CDibImage> m_pImage48;
  std::unique_ptr<CDibImage> m_pImage64;
  std::unique_ptr<CDibImage> m_pImageWork;
  FILTERBLOCK m_filter = {};
  ANALOGBLOCK m_analog = {};
  // The open dialogs, told of what the measurements change; null while closed.
  dialogs::FilterDialog* m_pImageDlg = nullptr;
  AnalogDialog* m_pAnalogDlg = nullptr;
  // The hue and saturation kernels' tables for this camera's frames.
  imaging::HueSaturationTables m_hueSaturation;
};

}  // namespace camera
