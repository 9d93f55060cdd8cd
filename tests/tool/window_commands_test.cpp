// tavro preview and tavro dialog where no display is there (the tests keep windows off screen):
// the preview runs its time, a dialog nobody can see is cancelled, and bad words are refused.
#include <gtest/gtest.h>

#include "tool_runner.h"

namespace {

using tavro::test::RunTool;

TEST(ToolPreview, RunsForItsSecondsAndSaysWhatItShowed) {
  const auto run = RunTool({"preview", "--seconds", "1", "--mode", "8"}, {{"DISPLAY", ""}});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "preview ended, 1600 x 1200\n");
  EXPECT_NE(run.err.find("no display"), std::string::npos) << run.err;
}

TEST(ToolPreview, RefusesAModeThatIsNoColourMode) {
  const auto run = RunTool({"preview", "--mode", "12"});
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_NE(run.err.find("--mode takes 8, 16, 24, 32, 48 or 64"), std::string::npos) << run.err;
}

TEST(ToolDialog, ADialogWithoutADisplayIsCancelledAndSaysSo) {
  for (const char* which : {"camera", "analog", "image"}) {
    const auto run = RunTool({"dialog", which}, {{"DISPLAY", ""}});
    EXPECT_EQ(run.exitCode, 0) << which << ": " << run.err;
    EXPECT_NE(run.err.find("dialog cancelled"), std::string::npos) << which << ": " << run.err;
  }
}

TEST(ToolDialog, NamesTheThreeDialogs) {
  const auto run = RunTool({"dialog", "colour"});
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_NE(run.err.find("camera, analog or image"), std::string::npos) << run.err;
}

}  // namespace
