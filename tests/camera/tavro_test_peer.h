#pragma once
#include <memory>
#include <vector>

#include "camera/tavro.h"
#include "device/tavro518qx_sdk.h"

// The parts of a camera, for tests that set a part's state before they drive the camera.
struct CTavroTestPeer {
  static camera::ErrorReporter& Errors(CTavro& camera) { return camera.m_errors; }
  static camera::CameraDevice& Device(CTavro& camera) { return camera.m_device; }
  static camera::VideoFormat& Format(CTavro& camera) { return camera.m_format; }
  static const camera::VideoFormat& Format(const CTavro& camera) { return camera.m_format; }
  static camera::CaptureWindow& Window(CTavro& camera) { return camera.m_window; }
  static const camera::CaptureWindow& Window(const CTavro& camera) { return camera.m_window; }
  static const camera::ExposureTime& Exposure(const CTavro& camera) { return camera.m_exposure; }
  static camera::StoredSettings& Settings(CTavro& camera) { return camera.m_settings; }
  static camera::DeviceSelection& Selection(CTavro& camera) { return camera.m_selection; }
  static camera::PreviewWindow& Preview(CTavro& camera) { return camera.m_preview; }
  static camera::Recorder& Recording(CTavro& camera) { return camera.m_recorder; }
  static camera::FramePipeline& Pipeline(CTavro& camera) { return camera.m_pipeline; }
  static camera::Acquisition& Acquiring(CTavro& camera) { return camera.m_acquisition; }
  static tv::CriticalSection& OperationLock(CTavro& camera) { return camera.m_csOperation; }
  // Gives the camera a driver (or none) without Init.
  static void SetDriver(CTavro& camera, std::unique_ptr<CTavro518QXRQTSdk> driver);
  // Values no setter takes: mode indexes outside the table, sub-sampling codes other than 0.
  static void SetColorModeIndex(CTavro& camera, int32_t index);
  static void SetSubSample(CTavro& camera, int32_t code);
  // One value of the capture window, the others as they are, without the checks of its setters.
  static void SetWindowField(CTavro& camera, int32_t settings::CAPTUREWINDOW::*field,
                             int32_t value) {
    settings::CAPTUREWINDOW window = camera.m_window.Settings();
    window.*field = value;
    camera.m_window.Replace(window);
  }
};

namespace camera {

struct CameraDeviceTestPeer {
  static void SetDriver(CameraDevice& device, std::unique_ptr<CTavro518QXRQTSdk> driver) {
    device.m_pDriver = std::move(driver);
  }
  static const void* TableView(const CameraDevice& device) { return device.m_sharedMem.m_pView; }
};

struct VideoFormatTestPeer {
  static void SetColorModeIndex(VideoFormat& format, int32_t index) { format.m_nColorMode = index; }
  static void SetSubSample(VideoFormat& format, int32_t code) { format.m_nSubSample = code; }
};

// What the last exposure conversion left behind.
struct ExposureTimeTestPeer {
  static int32_t LineClocks(const ExposureTime& e) { return e.m_nLineClocks; }
  static int32_t OffsetClocks(const ExposureTime& e) { return e.m_nOffsetClocks; }
  static int32_t ExposureLines(const ExposureTime& e) { return e.m_nExposureLines; }
  static double ClockPeriodMs(const ExposureTime& e) { return e.m_dClockPeriodMs; }
  static int32_t RealExposureUs(const ExposureTime& e) { return e.m_nRealExposureUs; }
};

struct StoredSettingsTestPeer {
  // The configuration list as it stands.
  static std::vector<CONFIGENTRY> ConfigData(StoredSettings& settings) {
    tv::CsLock lock(settings.m_csConfig);
    return settings.m_configData;
  }
};

// The preview window's handles, class and display image as they stand.
struct PreviewWindowTestPeer {
  static HWND Window(CTavro& camera) { return Of(camera).m_hPreviewWnd; }
  static tv::HDC DeviceContext(CTavro& camera) { return Of(camera).m_hPreviewDC; }
  static const char* ClassName(CTavro& camera) { return Of(camera).m_szWndClass; }
  static PREVIEWRECT Placement(CTavro& camera) { return Of(camera).m_rcPreview; }
  static const CDibImage* DisplayImage(CTavro& camera) { return Of(camera).m_pImageDisplay.get(); }

 private:
  static PreviewWindow& Of(CTavro& camera) { return CTavroTestPeer::Preview(camera); }
};

// The pipeline's buffers, blocks, dialogs and frame lock, for tests that set up or look at a
// frame's state directly.
struct FramePipelineTestPeer {
  static std::unique_ptr<CDibImage>& Image8(CTavro& camera) { return Of(camera).m_pImage8; }
  static std::unique_ptr<CDibImage>& Image16(CTavro& camera) { return Of(camera).m_pImage16; }
  static std::unique_ptr<CDibImage>& Image24(CTavro& camera) { return Of(camera).m_pImage24; }
  static std::unique_ptr<CDibImage>& Image32(CTavro& camera) { return Of(camera).m_pImage32; }
  static std::unique_ptr<CDibImage>& Image48(CTavro& camera) { return Of(camera).m_pImage48; }
  static std::unique_ptr<CDibImage>& Image64(CTavro& camera) { return Of(camera).m_pImage64; }
  static std::unique_ptr<CDibImage>& ImageWork(CTavro& camera) { return Of(camera).m_pImageWork; }
  // The image buffer of that many bits per pixel.
  static std::unique_ptr<CDibImage>& Image(CTavro& camera, int bits) {
    FramePipeline& pipeline = Of(camera);
    switch (bits) {
      case 8:
        return pipeline.m_pImage8;
      case 16:
        return pipeline.m_pImage16;
      case 24:
        return pipeline.m_pImage24;
      case 32:
        return pipeline.m_pImage32;
      case 48:
        return pipeline.m_pImage48;
      default:
        return pipeline.m_pImage64;
    }
  }
  static FILTERBLOCK& Filter(CTavro& camera) { return Of(camera).m_filter; }
  static ANALOGBLOCK& Analog(CTavro& camera) { return Of(camera).m_analog; }
  static tv::CriticalSection& FrameLock(CTavro& camera) { return Of(camera).m_csFrame; }
  static dialogs::FilterDialog*& ImageDialog(CTavro& camera) { return Of(camera).m_pImageDlg; }
  static AnalogDialog*& AnalogDialogOf(CTavro& camera) { return Of(camera).m_pAnalogDlg; }

 private:
  static FramePipeline& Of(CTavro& camera) { return CTavroTestPeer::Pipeline(camera); }
};

// The acquisition's modes, worker, frame target, frame records and rate measurement as they
// stand; the frame's values under the frame lock.
struct AcquisitionTestPeer {
  static std::atomic<int32_t>& Mode(CTavro& camera) { return Of(camera).m_nMode; }
  static std::atomic<int32_t>& Run(CTavro& camera) { return Of(camera).m_nRun; }
  static std::unique_ptr<tv::Thread>& Worker(CTavro& camera) { return Of(camera).m_hAcqThread; }
  static uint32_t WorkerId(CTavro& camera) { return Of(camera).m_dwAcqThreadId; }
  static tv::Event& WorkerDone(CTavro& camera) { return *Of(camera).m_hAcqDone; }
  static HWND& FrameWindow(CTavro& camera) { return Of(camera).m_hCallbackWnd; }
  static int32_t& FrameReady(CTavro& camera) { return Of(camera).m_bFrameReady; }
  static int32_t& FrameRate(CTavro& camera) { return Of(camera).m_nFrameRate; }
  static int32_t& FrameCount(CTavro& camera) { return Of(camera).m_nFrameCount; }
  static uint32_t& RateTime(CTavro& camera) { return Of(camera).m_dwRateTime; }
  static int32_t TriggerTimeout(CTavro& camera) { return Of(camera).m_nTriggerTimeout; }
  static const auto& FrameRecords(CTavro& camera) { return Of(camera).m_frameRecords; }
  static const FRAMEINFO& NewestFrameRecord(CTavro& camera) {
    return Of(camera).m_frameRecords[Of(camera).m_nNewestRecord];
  }

 private:
  static Acquisition& Of(CTavro& camera) { return CTavroTestPeer::Acquiring(camera); }
};

// Whether the worker has announced a frame the recorder has not taken yet.
struct RecorderTestPeer {
  static int32_t NewFrame(CTavro& camera) {
    return CTavroTestPeer::Recording(camera).m_avi.bNewFrame.load();
  }
};

struct DeviceSelectionTestPeer {
  // The number settings are stored under, without selecting a device.
  static void SetCameraNumber(DeviceSelection& selection, int32_t number) {
    selection.m_nCameraNo = number;
  }
};

}  // namespace camera

inline void CTavroTestPeer::SetDriver(CTavro& camera, std::unique_ptr<CTavro518QXRQTSdk> driver) {
  camera::CameraDeviceTestPeer::SetDriver(camera.m_device, std::move(driver));
}

inline void CTavroTestPeer::SetColorModeIndex(CTavro& camera, int32_t index) {
  camera::VideoFormatTestPeer::SetColorModeIndex(camera.m_format, index);
}

inline void CTavroTestPeer::SetSubSample(CTavro& camera, int32_t code) {
  camera::VideoFormatTestPeer::SetSubSample(camera.m_format, code);
}
