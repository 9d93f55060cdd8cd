// What scripts/demo does, through the tool: a PNG and a JPEG snapshot and a short clip, with the
// files read back by independent readers.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "tool_runner.h"

namespace {

using tavro::test::RunProgram;
using tavro::test::RunTool;
using tavro::test::ScratchPath;

// Prints "width height mode colours" for a picture, with Python's imaging library.
constexpr const char* kDescribePicture =
    "import sys\n"
    "from PIL import Image\n"
    "picture = Image.open(sys.argv[1])\n"
    "picture.load()\n"
    "colours = picture.getcolors(1 << 24)\n"
    "print(picture.width, picture.height, picture.format, picture.mode, len(colours))\n";

// Debian's interpreter first: python3-pil installs for it, while a python3 earlier on PATH (a
// virtual environment, say) may lack the library.
std::string FindReader() {
  for (const std::string python : {"/usr/bin/python3", "python3"}) {
    if (RunProgram(python, {"-c", "import PIL"}).exitCode == 0) return python;
  }
  return {};
}

struct Picture {
  int width = 0, height = 0, colours = 0;
  std::string format, mode;
};

Picture Describe(const std::string& python, const std::string& path) {
  const auto run = RunProgram(python, {"-c", kDescribePicture, path});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  Picture picture;
  std::istringstream(run.out) >> picture.width >> picture.height >> picture.format >>
      picture.mode >> picture.colours;
  return picture;
}

TEST(DemoSteps, SnapshotsAreRealPicturesAndTheClipIsRecorded) {
  const std::string python = FindReader();
  if (python.empty()) GTEST_SKIP() << "python3 with PIL (python3-pil) is not installed";
  const std::string png = ScratchPath("snapshot.png");
  const std::string jpeg = ScratchPath("snapshot.jpg");
  const std::string clip = ScratchPath("clip.avi");
  ASSERT_EQ(RunTool({"list"}).exitCode, 0);
  ASSERT_EQ(RunTool({"info"}).exitCode, 0);
  ASSERT_EQ(RunTool({"snap", "-o", png}).exitCode, 0);
  ASSERT_EQ(RunTool({"snap", "-o", jpeg}).exitCode, 0);
  const auto record = RunTool({"record", "-o", clip, "--ms", "200"});
  ASSERT_EQ(record.exitCode, 0) << record.err;

  const Picture fromPng = Describe(python, png);
  EXPECT_EQ(fromPng.width, 1600);
  EXPECT_EQ(fromPng.height, 1200);
  EXPECT_EQ(fromPng.format, "PNG");
  EXPECT_EQ(fromPng.mode, "RGB");
  // The simulated camera shows a colour chart, not a blank frame.
  EXPECT_GT(fromPng.colours, 4);

  const Picture fromJpeg = Describe(python, jpeg);
  EXPECT_EQ(fromJpeg.width, 1600);
  EXPECT_EQ(fromJpeg.height, 1200);
  EXPECT_EQ(fromJpeg.format, "JPEG");
}

TEST(DemoSteps, ClipReadsBackWithFfprobe) {
  if (RunProgram("ffprobe", {"-version"}).exitCode != 0) GTEST_SKIP() << "ffprobe is not installed";
  const std::string clip = ScratchPath("probed.avi");
  const auto record = RunTool({"record", "-o", clip, "--ms", "200"});
  ASSERT_EQ(record.exitCode, 0) << record.err;
  const auto probe = RunProgram(
      "ffprobe", {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                  "stream=width,height,nb_read_frames", "-of", "default=noprint_wrappers=1", clip});
  ASSERT_EQ(probe.exitCode, 0) << probe.err;
  // The tool's summary ("N frames, ...") agrees with what ffprobe decodes.
  const std::string frames =
      record.out.substr(clip.size() + 2, record.out.find(" frames") - clip.size() - 2);
  EXPECT_EQ(probe.out, "width=1600\nheight=1200\nnb_read_frames=" + frames + "\n");
}

}  // namespace
