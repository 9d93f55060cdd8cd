// The tool in the shell: version, options anywhere, the first camera by default, formats in any
// case, a picture on standard output, the capture options, stream, JSON outputs, progress only
// on a terminal, why a file cannot be written, a record name without .avi.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tool_runner.h"

namespace {

using tavro::test::ReadFile;
using tavro::test::RunProgram;
using tavro::test::RunTool;
using tavro::test::RunToolInterrupted;
using tavro::test::ScratchPath;

// Kept apart from 1, which these tests expect when the camera or a file fails, and 2, for a
// command line the tool cannot accept.
constexpr int kNoCamera = 3;

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// JSON read back by Python's own parser: the script prints what the test compares.
std::string ParsedBack(const std::string& json, const std::string& script) {
  // Each call overwrites the same file, which is fine because Python has finished with it before
  // the function returns.
  const std::string path = ScratchPath("output.json");
  std::ofstream(path, std::ios::binary) << json;
  // The document is loaded as d before the caller's script runs, so a script only has to print
  // from d.
  const auto run = RunProgram(
      "python3", {"-c", "import json, sys\nd = json.load(open(sys.argv[1]))\n" + script, path});
  // EXPECT and not ASSERT: a failing ASSERT returns without a value, which does not compile in a
  // function that returns a string.
  EXPECT_EQ(run.exitCode, 0) << run.err << "\nin " << json;
  return run.out;
}

TEST(ToolShell, VersionNamesTheToolAndTheLibrary) {
  const auto run = RunTool({"--version"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // The whole line is compared, so a new tool or library version has to be entered here.
  EXPECT_EQ(run.out, "tavro 1.0.0 (camera library version 0x01A6051F)\n");
}

// --device stands before the command or after it; either way it picks the camera.
TEST(ToolShell, GlobalOptionsGoBeforeOrAfterTheCommand) {
  // Each line needs at least three words, because the failure message below prints line[2].
  const std::vector<std::vector<std::string>> lines = {
      {"--device", "7", "info"}, {"info", "--device", "7"}, {"--device", "7", "get", "Gamma"}};
  for (const auto& line : lines) {
    const auto run = RunTool(line, {{"TAVRO_SIM_DEVICES", "3,7"}});
    ASSERT_EQ(run.exitCode, 0) << line[2] << ": " << run.err;
    // info begins with the device, so it shows which camera was picked; get does not name the
    // camera, so there only the start of its output is checked.
    if (std::ranges::find(line, "info") != line.end()) {
      EXPECT_EQ(run.out.rfind("device          7  Tavro518QX-RQT_08\n", 0), 0u) << run.out;
    } else {
      EXPECT_EQ(run.out.rfind("Gamma", 0), 0u) << run.out;
    }
  }
  const auto missing = RunTool({"--device"});
  // An option without its value is a mistake in the command line, hence 2 and not a camera's exit
  // code.
  EXPECT_EQ(missing.exitCode, 2);
}

TEST(ToolShell, WithoutDeviceTheFirstAttachedCameraIsUsed) {
  // The list names 5 before 3, yet 3 is expected: the first camera is the one with the lowest
  // number, not the one named first.
  const auto run = RunTool({"info"}, {{"TAVRO_SIM_DEVICES", "5,3"}});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out.rfind("device          3  Tavro518QX-RQT_04\n", 0), 0u) << run.out;
  const auto none = RunTool({"get", "Brightness"}, {{"TAVRO_SIM_DEVICES", ""}});
  EXPECT_EQ(none.exitCode, kNoCamera);
  EXPECT_TRUE(Contains(none.err, "no camera attached")) << none.err;
  EXPECT_TRUE(none.out.empty());
}

TEST(ToolShell, FormatNamesTakeAnyCase) {
  // Each format with the bytes its files begin with; II* is the start of a little-endian TIFF. The
  // names mix upper and lower case on purpose.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"PNG", "\x89PNG"}, {"Tif", "II*"}, {"BMP", "BM"}, {"JPG70", "\xFF\xD8"}};
  for (const auto& [format, magic] : cases) {
    const std::string path = ScratchPath("any-case." + format);
    const auto run = RunTool({"snap", "-o", path, "--format", format});
    ASSERT_EQ(run.exitCode, 0) << format << ": " << run.err;
    EXPECT_EQ(ReadFile(path).substr(0, magic.size()), magic) << format;
  }
}

// The file goes to standard output (PNG unless --format says otherwise), the summary to stderr,
// and the temporary file the library wrote is gone.
TEST(ToolShell, SnapToStandardOutput) {
  // The tool gets a folder of its own for temporary files, so that finding it empty afterwards
  // proves the file was removed. In the shared temporary directory other programs' files would
  // spoil the check.
  const std::string folder = ScratchPath("stdout-tmp");
  std::filesystem::create_directory(folder);
  for (const auto& [format, magic] :
       std::vector<std::pair<std::string, std::string>>{{"", "\x89PNG\r\n\x1a\n"}, {"bmp", "BM"}}) {
    // A lone - as the file name stands for standard output.
    std::vector<std::string> line = {"snap", "-o", "-"};
    if (!format.empty()) line.insert(line.end(), {"--format", format});
    const auto run = RunTool(line, {{"TMPDIR", folder}});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out.substr(0, magic.size()), magic);
    // A PNG ends with its IEND chunk and that chunk's checksum, so finding them last shows that
    // the output was not cut short.
    const std::string end = format.empty() ? "IEND\xAE\x42\x60\x82" : "";
    if (format.empty()) {
      EXPECT_EQ(run.out.substr(run.out.size() - end.size()), end) << "the whole PNG";
    } else {
      // A 14-byte file header and a 40-byte picture header make 54. A row is 1600 * 3 = 4800
      // bytes, already a multiple of 4, so no padding is added: 5760054 bytes in all.
      EXPECT_EQ(run.out.size(), 54u + 1600 * 1200 * 3) << "the whole BMP";
    }
    EXPECT_TRUE(Contains(run.err, "standard output: 1600 x 1200")) << run.err;
    // Checked in each round, so a file left by the PNG run is noticed before the BMP run starts.
    EXPECT_TRUE(std::filesystem::is_empty(folder));
  }
}

// The capture options hold for the one command: the picture has the window's size, and the
// stored window, gain and exposure are what they were.
TEST(ToolShell, CaptureOptionsHoldForTheCommandOnly) {
  const std::string path = ScratchPath("window.png");
  // The window is x, y, width, height and lies inside the sensor: 400 + 800 = 1200 of 1600 across,
  // 300 + 600 = 900 of 1200 down. All three options differ from the stored values checked below,
  // so any that leaked into the store would show.
  const auto snap = RunTool({"snap", "-o", path, "--window", "400,300,800,600", "--gain", "900",
                             "--exposure-us", "5000"});
  ASSERT_EQ(snap.exitCode, 0) << snap.err;
  EXPECT_EQ(snap.out.rfind(path + ": 800 x 600, ", 0), 0u) << snap.out;
  const std::string clip = ScratchPath("window.avi");
  const auto record = RunTool({"record", "-o", clip, "--ms", "100", "--window", "0,0,320,240"});
  ASSERT_EQ(record.exitCode, 0) << record.err;
  EXPECT_TRUE(Contains(record.out, " frames, 320 x 240")) << record.out;
  // A separate run without capture options, so it shows what the two commands above left stored.
  const auto info = RunTool({"info"});
  ASSERT_EQ(info.exitCode, 0) << info.err;
  EXPECT_TRUE(Contains(info.out, "capture window  1600 x 1200 at 0, 0")) << info.out;
  // The space after the number ends it, so that 512 does not match 5120, nor the 2 below 25.
  EXPECT_TRUE(Contains(info.out, "global gain     512 ")) << info.out;
  EXPECT_TRUE(Contains(info.out, "exposure        2 ")) << info.out;
}

// Brighter with more gain and a longer exposure: the options reach the sensor.
TEST(ToolShell, GainAndExposureChangeThePicture) {
  // Takes a raw 8-bit picture with the given options and returns the mean of its bytes, from 0 to
  // 255.
  auto meanOf = [](const std::vector<std::string>& options) {
    const std::string path = ScratchPath("level.raw");
    std::vector<std::string> line = {"snap", "-o", path, "--mode", "8"};
    line.insert(line.end(), options.begin(), options.end());
    const auto run = RunTool(line);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::string pixels = ReadFile(path);
    double sum = 0;
    // char may be signed; without the cast, bytes from 128 up would count as negative and a bright
    // picture could seem darker than a dim one.
    for (const char c : pixels) sum += static_cast<unsigned char>(c);
    // An empty file would otherwise mean dividing by zero.
    return pixels.empty() ? 0.0 : sum / pixels.size();
  };
  const double dim = meanOf({"--gain", "100", "--exposure-us", "1000"});
  const double bright = meanOf({"--gain", "1000", "--exposure-us", "4000"});
  // The margin of 10 levels keeps a tiny difference between two pictures from passing as brighter.
  EXPECT_GT(bright, dim + 10) << dim << " then " << bright;
}

TEST(ToolShell, CaptureOptionsAreChecked) {
  // Values just outside what is allowed: windows of three and five numbers around the four needed,
  // a gain of 1024 where the range ends at 1023, and times of 0.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"snap", "-o", "x.png", "--window", "1,2,3"}, "invalid window '1,2,3'"},
      {{"snap", "-o", "x.png", "--window", "1,2,3,4,5"}, "invalid window '1,2,3,4,5'"},
      {{"snap", "-o", "x.png", "--window", "a,2,3,4"}, "invalid window number 'a'"},
      {{"record", "-o", "x.avi", "--ms", "1", "--gain", "1024"}, "gain '1024' is out of range"},
      {{"snap", "-o", "x.png", "--exposure-us", "0"}, "exposure time '0' is out of range"},
      {{"stream", "--seconds", "0"}, "seconds '0' is out of range"},
  };
  for (const auto& [line, message] : cases) {
    const auto run = RunTool(line);
    EXPECT_EQ(run.exitCode, 2) << message;
    EXPECT_TRUE(Contains(run.err, message)) << run.err;
  }
  // A window the sensor does not have is the camera's refusal.
  const auto off = RunTool({"snap", "-o", ScratchPath("off.png"), "--window", "1500,0,800,600"});
  // Four well-formed numbers, so the command line is accepted, but 1500 + 800 = 2300 reaches past
  // the sensor's 1600 columns. The exit code is therefore 1 and not 2.
  EXPECT_EQ(off.exitCode, 1);
  EXPECT_TRUE(Contains(off.err, "setting the capture window 800 x 600 at 1500, 0 failed"))
      << off.err;
}

TEST(ToolShell, StreamCountsFramesAndEndsWithASummary) {
  const auto run = RunTool({"stream", "--seconds", "1", "--window", "0,0,320,240"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  unsigned frames = 0;
  double rate = 0;
  // sscanf returns how many values it converted, so 2 means that both numbers were read. ASSERT
  // stops here otherwise, since the checks below would look at the zeros set above.
  ASSERT_EQ(
      std::sscanf(run.out.c_str(), "%u frames, %lf frames per second, 320 x 240", &frames, &rate),
      2)
      << run.out;
  EXPECT_GT(frames, 1u);
  EXPECT_GT(rate, 0.0);
  // Not a terminal: no live line.
  EXPECT_FALSE(Contains(run.err, "\r")) << run.err;
}

TEST(ToolShell, StreamStopsOnCtrlC) {
  // A stream writes no file to watch for a first frame, so the condition holds at once and the
  // signal follows after 1000 ms.
  const auto run = RunToolInterrupted(
      {"stream"}, SIGINT, [] { return true; }, 1000);
  // 128 plus the signal's number, as shells report it: SIGINT is 2.
  EXPECT_EQ(run.exitCode, 130) << run.err;
  EXPECT_TRUE(Contains(run.out, " frames per second, 1600 x 1200\n")) << run.out;
}

TEST(ToolShell, ListInfoAndGetSpeakJson) {
  const auto list = RunTool({"list", "--json"}, {{"TAVRO_SIM_DEVICES", "0,4"}});
  ASSERT_EQ(list.exitCode, 0) << list.err;
  // Reading by key means that neither the order of the keys nor the spacing of the JSON matters.
  // Device 0 is named _01 and device 4 _05.
  EXPECT_EQ(ParsedBack(list.out, "for c in d: print(c['device'], c['name'])"),
            "0 Tavro518QX-RQT_01\n4 Tavro518QX-RQT_05\n");

  const auto info = RunTool({"info", "--json"});
  ASSERT_EQ(info.exitCode, 0) << info.err;
  // Each print gives one line of the expected text, with single spaces between the values. The
  // fifth line, 2 2 1252, is the exposure's value, minimum and maximum.
  EXPECT_EQ(
      ParsedBack(info.out,
                 "w = d['captureWindow']\n"
                 "print(d['device'], d['name'], d['sensor']['width'], d['sensor']['height'])\n"
                 "print(w['x'], w['y'], w['width'], w['height'])\n"
                 "print(d['colorMode']['bitsPerPixel'], d['colorMode']['description'])\n"
                 "print(d['exposure']['value'], d['exposure']['min'], d['exposure']['max'])\n"
                 "print(d['globalGain']['value'], d['globalGain']['max'])"),
      "0 Tavro518QX-RQT_01 1600 1200\n0 0 1600 1200\n24 24-bit colour\n2 2 1252\n"
      "512 1023\n");

  // One value is moved off its default of 100, so that the JSON shows both a changed value and an
  // untouched one, Brightness.
  ASSERT_EQ(RunTool({"set", "Gamma", "150"}).exitCode, 0);
  const auto all = RunTool({"get", "--json"});
  ASSERT_EQ(all.exitCode, 0) << all.err;
  const auto lines = RunTool({"get"});
  // The plain listing has one line for each value, so its newlines give the number of entries the
  // JSON must have, without fixing that number here.
  const auto names = std::count(lines.out.begin(), lines.out.end(), '\n');
  EXPECT_EQ(ParsedBack(all.out, "print(len(d), d['Gamma'], d['Brightness'])"),
            std::to_string(names) + " 150 0\n");
  const auto one = RunTool({"get", "gamma", "--json"});
  ASSERT_EQ(one.exitCode, 0) << one.err;
  // This is how Python prints a dictionary, hence the single quotes. 150 stands without quotes, so
  // it was a JSON number and not a string. The key has the filter's own spelling although the
  // command said gamma.
  EXPECT_EQ(ParsedBack(one.out, "print(d)"), "{'Gamma': 150}\n");
}

// Without a terminal: no progress, one summary line. With one (a pseudo-terminal made by
// script(1)): the progress is drawn in place on stderr.
TEST(ToolShell, ProgressOnlyOnATerminal) {
  const std::string clip = ScratchPath("progress.avi");
  const auto plain = RunTool({"record", "-o", clip, "--ms", "300", "--window", "0,0,160,120"});
  ASSERT_EQ(plain.exitCode, 0) << plain.err;
  EXPECT_TRUE(plain.err.empty()) << plain.err;
  EXPECT_EQ(std::count(plain.out.begin(), plain.out.end(), '\n'), 1) << plain.out;

  // script hands this string to a shell, so the tool's path and the clip's must not contain spaces
  // or other characters that the shell treats specially.
  const std::string command =
      std::string(TAVRO_TOOL_FILE) + " record -o " + clip + " --ms 300 --window 0,0,160,120";
  // With -e script exits with the command's own code, without which a failing tool would go
  // unnoticed. RunProgram starts script and not the tool, so the simulator and a separate settings
  // store are set here by hand.
  const auto onTerminal = RunProgram("script", {"-qec", command, "/dev/null"},
                                     {{"TAVRO_DRIVER", "sim"},
                                      {"TAVRO_SIM_RATE", "max"},
                                      {"TAVRO_REGISTRY", ScratchPath("terminal.sqlite")}});
  ASSERT_EQ(onTerminal.exitCode, 0) << onTerminal.out;
  // A terminal carries stdout and stderr together, so the progress arrives in out. The \r before
  // it takes the cursor back to the start of the line, where the next update overwrites it.
  EXPECT_TRUE(Contains(onTerminal.out, "\rrecording " + clip + ": ")) << onTerminal.out;
}

// The system's reason for that path follows the library's codes.
TEST(ToolShell, AFileThatCannotBeWrittenSaysWhy) {
  // The folder is never created, so opening the file fails with the system's "No such file or
  // directory".
  const std::string missing = ScratchPath("no-such-folder/picture.png");
  const auto snap = RunTool({"snap", "-o", missing});
  EXPECT_EQ(snap.exitCode, 1);
  EXPECT_TRUE(Contains(snap.err, missing + ": No such file or directory")) << snap.err;
  // The name ends in .avi but belongs to a directory, which gives a second system reason, one that
  // does not depend on the user's permissions.
  const std::string folder = ScratchPath("a-folder.avi");
  std::filesystem::create_directory(folder);
  const auto record = RunTool({"record", "-o", folder, "--ms", "100"});
  EXPECT_EQ(record.exitCode, 1);
  EXPECT_TRUE(Contains(record.err, folder + ": Is a directory")) << record.err;
}

TEST(ToolShell, ARecordNameWithoutAviIsWarnedAbout) {
  const std::string clip = ScratchPath("clip.mp4");
  const auto run = RunTool({"record", "-o", clip, "--ms", "100", "--window", "0,0,160,120"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(Contains(run.err, "warning: " + clip + " is written as an AVI file")) << run.err;
  // Bytes 8 to 11 of a RIFF file name its type, after "RIFF" and the size. The name only earns a
  // warning; the content is AVI all the same.
  EXPECT_EQ(ReadFile(clip).substr(8, 4), "AVI ");
  // The ending is compared without regard to case, so .AVI brings no warning.
  const auto upper =
      RunTool({"record", "-o", ScratchPath("CLIP.AVI"), "--ms", "100", "--window", "0,0,160,120"});
  ASSERT_EQ(upper.exitCode, 0) << upper.err;
  EXPECT_FALSE(Contains(upper.err, "warning")) << upper.err;
}

// BMP files of 16, 48 and 64 bits are written as before, with a word of advice.
TEST(ToolShell, UncommonBmpDepthsAreWarnedAbout) {
  // 8, 24 and 32 are there as the counterpart: they must pass without the advice.
  for (const int bits : {8, 16, 24, 32, 48, 64}) {
    const std::string path = ScratchPath("depth.bmp");
    const auto run = RunTool({"snap", "-o", path, "--mode", std::to_string(bits)});
    ASSERT_EQ(run.exitCode, 0) << bits << ": " << run.err;
    EXPECT_EQ(ReadFile(path).substr(0, 2), "BM");
    const bool uncommon = bits == 16 || bits == 48 || bits == 64;
    // Comparing with uncommon checks both directions at once: the advice must appear for 16, 48
    // and 64 bits and must be absent for the rest.
    EXPECT_EQ(Contains(run.err, "common image readers do not open " + std::to_string(bits) +
                                    "-bit BMP files; PNG or TIFF"),
              uncommon)
        << bits << ": " << run.err;
  }
}

}  // namespace
