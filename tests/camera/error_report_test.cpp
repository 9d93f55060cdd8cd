#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "camera/error_history.h"
#include "camera/error_reporter.h"
#include "camera/tavro.h"
#include "message_helpers.h"

namespace {

using tavro::test::MessageWindow;
using tavro::test::TakeMessages;

TEST(ErrorHistory, KeepsTheNewestTwentyNewestFirstThenGivesZero) {
  CErrorHistory history;
  for (int code = 1; code <= 25; ++code) history.Record(code);
  for (int code = 25; code > 5; --code) EXPECT_EQ(history.TakeNewest(), code);
  EXPECT_EQ(history.TakeNewest(), 0);
  EXPECT_EQ(history.TakeNewest(), 0);
}

TEST(ErrorHistory, EmptyHistoryGivesZero) {
  CErrorHistory history;
  EXPECT_EQ(history.TakeNewest(), 0);
}

// Report records and posts to a window it has; Post never records and posts even without a
// window, which queues the message to the calling thread.
struct ReportCase {
  const char* name;
  void (ErrorReporter::*report)(int32_t);
  bool withWindow;
  bool recorded;
  bool toWindow;
  bool toThread;
};

class ErrorReport : public testing::TestWithParam<ReportCase> {};

TEST_P(ErrorReport, RecordsAndPostsAsItsStyleSays) {
  const ReportCase& c = GetParam();
  MessageWindow window;
  TakeMessages(nullptr);
  ErrorReporter reporter;
  if (c.withWindow) reporter.SetAppWindow(window.get());

  (reporter.*c.report)(ErrCaptureWindow);

  EXPECT_EQ(reporter.TakeNewest(), c.recorded ? ErrCaptureWindow : 0);
  EXPECT_EQ(reporter.TakeNewest(), 0);
  for (auto [queue, expected] : {std::pair{window.get(), c.toWindow}, {nullptr, c.toThread}}) {
    const auto messages = TakeMessages(queue);
    ASSERT_EQ(messages.size(), expected ? 1u : 0u);
    if (expected) {
      EXPECT_EQ(messages[0].message, 0x8003u);
      EXPECT_EQ(messages[0].wParam, 0u);
      EXPECT_EQ(messages[0].lParam, ErrCaptureWindow);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Styles, ErrorReport,
    testing::Values(ReportCase{"ReportWithWindow", &ErrorReporter::Report, true, true, true, false},
                    ReportCase{"ReportWithoutWindow", &ErrorReporter::Report, false, true, false,
                               false},
                    ReportCase{"PostWithWindow", &ErrorReporter::Post, true, false, true, false},
                    ReportCase{"PostWithoutWindow", &ErrorReporter::Post, false, false, false,
                               true}),
    [](const auto& info) { return std::string(info.param.name); });

// The camera's operations report through its reporter: Init's window receives what is recorded.
TEST(CameraErrors, GoToTheWindowGivenToInit) {
  MessageWindow window;
  CTavro camera;
  camera.Init(window.get());
  TakeMessages(window.get());
  while (camera.TakeLastError() != 0) {
  }

  camera.ReportError(ErrFile);
  camera.PostErrorOnly(ErrParameter);

  EXPECT_EQ(camera.TakeLastError(), ErrFile);
  EXPECT_EQ(camera.TakeLastError(), 0);
  const auto messages = TakeMessages(window.get());
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].lParam, ErrFile);
  EXPECT_EQ(messages[1].lParam, ErrParameter);
}

}  // namespace
