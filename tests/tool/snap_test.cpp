// tavro snap: one frame into a file of the chosen format.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tool_runner.h"

namespace {

using tavro::test::ReadFile;
using tavro::test::RunTool;
using tavro::test::ScratchPath;

struct SnapCase {
  std::string file;
  std::vector<std::string> options;
  std::string magic;  // how the file must begin
};

// The format comes from --format when given, else from the extension, in any case.
TEST(ToolSnap, WritesTheChosenFormat) {
  const std::vector<SnapCase> cases = {
      {"a.png", {}, "\x89PNG\r\n\x1a\n"},
      {"b.JPG", {}, "\xFF\xD8\xFF"},
      {"c.jpeg", {}, "\xFF\xD8\xFF"},
      {"d.bmp", {}, "BM"},
      {"e.tif", {}, std::string("II*\0", 4)},
      {"f.tiff", {}, std::string("II*\0", 4)},
      {"g.png", {"--format", "bmp"}, "BM"},
      {"h.pic", {"--format", "jpg20"}, "\xFF\xD8\xFF"},
      {"i.pic", {"--format", "jpg70"}, "\xFF\xD8\xFF"},
  };
  for (const SnapCase& snap : cases) {
    const std::string path = ScratchPath(snap.file);
    std::vector<std::string> arguments = {"snap", "-o", path};
    arguments.insert(arguments.end(), snap.options.begin(), snap.options.end());
    const auto run = RunTool(arguments);
    ASSERT_EQ(run.exitCode, 0) << snap.file << ": " << run.err;
    EXPECT_EQ(ReadFile(path).substr(0, snap.magic.size()), snap.magic) << snap.file;
    EXPECT_EQ(run.out.rfind(path + ": 1600 x 1200, ", 0), 0u) << run.out;
  }
}

// A raw file is the image's pixel memory, so its size tells the colour mode that was used.
TEST(ToolSnap, ModeOptionSetsTheColourMode) {
  const struct {
    std::string mode;
    std::uintmax_t bytesPerPixel;
    std::string description;
  } cases[] = {{"8", 1, "8-bit grey"},
               {"16", 2, "10-bit grey"},
               {"24", 3, "24-bit colour"},
               {"64", 8, "64-bit colour"}};
  for (const auto& snap : cases) {
    const std::string path = ScratchPath("mode" + snap.mode + ".raw");
    const auto run = RunTool({"snap", "-o", path, "--mode", snap.mode});
    ASSERT_EQ(run.exitCode, 0) << snap.mode << ": " << run.err;
    EXPECT_EQ(std::filesystem::file_size(path), 1600u * 1200u * snap.bytesPerPixel) << snap.mode;
    EXPECT_NE(run.out.find(snap.description), std::string::npos) << run.out;
  }
  // The mode was for those frames only: the stored one is still in force.
  const auto info = RunTool({"info"});
  EXPECT_NE(info.out.find("colour mode     24 bits per pixel"), std::string::npos) << info.out;
}

TEST(ToolSnap, UnwritableFileIsACameraFailure) {
  const std::string path = ScratchPath("no-such-directory/picture.png");
  const auto run = RunTool({"snap", "-o", path});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("saving " + path + " failed"), std::string::npos) << run.err;
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(ToolSnap, WithoutCameraExitsWithNoCamera) {
  const std::string path = ScratchPath("nothing.png");
  const auto run = RunTool({"snap", "-o", path}, {{"TAVRO_SIM_DEVICES", ""}});
  EXPECT_EQ(run.exitCode, 3);
  EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
