// tavro: the 518QX camera from the command line.
#include <array>
#include <exception>
#include <iostream>
#include <span>
#include <string>
#include <string_view>

#include "command.h"
#include "tool_failure.h"

namespace {

constexpr std::array kCommands{&kListCommand, &kInfoCommand, &kSnapCommand, &kRecordCommand,
                               &kGetCommand,  &kSetCommand,  &kRegCommand};

constexpr std::string_view kExitCodes =
    "Exit codes:\n"
    "  0  success\n"
    "  1  a camera operation failed (the library's reasons are printed)\n"
    "  2  usage error\n"
    "  3  no camera: none attached, or the chosen device is absent or held by another "
    "application\n";

void PrintOverview(std::ostream& out) {
  out << "Usage: tavro COMMAND [ARGUMENTS] [--device N]\n"
         "       tavro COMMAND --help\n\n"
         "Commands:\n";
  for (const Command* command : kCommands) {
    out << "  " << command->name << std::string(8 - command->name.size(), ' ') << command->summary
        << '\n';
  }
  out << "\n--device N (0..31) chooses the camera for every command but list.\n"
         "The camera's settings are kept in the settings store between runs.\n\n"
      << kExitCodes;
}

const Command* FindCommand(std::string_view name) {
  for (const Command* command : kCommands) {
    if (command->name == name) return command;
  }
  return nullptr;
}

ExitStatus Run(std::span<char* const> words) {
  if (words.empty()) {
    PrintOverview(std::cerr);
    return ExitStatus::kUsage;
  }
  const std::string_view name = words[0];
  if (name == "--help" || name == "-h" || name == "help") {
    PrintOverview(std::cout);
    return ExitStatus::kOk;
  }
  const Command* command = FindCommand(name);
  if (!command) throw UsageError("unknown command '" + std::string(name) + "'");
  const Arguments arguments(words.subspan(1), command->options);
  if (arguments.HelpWanted()) {
    std::cout << command->help << '\n' << kExitCodes;
    return ExitStatus::kOk;
  }
  return command->run(arguments);
}

// Where to read up after a usage error: the command's own help when the command was known.
std::string HelpHint(std::span<char* const> words) {
  const Command* command = words.empty() ? nullptr : FindCommand(words[0]);
  return command ? "tavro " + std::string(command->name) + " --help" : "tavro --help";
}

}  // namespace

int main(int argc, char** argv) {
  const std::span<char* const> words(argv + 1, argc - 1);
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
