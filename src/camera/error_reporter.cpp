#include "camera/error_reporter.h"

#include "platform/window/window.h"
#include "tavro/tavro518qx.h"

namespace camera {

void ErrorReporter::Report(int32_t code) {
  m_nErrors.Record(code);
  if (m_hAppWnd != nullptr) Post(code);
}

void ErrorReporter::Post(int32_t code) {
  // A window the application has destroyed just refuses the message; there is nobody left to
  // tell, so the refusal is not a failure of the operation.
  (void)tv::PostMessage(m_hAppWnd, TAVRO_MSG_ERROR, 0, code);
}

}  // namespace camera
