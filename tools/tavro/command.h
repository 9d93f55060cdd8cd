#pragma once
#include <span>
#include <string_view>

#include "arguments.h"
#include "exit_status.h"

// One command of the tool: its name, a line for the overview, its full help text, the options
// that take a value, and what it does. Failures are thrown as ToolFailure.
struct Command {
  std::string_view name;
  std::string_view summary;
  std::string_view help;
  std::span<const ValueOption> options;
  ExitStatus (*run)(const Arguments& arguments);
};

extern const Command kListCommand;
extern const Command kInfoCommand;
extern const Command kSnapCommand;
extern const Command kRecordCommand;
extern const Command kStreamCommand;
extern const Command kGetCommand;
extern const Command kSetCommand;
extern const Command kRegCommand;
extern const Command kPreviewCommand;
extern const Command kDialogCommand;
