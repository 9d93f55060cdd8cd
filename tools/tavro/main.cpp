// tavro: the 518QX camera from the command line.
#include <algorithm>
#include <array>
#include <exception>
#include <iomanip>
#include <iostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "command.h"
#include "tavro/tavro518qx.h"
#include "tool_failure.h"

namespace {

// The overview lists the commands in this order and FindCommand searches the same array, so an
// entry here makes a command both visible and callable.
constexpr std::array kCommands{&kListCommand,    &kInfoCommand,  &kSnapCommand, &kRecordCommand,
                               &kStreamCommand,  &kGetCommand,   &kSetCommand,  &kRegCommand,
                               &kPreviewCommand, &kDialogCommand};

constexpr std::string_view kExitCodes =
    "Exit codes:\n"
    "  0  success\n"
    "  1  a camera operation failed (the library's reasons are printed)\n"
    "  2  usage error\n"
    "  3  no camera: none attached, or the chosen device is absent or held by another "
    "application\n";

void PrintOverview(std::ostream& out) {
  out << "Usage: tavro [--device N] COMMAND [ARGUMENTS]\n"
         "       tavro COMMAND --help\n"
         "       tavro --version\n\n"
         "Commands:\n";
  for (const Command* command : kCommands) {
    // Pads names to eight columns: "reg" gets five spaces, "preview" one. A name over eight
    // characters would wrap the unsigned count to a huge value, so names must stay within eight.
    out << "  " << command->name << std::string(8 - command->name.size(), ' ') << command->summary
        << '\n';
  }
  out << "\n--device N (0..31), before or after the command, chooses the camera; without it\n"
         "the first attached camera is used. list shows them all.\n"
         "The camera's settings are kept in the settings store between runs.\n\n"
      << kExitCodes;
}

const Command* FindCommand(std::string_view name) {
  for (const Command* command : kCommands) {
    if (command->name == name) return command;
  }
  return nullptr;
}

// The words with the global options that stand before the command moved behind it, so that the
// command's name comes first.
std::vector<std::string> CommandFirst(std::span<char* const> words) {
  // Given --device 2 snap a.png, the loop collects the first two words and stops at i = 2, and the
  // result is snap a.png --device 2.
  std::vector<std::string> leading;
  size_t i = 0;
  for (; i < words.size(); ++i) {
    const std::string_view word = words[i];
    const bool global = std::ranges::any_of(
        kGlobalOptions, [&](const ValueOption& option) { return option.name == word; });
    // The first word that is no global option ends the scan, even another option such as
    // --version, which Run then finds in first place.
    if (!global) break;
    leading.emplace_back(word);
    // The option's value travels with it. When the option is the last word there is none, and Run
    // then reports the option itself as an unknown command.
    if (i + 1 < words.size()) leading.emplace_back(words[++i]);
  }
  std::vector<std::string> ordered(words.begin() + static_cast<ptrdiff_t>(i), words.end());
  ordered.insert(ordered.end(), leading.begin(), leading.end());
  return ordered;
}

void PrintVersion() {
  // The width holds for the next number only and pads it to eight digits; hex, uppercase and the
  // zero fill stay set on std::cout.
  std::cout << "tavro " << TAVRO_VERSION << " (camera library version 0x" << std::hex
            << std::uppercase << std::setw(8) << std::setfill('0') << Tavro_GetDllVersion()
            << ")\n";
}

ExitStatus Run(const std::vector<std::string>& words) {
  if (words.empty()) {
    // A bare call is a usage error, so the overview goes to stderr; asked for with --help, it goes
    // to standard output with success.
    PrintOverview(std::cerr);
    return ExitStatus::kUsage;
  }
  const std::string_view name = words[0];
  if (name == "--help" || name == "-h" || name == "help") {
    PrintOverview(std::cout);
    return ExitStatus::kOk;
  }
  if (name == "--version") {
    PrintVersion();
    return ExitStatus::kOk;
  }
  const Command* command = FindCommand(name);
  if (!command) throw UsageError("unknown command '" + std::string(name) + "'");
  // The command's name is dropped, so positional word 0 is the first word after it.
  const Arguments arguments(std::span<const std::string>(words).subspan(1), command->options);
  // Answered before the command runs, so help needs neither a camera nor a complete set of
  // arguments.
  if (arguments.HelpWanted()) {
    std::cout << command->help << '\n' << kExitCodes;
    return ExitStatus::kOk;
  }
  return command->run(arguments);
}

// Where to read up after a usage error: the command's own help when the command was known.
std::string HelpHint(const std::vector<std::string>& words) {
  const Command* command = words.empty() ? nullptr : FindCommand(words[0]);
  return command ? "tavro " + std::string(command->name) + " --help" : "tavro --help";
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> words = CommandFirst(std::span<char* const>(argv + 1, argc - 1));
  // The handlers go from the most derived type to the base; with ToolFailure first, a usage error
  // would lose its hint. Other exceptions end with the camera failure status.
  try {
    return static_cast<int>(Run(words));
  } catch (const UsageError& error) {
    std::cerr << "tavro: " << error.what() << "\nTry '" << HelpHint(words) << "'.\n";
    return static_cast<int>(error.Status());
  } catch (const ToolFailure& error) {
    std::cerr << "tavro: " << error.what() << '\n';
    return static_cast<int>(error.Status());
  } catch (const std::exception& error) {
    std::cerr << "tavro: " << error.what() << '\n';
    return static_cast<int>(ExitStatus::kCameraFailed);
  }
}
