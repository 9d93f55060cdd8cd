// Still images: the current output image saved to a file in the format the caller names.
#include "camera/narrow_name.h"
#include "camera/tavro.h"
#include "imaging/dib_image.h"
#include "output/image_file.h"

namespace {

// The camera's 16-bit channels carry 10-bit sensor values.
constexpr int kSignificantBits = 10;

// The output image of the colour mode as name. Under the frame lock, so no frame changes it
// meanwhile.
int SaveOutputImage(CTavro& camera, const char* name, int32_t format) {
  const CDibImage* image = camera.ImageForMode();
  if (image == nullptr) {
    camera.ReportError(ErrNotAvailable);
    return 0;
  }
  // A writer's failure (unknown format, file not written) is the result alone, reported to
  // nobody.
  return WriteImageFile(name, image, format, kSignificantBits);
}

}  // namespace

int CTavro::SaveImage(const char* name, int32_t format) {
  if (!HasDriverElseReport()) return 0;
  tv::CsLock lock(m_pipeline.FrameLock());
  // Only the narrow form insists on a processed frame.
  if (!m_acquisition.FrameReady()) {
    ReportError(ErrNotAvailable);
    return 0;
  }
  return SaveOutputImage(*this, name, format);
}

int CTavro::SaveImageW(const char16_t* name, int32_t format) {
  if (!HasDriverElseReport()) return 0;
  const camera::CNarrowName narrow(name);
  if (!narrow.IsValid()) {
    ReportError(ErrNotAvailable);
    return 0;
  }
  tv::CsLock lock(m_pipeline.FrameLock());
  return SaveOutputImage(*this, narrow.Get(), format);
}
