// The Bayer conversion step of the frame processing, with the automatic white balance that measures
// the raw frame first so that the frame is converted with the gains it gave.
#include "imaging/measure/white_balance.h"

#include "camera/frame_pipeline.h"
#include "camera/pipeline_buffers.h"
#include "device/tavro518qx_sdk.h"
#include "dialogs/filter_dialog.h"
#include "imaging/bayer_layout.h"

namespace camera {

int FramePipeline::ConvertBayer(CDibImage* dest, const CDibImage* source) {
  if (!HoldsBayerConversion(dest, source)) return 1;
  // Read once, so that the measurement and the conversion see the same layout.
  const int32_t bayerMode = RawFrameBayerMode();
  const bool mirrorV = m_analog.nMirrorV != 0;
  const bool mirrorH = m_analog.nMirrorH != 0;
  if (m_filter.nBayerGainAuto != 0) {
    BalanceWhite(*dest, *source, imaging::RemapBayerMode(bayerMode, mirrorV, mirrorH));
  }
  const imaging::BayerConversion settings{bayerMode,
                                          mirrorV,
                                          mirrorH,
                                          m_filter.nBayerGainRed,
                                          m_filter.nBayerGainGreen,
                                          m_filter.nBayerGainBlue};
  return imaging::ConvertBayerFrame(PlaneOf(*dest), PlaneOf(*source), settings);
}

int32_t FramePipeline::RawFrameBayerMode() const {
  const CTavro518QXRQTSdk* driver = m_device.Driver();
  const int32_t mode = m_filter.nBayerMode;
  return driver != nullptr ? imaging::CroppedBayerMode(mode, driver->CropX(), driver->CropY())
                           : mode;
}

void FramePipeline::BalanceWhite(CDibImage& dest, const CDibImage& raw, int32_t mode) {
  imaging::BayerParameterBlock block{mode, m_filter.nBayerGainRed, m_filter.nBayerGainGreen,
                                     m_filter.nBayerGainBlue};
  imaging::BayerParameterBlock* parameters = &block;
  const imaging::RasterKernel measure =
      raw.BytesPerPixel() == 2 ? MeasureWhiteBalance16 : MeasureWhiteBalance8;
  // The kernel only reads the raw frame; dest, of the same size, stands in as the destination. A
  // frame whose colour ratios are undefined (a colour without light) keeps the gains, and a
  // single-shot request waits for a frame that can be balanced.
  if (dest.Apply(measure, &raw, nullptr, 0, 0, &parameters, nullptr) != 1) return;
  m_filter.nBayerGainRed = block.redGain;
  m_filter.nBayerGainGreen = block.greenGain;
  m_filter.nBayerGainBlue = block.blueGain;
  if (dialogs::FilterDialog* dialog = m_pImageDlg) dialog->Refresh();
  // A single-shot request ("Once") sets both flags with BayerGainAuto and ends after this frame;
  // BayerGainAuto alone keeps measuring every frame.
  if (m_filter.nBayerGainAuto != 0 && m_filter.nBalanceOnce1 != 0 && m_filter.nBalanceOnce2 != 0) {
    m_filter.nBayerGainAuto = m_filter.nBalanceOnce1 = m_filter.nBalanceOnce2 = 0;
  }
}

}  // namespace camera
