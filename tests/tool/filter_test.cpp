// tavro get and tavro set: filter values by name, kept in the settings store between runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tool_runner.h"

namespace {

using tavro::test::RunTool;

TEST(ToolFilters, SetPrintsTheValueAndALaterRunReadsIt) {
  // The name is given in lower case here and in upper case below, yet both runs print it as
  // Brightness: the lookup ignores case and the output has one spelling. The value also shows that
  // a leading minus is read as a number and not as an option.
  const auto set = RunTool({"set", "brightness", "-20"});
  ASSERT_EQ(set.exitCode, 0) << set.err;
  EXPECT_EQ(set.out, "Brightness      -20\n");
  const auto get = RunTool({"get", "BRIGHTNESS"});
  ASSERT_EQ(get.exitCode, 0) << get.err;
  EXPECT_EQ(get.out, "Brightness      -20\n");
}

TEST(ToolFilters, GetWithoutANameListsEveryValueInOrder) {
  const auto run = RunTool({"get"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // The vectors are compared whole, so a value added, removed or moved in the tool's list has to
  // be changed here too.
  const std::vector<std::string> names = {"Brightness",      "Contrast",       "Hue",
                                          "Saturation",      "Sharpness",      "BayerGainRGB",
                                          "BayerGainRed",    "BayerGainGreen", "BayerGainBlue",
                                          "BayerGainAuto",   "Gamma",          "BayerMode",
                                          "GlobalGain",      "ColorGainRed",   "ColorGainGreen1",
                                          "ColorGainGreen2", "ColorGainBlue",  "ExposureTime",
                                          "GrayMode",        "GrayGainR",      "GrayGainG1",
                                          "GrayGainG2",      "GrayGainB",      "GrayOffsetR",
                                          "GrayOffsetG1",    "GrayOffsetG2",   "GrayOffsetB"};
  std::vector<std::string> listed;
  std::istringstream lines(run.out);
  // Reads pairs of words until the output ends. This relies on names and values without spaces; an
  // extra word would shift the pairs and show up as a wrong name.
  for (std::string name, value; lines >> name >> value;) listed.push_back(name);
  EXPECT_EQ(listed, names);
  // The newlines on both sides tie the match to a whole line, so 100 cannot match the start of
  // 1000.
  EXPECT_NE(run.out.find("\nGamma           100\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\nGrayGainR       128\n"), std::string::npos) << run.out;
}

// A store that cannot be written keeps nothing: set says so, with the store and the reason, and
// fails; a store that can be written says nothing more.
TEST(ToolFilters, SetSaysWhenTheValueCouldNotBeStored) {
  const std::string directory = tavro::test::ScratchPath("not-a-store");
  std::filesystem::create_directories(directory);
  const auto run = RunTool({"set", "Gamma", "150"}, {{"TAVRO_REGISTRY", directory}});
  // The value is still printed on stdout, because the camera took it; the exit code reports only
  // that it will not last beyond this run.
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.out, "Gamma           150\n");
  EXPECT_NE(run.err.find("Gamma 150 could not be stored; the next command starts with 100"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find(directory + " (cannot be written: "), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("Is a directory"), std::string::npos) << run.err;

  // The same command without the directory as its store, to show that the complaint came from the
  // store and not from the value.
  const auto stored = RunTool({"set", "Gamma", "150"});
  EXPECT_EQ(stored.exitCode, 0) << stored.err;
  EXPECT_EQ(stored.err, "");
  std::filesystem::remove_all(directory);
}

// What the camera holds, not what was written.
TEST(ToolFilters, SetPrintsWhatTheCameraKeeps) {
  // 5 is accepted and comes back as 1, unlike the Gamma value further down, which is refused
  // outright.
  const auto run = RunTool({"set", "BayerGainAuto", "5"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "BayerGainAuto   1\n");
}

TEST(ToolFilters, HexadecimalValueSetsThePackedGains) {
  // One byte for each gain, blue highest and red lowest: 0xC8 = 200 for blue, 0x64 = 100 for
  // green, 0x32 = 50 for red. Three different values reveal a swapped order.
  ASSERT_EQ(RunTool({"set", "BayerGainRGB", "0xC86432"}).exitCode, 0);
  EXPECT_EQ(RunTool({"get", "BayerGainRed"}).out, "BayerGainRed    50\n");
  EXPECT_EQ(RunTool({"get", "BayerGainGreen"}).out, "BayerGainGreen  100\n");
  EXPECT_EQ(RunTool({"get", "BayerGainBlue"}).out, "BayerGainBlue   200\n");
}

TEST(ToolFilters, RefusedValueIsACameraFailureWithItsReason) {
  const auto run = RunTool({"set", "Gamma", "201"});
  EXPECT_EQ(run.exitCode, 1);
  // The whole of stderr is compared, so a change to the library's wording for this error has to be
  // made here as well.
  EXPECT_EQ(run.err,
            "tavro: setting Gamma to 201 failed\n  ErrParameter (9): an argument is out of "
            "range, or a required pointer or name is missing\n");
  // The refused value must not have reached the store: a new run still reads 100.
  EXPECT_EQ(RunTool({"get", "Gamma"}).out, "Gamma           100\n");
}

}  // namespace
