// The pipeline's image buffers: making them, sizing them for a colour mode, and which of them a
// colour mode reads its raw frames into, turns them into and shows.
#include "camera/frame_pipeline.h"

#include <iterator>
#include <new>

#include "camera/color_mode.h"
#include "imaging/dib_image.h"
#include "imaging/format_conversions.h"

namespace camera {

namespace {

// Depth of the image buffers of modes 0 to 5, in the order of FramePipeline::OutputImages, and
// the modes that use each; bit i of a mask stands for mode i.
constexpr uint16_t kBitCounts[] = {8, 16, 24, 32, 48, 64};
constexpr unsigned kModesUsing[] = {0b001111, 0b110010, 0b111101, 0b001000, 0b010000, 0b100000};

}  // namespace

FramePipeline::FramePipeline(CameraDevice& device, const VideoFormat& format, ErrorReporter& errors)
    : m_device(device), m_format(format), m_errors(errors) {}

FramePipeline::OutputImages FramePipeline::Outputs() const {
  return {m_pImage8.get(),  m_pImage16.get(), m_pImage24.get(),
          m_pImage32.get(), m_pImage48.get(), m_pImage64.get()};
}

FramePipeline::ImageSlots FramePipeline::Slots() {
  return {&m_pImage8,  &m_pImage16, &m_pImage24,  &m_pImage32,
          &m_pImage48, &m_pImage64, &m_pImageWork};
}

bool FramePipeline::CreateImages() {
  bool complete = true;
  for (std::unique_ptr<CDibImage>* image : Slots()) {
    image->reset(new (std::nothrow) CDibImage);
    complete = complete && *image != nullptr;
  }
  return complete;
}

void FramePipeline::FreeImages() {
  for (std::unique_ptr<CDibImage>* image : Slots()) image->reset();
}

bool FramePipeline::SizeImagesForMode(int width, int height) {
  const int32_t mode = m_format.ColorModeIndex();
  if (!IsColorMode(mode)) return false;
  // Another application thread may be reading an image (GetImage, a still save) meanwhile.
  tv::CsLock lock(m_csFrame);
  const OutputImages images = Outputs();
  for (std::size_t i = 0; i < std::size(images); ++i) {
    if ((kModesUsing[i] >> mode & 1) == 0) continue;
    // 8-bit images come with the grey colour table.
    if (images[i] == nullptr || !images[i]->Create(width, height, kBitCounts[i])) return false;
  }
  return m_pImageWork != nullptr && m_pImageWork->CopyFormat(ImageForMode()) != 0;
}

CDibImage* FramePipeline::ImageForMode() const {
  const int32_t mode = m_format.ColorModeIndex();
  return IsColorMode(mode) ? Outputs()[mode] : nullptr;
}

CDibImage* FramePipeline::RawImageForMode() const {
  if (!IsColorMode(m_format.ColorModeIndex())) return nullptr;
  return m_format.IsSixteenBitTransfer() ? m_pImage16.get() : m_pImage8.get();
}

const CDibImage* FramePipeline::PreviewPicture() {
  const int32_t mode = m_format.ColorModeIndex();
  if (!IsColorMode(mode)) return nullptr;
  // The grey modes show the 8-bit image, the colour modes the 24-bit one, converted first from a
  // deeper output image (stored row order kept).
  CDibImage* picture = mode < 2 ? m_pImage8.get() : m_pImage24.get();
  static constexpr imaging::RasterKernel kConversions[] = {
      nullptr,           imaging::Gray16To8, nullptr,
      imaging::RgbCopy3, imaging::Rgb48To24, imaging::Rgb48To24};
  const CDibImage* from = Outputs()[mode];
  if (picture != nullptr && kConversions[mode] != nullptr) {
    picture->Apply(kConversions[mode], from, nullptr, 0, 0, nullptr, nullptr);
  }
  return picture;
}

}  // namespace camera
