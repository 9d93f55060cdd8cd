/*
 * Tests how error codes are kept and announced, from the history through the reporter to the
 * camera object. Report puts a code into the history and posts it to the application window, Post
 * just posts it, and TakeNewest removes codes from the history one at a time. The tests therefore
 * look at two places after each action: the history and the message queues.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "camera/error_history.h"
#include "camera/error_reporter.h"
#include "camera/tavro.h"
#include "message_helpers.h"

namespace {

using tavro::test::MessageWindow;
using tavro::test::TakeMessages;

TEST(ErrorHistory, KeepsTheNewestTwentyNewestFirstThenGivesZero) {
  camera::CErrorHistory history;
  // Of the codes 1 to 25, the first five are pushed out and 25 down to 6 come back. The 0 after
  // them means that the history is empty, and reading again does not change that.
  for (int code = 1; code <= 25; ++code) history.Record(code);
  for (int code = 25; code > 5; --code) EXPECT_EQ(history.TakeNewest(), code);
  EXPECT_EQ(history.TakeNewest(), 0);
  EXPECT_EQ(history.TakeNewest(), 0);
}

TEST(ErrorHistory, EmptyHistoryGivesZero) {
  camera::CErrorHistory history;
  EXPECT_EQ(history.TakeNewest(), 0);
}

// Report records and posts to a window it has; Post never records and posts even without a
// window, which queues the message to the calling thread.
struct ReportCase {
  // Becomes part of the test's name, so it has to be unique and made of letters, digits or
  // underscores.
  const char* name;
  // A member pointer lets one test body run both Report and Post.
  void (camera::ErrorReporter::*report)(int32_t);
  bool withWindow;
  bool recorded;
  bool toWindow;
  bool toThread;
};

class ErrorReport : public testing::TestWithParam<ReportCase> {};

TEST_P(ErrorReport, RecordsAndPostsAsItsStyleSays) {
  const ReportCase& c = GetParam();
  MessageWindow window;
  // Empties the calling thread's own queue, where messages left by earlier tests would upset the
  // count.
  TakeMessages(nullptr);
  camera::ErrorReporter reporter;
  if (c.withWindow) reporter.SetAppWindow(window.get());

  (reporter.*c.report)(ErrCaptureWindow);

  EXPECT_EQ(reporter.TakeNewest(), c.recorded ? ErrCaptureWindow : 0);
  EXPECT_EQ(reporter.TakeNewest(), 0);
  // Both queues are checked in every case, so a message that lands in the wrong one fails the test
  // as surely as a missing one. The null handle stands for the thread's queue.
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
    testing::Values(
        ReportCase{"ReportWithWindow", &camera::ErrorReporter::Report, true, true, true, false},
        ReportCase{"ReportWithoutWindow", &camera::ErrorReporter::Report, false, true, false,
                   false},
        ReportCase{"PostWithWindow", &camera::ErrorReporter::Post, true, false, true, false},
        ReportCase{"PostWithoutWindow", &camera::ErrorReporter::Post, false, false, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Workers report while the application reports and reads: every code arrives once, and each
// thread's codes keep their order.
TEST(ErrorReporterThreads, KeepEveryCodeOfConcurrentReports) {
  MessageWindow window;
  camera::ErrorReporter reporter;
  reporter.SetAppWindow(window.get());
  constexpr int kThreads = 4;
  // Together the threads fill the history exactly, 4 times 5 codes for a depth of 20; one more
  // code would push out the oldest.
  constexpr int kCodesEach = camera::CErrorHistory::kDepth / kThreads;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&reporter, t] {
      // The hundreds name the thread and the rest the order: thread 2 reports 201 to 205. Adding 1
      // keeps out the code 0, which would end the reading loop early.
      for (int i = 0; i < kCodesEach; ++i) reporter.Report(t * 100 + i + 1);
    });
  }
  // Reading starts after all threads have ended, so no code can arrive behind the loop's back.
  for (std::thread& thread : threads) thread.join();

  std::vector<int32_t> taken;
  for (int32_t code = reporter.TakeNewest(); code != 0; code = reporter.TakeNewest()) {
    taken.push_back(code);
  }
  ASSERT_EQ(taken.size(), static_cast<std::size_t>(kThreads * kCodesEach));
  for (int t = 0; t < kThreads; ++t) {
    std::vector<int32_t> ofThread;
    std::copy_if(taken.begin(), taken.end(), std::back_inserter(ofThread),
                 [t](int32_t code) { return code / 100 == t; });
    // Order is compared within one thread's codes, because the threads may interleave in any way.
    std::vector<int32_t> newestFirst;
    for (int i = kCodesEach; i > 0; --i) newestFirst.push_back(t * 100 + i);
    EXPECT_EQ(ofThread, newestFirst) << t;
  }
  EXPECT_EQ(TakeMessages(window.get()).size(), taken.size());
}

// The camera's operations report through its reporter: Init's window receives what is recorded.
TEST(CameraErrors, GoToTheWindowGivenToInit) {
  MessageWindow window;
  CTavro camera;
  camera.Init(window.get());
  // Whatever Init itself posted or recorded is cleared from both places, so the two codes below
  // are the only ones counted.
  TakeMessages(window.get());
  while (camera.TakeLastError() != 0) {
  }

  camera.ReportError(ErrFile);
  camera.PostErrorOnly(ErrParameter);

  EXPECT_EQ(camera.TakeLastError(), ErrFile);
  EXPECT_EQ(camera.TakeLastError(), 0);
  const auto messages = TakeMessages(window.get());
  // Both codes reach the window in call order, although the history holds just the first.
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].lParam, ErrFile);
  EXPECT_EQ(messages[1].lParam, ErrParameter);
}

}  // namespace
