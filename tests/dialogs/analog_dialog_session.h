#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "dialogs/analog_dialog.h"
#include "platform/window/window.h"
#include "support/dialog_session.h"

namespace tavro::test {

// An open analog dialog that can also tell when the page has caught up with what was posted to it.
class AnalogDialogSession : public DialogSession {
 public:
  using DialogSession::DialogSession;

  // What the page's control id shows once the page has handled every message posted to it before
  // this call: a marker posted to the exposure time label after them is handled last.
  std::string SettledText(int id) {
    ++markers_;
    EXPECT_TRUE(tv::PostMessage(Page(), AnalogPage::kWmShowValue, dialogs::kAnalogExposureTimeLabel,
                                markers_));
    EXPECT_TRUE(WaitForText(dialogs::kAnalogExposureTimeLabel, std::to_string(markers_)));
    return Text(id);
  }

 private:
  int markers_ = 100000;
};

}  // namespace tavro::test
