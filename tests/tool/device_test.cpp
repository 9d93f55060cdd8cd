// tavro list and tavro info against simulated cameras, and the "no camera" exit code.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

#include "tool_runner.h"

namespace {

using tavro::test::RunTool;

// The tool's exit code when there is no camera to work with. The tests here expect it from list
// when no camera is attached, and from info when --device names a number that is not attached.
constexpr int kNoCamera = 3;

TEST(ToolList, ShowsTheDeviceNumbersThatDeviceTakes) {
  // Numbers with a gap, so that a device number cannot be mistaken for a position in the list:
  // counting would give 0 and 1. The name ends in the device number plus one, so 3 gives _04 and 7
  // gives _08.
  const auto run = RunTool({"list"}, {{"TAVRO_SIM_DEVICES", "3,7"}});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "3  Tavro518QX-RQT_04\n7  Tavro518QX-RQT_08\n");
}

TEST(ToolList, WithoutCamerasExitsWithNoCamera) {
  const auto run = RunTool({"list"}, {{"TAVRO_SIM_DEVICES", ""}});
  EXPECT_EQ(run.exitCode, kNoCamera);
  EXPECT_NE(run.err.find("no camera found"), std::string::npos) << run.err;
  // The message goes to stderr alone, so a script that reads the list from stdout gets nothing to
  // misread as a camera.
  EXPECT_TRUE(run.out.empty());
}

// info names the settings store and whether the camera's settings can be kept there; --json
// gives the same, parsed back here with Python's own reader.
TEST(ToolInfo, ShowsTheSettingsStoreAndWhetherItCanBeWritten) {
  const std::string store = tavro::test::ScratchPath("info-store.sqlite");
  const auto usable = RunTool({"info"}, {{"TAVRO_REGISTRY", store}});
  ASSERT_EQ(usable.exitCode, 0) << usable.err;
  EXPECT_NE(usable.out.find("settings store  " + store + " (can be written)\n"), std::string::npos)
      << usable.out;

  // A directory where the store's file should be cannot be opened for writing, whatever the user's
  // permissions, so this case also holds for root.
  const std::string directory = tavro::test::ScratchPath("info-directory");
  std::filesystem::create_directories(directory);
  const auto unusable = RunTool({"info"}, {{"TAVRO_REGISTRY", directory}});
  // A store that cannot be written is something info reports, not a failure of the command, so the
  // exit code stays 0.
  ASSERT_EQ(unusable.exitCode, 0) << unusable.err;
  EXPECT_NE(unusable.out.find("settings store  " + directory + " (cannot be written: "),
            std::string::npos)
      << unusable.out;

  // The last value printed is True in both good cases: for a writable store it says that the
  // reason is empty, otherwise that the reason contains "Is a directory". Hence "True True" for
  // the file and "False True" for the directory.
  const std::string script =
      "import json, sys\n"
      "s = json.load(open(sys.argv[1]))['settingsStore']\n"
      "r = s['reason']\n"
      "print(s['path'], s['writable'], r == '' if s['writable'] else 'Is a directory' in r)\n";
  const std::string json = tavro::test::ScratchPath("info.json");
  for (const auto& [path, expected] : {std::pair{store, store + " True True\n"},
                                       std::pair{directory, directory + " False True\n"}}) {
    const auto run = RunTool({"info", "--json"}, {{"TAVRO_REGISTRY", path}});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before Python opens it.
    std::ofstream(json, std::ios::binary) << run.out;
    const auto parsed = tavro::test::RunProgram("python3", {"-c", script, json});
    EXPECT_EQ(parsed.out, expected) << parsed.err << run.out;
  }
  std::filesystem::remove_all(directory);
}

TEST(ToolInfo, DescribesTheCamera) {
  const auto run = RunTool({"info"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // Each line is searched for by itself, so their order in the output is not part of this test.
  for (const std::string line :
       {"device          0  Tavro518QX-RQT_01\n", "sensor          1600 x 1200\n",
        "capture window  1600 x 1200 at 0, 0 (totals 1600 x 1200)\n",
        "colour mode     24 bits per pixel, 24-bit colour\n", "global gain     512 (0..1023)\n"}) {
    EXPECT_NE(run.out.find(line), std::string::npos) << line << "in\n" << run.out;
  }
  EXPECT_NE(run.out.find("exposure        2 (2..1252), "), std::string::npos) << run.out;
}

TEST(ToolInfo, ShowsWhatGetAndSetChanged) {
  ASSERT_EQ(RunTool({"set", "GlobalGain", "700"}).exitCode, 0);
  // The range ends at 1252, so 1152 leaves 1252 - 1152 = 100 lines. The 5338 us expected below
  // come to about 53.4 us a line.
  ASSERT_EQ(RunTool({"set", "ExposureTime", "1152"}).exitCode, 0);
  const auto run = RunTool({"info"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("global gain     700 (0..1023)\n"), std::string::npos) << run.out;
  // 100 lines of exposure.
  EXPECT_NE(run.out.find("exposure        1152 (2..1252), 5338 us\n"), std::string::npos)
      << run.out;
}

TEST(ToolInfo, DeviceOptionSelectsTheCamera) {
  const auto run = RunTool({"info", "--device", "7"}, {{"TAVRO_SIM_DEVICES", "3,7"}});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // rfind with position 0 can match only at the very start, so a result of 0 means that the output
  // begins with this text.
  EXPECT_EQ(run.out.rfind("device          7  Tavro518QX-RQT_08\n", 0), 0u) << run.out;
}

TEST(ToolInfo, AbsentDeviceIsNoCameraWithTheLibrarysReason) {
  const auto run = RunTool({"info", "--device", "5"}, {{"TAVRO_SIM_DEVICES", "3,7"}});
  EXPECT_EQ(run.exitCode, kNoCamera);
  // Two lines are expected: what the tool was trying to do, then the library's error by name and
  // number.
  EXPECT_NE(run.err.find("selecting device 5 failed\n  ErrDeviceUnavailable (2): "),
            std::string::npos)
      << run.err;
}

// Without --device every command takes the first attached camera.
TEST(ToolInfo, WithoutDeviceTheFirstAttachedCamera) {
  // The only camera is number 3, so a default of device 0 would fail here.
  const auto run = RunTool({"get", "Brightness"}, {{"TAVRO_SIM_DEVICES", "3"}});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "Brightness      0\n");
}

}  // namespace
