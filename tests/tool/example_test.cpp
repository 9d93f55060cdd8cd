// examples/snapshot.c, run as a program on the simulated camera.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tool_runner.h"

namespace {

using tavro::test::ReadFile;
using tavro::test::RunProgram;
using tavro::test::ScratchPath;

// Shared by the tests below and constant; a test that needs more variables extends a copy.
const tavro::test::Environment kSimulator = {{"TAVRO_DRIVER", "sim"}, {"TAVRO_SIM_RATE", "max"}};

TEST(SnapshotExample, SavesAPng) {
  const std::string path = ScratchPath("example.png");
  const auto run = RunProgram(TAVRO_EXAMPLE_SNAPSHOT_FILE, {path}, kSimulator);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // The eight bytes of the PNG signature. They contain both CR LF and a lone LF, so a file written
  // with line ends converted would not match.
  EXPECT_EQ(ReadFile(path).substr(0, 8), "\x89PNG\r\n\x1a\n");
  // Only the start is compared, which leaves the pixel's value open.
  EXPECT_EQ(run.out.rfind(path + ": 1600 x 1200, top left pixel", 0), 0u) << run.out;
}

TEST(SnapshotExample, WithoutCameraPrintsTheErrorCodes) {
  const std::string path = ScratchPath("none.png");
  tavro::test::Environment noCamera = kSimulator;
  noCamera.emplace_back("TAVRO_SIM_DEVICES", "");
  const auto run = RunProgram(TAVRO_EXAMPLE_SNAPSHOT_FILE, {path}, noCamera);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, "Tavro_SnapShot failed\n  error code 1\n  error code 2\n");
  // A failed snapshot must not leave a file behind, not even an empty one.
  EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
