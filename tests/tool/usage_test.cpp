// The tool's command line: help texts, refusals of bad arguments and their exit code.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tool_runner.h"

namespace {

using tavro::test::RunTool;

// Both help tests loop over this list, so a command is covered by them only once it is named here.
const std::vector<std::string> kCommands = {"list",   "info", "snap", "record",
                                            "stream", "get",  "set",  "reg"};

TEST(ToolHelp, OverviewNamesEveryCommandAndTheExitCodes) {
  const auto run = RunTool({"--help"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  for (const std::string& command : kCommands) {
    // The line break, the indent and the trailing space match a row of the command list, not a
    // mention of the word in running text.
    EXPECT_NE(run.out.find("\n  " + command + " "), std::string::npos) << command;
  }
  EXPECT_NE(run.out.find("3  no camera"), std::string::npos);
}

TEST(ToolHelp, EveryCommandHasItsOwnHelp) {
  for (const std::string& command : kCommands) {
    const auto run = RunTool({command, "--help"});
    EXPECT_EQ(run.exitCode, 0) << command << ": " << run.err;
    // Searching backwards from position 0 can only match at the very start, so this is a prefix
    // test: 0 when the text begins that way, npos otherwise.
    EXPECT_EQ(run.out.rfind("Usage: tavro " + command, 0), 0u) << run.out;
    EXPECT_NE(run.out.find("Exit codes:"), std::string::npos) << command;
  }
}

// The same overview that --help prints on standard output with code 0 comes on standard error with
// code 2 here.
TEST(ToolHelp, NoArgumentsShowsTheOverviewAsAUsageError) {
  const auto run = RunTool({});
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_NE(run.err.find("Usage: tavro [--device N] COMMAND"), std::string::npos);
}

// One refused command line and a fragment that its error text must contain.
struct BadCommandLine {
  std::vector<std::string> arguments;
  std::string message;
};

// None of these reaches the camera: each is refused with exit code 2, a message and a pointer to
// the help.
TEST(ToolUsage, BadArgumentsAreRefusedWithExitCode2) {
  // Several rows sit just past a limit: device 32 after 31, 0x100 is 256 after 255, and 0x10000 is
  // 65536 after 65535. Mode 12 lies within the accepted 0..64 but matches no colour mode, so it
  // gets a message of its own. The -5 after --ms is taken as that option's value and then fails
  // the range, instead of being refused as an unknown option. 99999999999 fits 64 bits but exceeds
  // the 32-bit limit of a duration.
  const std::vector<BadCommandLine> cases = {
      {{"frobnicate"}, "unknown command 'frobnicate'"},
      {{"list", "--verbose"}, "unknown option --verbose"},
      {{"list", "extra"}, "unexpected argument 'extra'"},
      {{"info", "--device"}, "--device needs a value"},
      {{"info", "--device", "32"}, "device number '32' is out of range 0..31"},
      {{"info", "--device", "two"}, "invalid device number 'two'"},
      {{"snap"}, "missing -o FILE"},
      {{"snap", "-o", "picture.gif"}, "cannot tell the format from 'picture.gif'"},
      {{"snap", "-o", "picture"}, "cannot tell the format from 'picture'"},
      {{"snap", "-o", "x.png", "--format", "gif"}, "unknown format 'gif'"},
      {{"snap", "-o", "x.png", "--mode", "12"}, "colour mode 12 is not one of"},
      {{"record", "-o", "clip.avi"}, "missing --ms N"},
      {{"record", "--ms", "100"}, "missing -o FILE"},
      {{"record", "-o", "clip.avi", "--ms", "-5"}, "duration '-5' is out of range"},
      {{"record", "-o", "clip.avi", "--ms", "99999999999"},
       "duration '99999999999' is out of range"},
      {{"get", "Brightness", "Contrast"}, "unexpected argument 'Contrast'"},
      {{"get", "Loudness"}, "unknown filter value 'Loudness'"},
      {{"set", "Brightness"}, "missing VALUE"},
      {{"set"}, "missing NAME VALUE"},
      {{"set", "Brightness", "1.5"}, "invalid value '1.5'"},
      {{"reg"}, "missing get or set"},
      {{"reg", "peek", "1"}, "unknown reg command 'peek'"},
      {{"reg", "get"}, "missing ADDRESS"},
      {{"reg", "get", "0x100"}, "register address '0x100' is out of range 0..255"},
      {{"reg", "get", "0xZZ"}, "invalid register address '0xZZ'"},
      {{"reg", "set", "1"}, "missing VALUE"},
      {{"reg", "set", "1", "0x10000"}, "register value '0x10000' is out of range 0..65535"},
  };
  for (const BadCommandLine& bad : cases) {
    const auto run = RunTool(bad.arguments);
    // Only labels a failed check; the guard keeps a row without arguments from indexing an empty
    // vector.
    const std::string line = bad.arguments.empty() ? "" : bad.arguments[0];
    EXPECT_EQ(run.exitCode, 2) << line << ": " << run.err;
    EXPECT_NE(run.err.find(bad.message), std::string::npos) << run.err;
    // The closing quote ties the match to the pointer to the help, whichever command it names.
    EXPECT_NE(run.err.find("--help'"), std::string::npos) << run.err;
    // Errors belong on standard error alone, so that a script reading standard output does not
    // take them for data.
    EXPECT_TRUE(run.out.empty()) << run.out;
  }
}

// The pointer names the command, reg, and not its subcommand get; the table above checks only the
// end of that pointer.
TEST(ToolUsage, UsageErrorPointsToTheCommandsHelp) {
  const auto run = RunTool({"reg", "get", "0x100"});
  EXPECT_NE(run.err.find("Try 'tavro reg --help'."), std::string::npos) << run.err;
}

}  // namespace
