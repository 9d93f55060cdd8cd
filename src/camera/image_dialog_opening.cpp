// The image filter dialog over the camera's filter block: opened with a copy of the block, which
// anything but OK puts back.
#include <functional>
#include <memory>

#include "camera/tavro.h"
#include "dialogs/filter_dialog.h"

namespace camera {
namespace {

// The dialog's reads and writes of the pipeline's filter block, each under the frame lock, so the
// worker processes every frame with a block the dialog has left whole.
class FilterBlockAccess final : public dialogs::FilterBlockPort {
 public:
  explicit FilterBlockAccess(FramePipeline& pipeline) : m_pipeline(pipeline) {}

  FILTERBLOCK Read() override {
    const tv::CsLock frame(m_pipeline.FrameLock());
    return m_pipeline.Filter();
  }
  void Change(const std::function<void(FILTERBLOCK&)>& change) override {
    const tv::CsLock frame(m_pipeline.FrameLock());
    change(m_pipeline.Filter());
  }

 private:
  FramePipeline& m_pipeline;
};

}  // namespace
}  // namespace camera

// The operation lock is held while the dialog opens and closes, not while it runs: acquisition
// and other calls go on meanwhile. One image filter dialog per camera: the open one is the
// pipeline's image dialog, and a second opening is refused.
int CTavro::SetImageDlg(HWND parent, uint32_t owner) {
  camera::FilterBlockAccess filter(m_pipeline);
  std::unique_ptr<dialogs::FilterDialog> dialog;
  FILTERBLOCK opened{};
  {
    const tv::CsLock operation(m_csOperation);
    if (!HasDriverElseReport()) return 0;
    if (m_pipeline.ImageDialog() != nullptr) {
      ReportError(ErrNotAvailable);
      return 0;
    }
    opened = filter.Read();
    dialog = std::make_unique<dialogs::FilterDialog>(
        filter, dialogs::FilterEnableFlags::ForColorMode(m_format.ColorModeIndex()));
    m_pipeline.SetImageDialog(dialog.get());
  }
  const intptr_t result = dialog->Run(parent, owner);
  const tv::CsLock operation(m_csOperation);
  const tv::CsLock frame(m_pipeline.FrameLock());
  // Every value goes back, also the gains the measurements changed while the dialog was open.
  if (result != tv::kIdOk) m_pipeline.Filter() = opened;
  m_pipeline.SetImageDialog(nullptr);
  return 1;
}
