// tavro record: a clip of live video into an AVI file, finished before the tool returns.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "tool_runner.h"

namespace {

using tavro::test::ReadFile;
using tavro::test::RunTool;
using tavro::test::ScratchPath;

uint32_t Le32(const std::string& bytes, size_t offset) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(bytes[offset + i]);
  return value;
}

TEST(ToolRecord, WritesAFinishedClipAndSaysWhatIsInIt) {
  const std::string path = ScratchPath("clip.avi");
  const auto run = RunTool({"record", "-o", path, "--ms", "300"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::string avi = ReadFile(path);
  ASSERT_GT(avi.size(), 232u);
  EXPECT_EQ(avi.substr(0, 4), "RIFF");
  EXPECT_EQ(avi.substr(8, 4), "AVI ");
  // Finished: the sizes are patched and the index follows the frames.
  EXPECT_EQ(Le32(avi, 4), avi.size() - 8);
  const uint32_t frames = Le32(avi, 48);
  EXPECT_GE(frames, 2u);
  const size_t frameBytes = 1600 * 1200 * 3;
  EXPECT_EQ(avi.size(), 232 + frames * (8 + frameBytes) + 8 + 16 * frames);
  EXPECT_EQ(run.out.rfind(path + ": " + std::to_string(frames) + " frames, 1600 x 1200, ", 0), 0u)
      << run.out;
  EXPECT_NE(run.err.find("recording " + path + ": "), std::string::npos) << run.err;
}

TEST(ToolRecord, UnwritableFileIsAFileError) {
  const std::string path = ScratchPath("no-such-directory/clip.avi");
  const auto run = RunTool({"record", "-o", path, "--ms", "100"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("starting to record " + path + " failed"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("ErrFile (12)"), std::string::npos) << run.err;
  EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
