// tavro record: a clip of live video into an AVI file, finished before the tool returns.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>

#include "tool_runner.h"

namespace {

using tavro::test::ReadFile;
using tavro::test::RunTool;
using tavro::test::RunToolInterrupted;
using tavro::test::ScratchPath;

uint32_t Le32(const std::string& bytes, size_t offset) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(bytes[offset + i]);
  return value;
}

// The frames of a finished clip of frames of frameBytes: the sizes are patched and the index
// follows the frames. 0 (with a failure) when the file is not one.
uint32_t FinishedClipFrames(const std::string& path, size_t frameBytes) {
  const std::string avi = ReadFile(path);
  if (avi.size() <= 232 || avi.substr(0, 4) != "RIFF" || avi.substr(8, 4) != "AVI ") {
    ADD_FAILURE() << path << " is not an AVI file";
    return 0;
  }
  EXPECT_EQ(Le32(avi, 4), avi.size() - 8);
  const uint32_t frames = Le32(avi, 48);
  EXPECT_EQ(avi.size(), 232 + frames * (8 + frameBytes) + 8 + 16 * frames);
  return frames;
}

TEST(ToolRecord, WritesAFinishedClipAndSaysWhatIsInIt) {
  const std::string path = ScratchPath("clip.avi");
  const auto run = RunTool({"record", "-o", path, "--ms", "300"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const uint32_t frames = FinishedClipFrames(path, 1600 * 1200 * 3);
  EXPECT_GE(frames, 2u);
  EXPECT_EQ(run.out.rfind(path + ": " + std::to_string(frames) + " frames, 1600 x 1200, ", 0), 0u)
      << run.out;
  // Not a terminal: no progress, nothing on stderr.
  EXPECT_TRUE(run.err.empty()) << run.err;
}

TEST(ToolRecord, UnwritableFileIsAFileError) {
  const std::string path = ScratchPath("no-such-directory/clip.avi");
  const auto run = RunTool({"record", "-o", path, "--ms", "100"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("starting to record " + path + " failed"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("ErrFile (12)"), std::string::npos) << run.err;
  EXPECT_FALSE(std::filesystem::exists(path));
}

// Ctrl-C or SIGTERM during a long recording: the camera stops, the file is finished with every
// frame so far, and the exit code is the shell's for the signal.
TEST(ToolRecord, ASignalFinishesTheFileWithTheFramesSoFar) {
  for (const auto& [signal, exitCode] : {std::pair{SIGINT, 130}, std::pair{SIGTERM, 143}}) {
    const std::string path = ScratchPath("interrupted-" + std::to_string(signal) + ".avi");
    // 1 s of recording, counted from its first frame in the file.
    const size_t firstFrameEnd = 232 + 8 + 320 * 240 * 3;
    // The size, not the content: reading a growing file whole every few milliseconds is slow
    // enough under the sanitizers to miss the recording.
    const auto recording = [&path, firstFrameEnd] {
      std::error_code error;
      const auto size = std::filesystem::file_size(path, error);
      return !error && size >= firstFrameEnd;
    };
    const auto run =
        RunToolInterrupted({"record", "-o", path, "--ms", "10000", "--window", "0,0,320,240"},
                           signal, recording, 1000);
    EXPECT_EQ(run.exitCode, exitCode) << run.err;
    const uint32_t frames = FinishedClipFrames(path, 320 * 240 * 3);
    EXPECT_GE(frames, 2u);
    EXPECT_EQ(run.out.rfind(path + ": " + std::to_string(frames) + " frames, 320 x 240, ", 0), 0u)
        << run.out;
    EXPECT_NE(run.out.find("stopped early by a signal"), std::string::npos) << run.out;
  }
}

}  // namespace
