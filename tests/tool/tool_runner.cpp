#include "tool_runner.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <iterator>
#include <map>

#include "support/isolation.h"

extern char** environ;

namespace tavro::test {

namespace {

// This process's environment with the overrides; a later override of a name wins.
std::vector<std::string> ChildEnvironment(const Environment& overrides) {
  std::map<std::string, std::string> variables;
  for (char** entry = environ; *entry; ++entry) {
    const std::string text = *entry;
    const size_t equals = text.find('=');
    if (equals != std::string::npos) variables[text.substr(0, equals)] = text.substr(equals + 1);
  }
  for (const auto& [name, value] : overrides) variables[name] = value;
  std::vector<std::string> entries;
  for (const auto& [name, value] : variables) entries.push_back(name + "=" + value);
  return entries;
}

std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& text : strings) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const Environment& environment) {
  std::vector<std::string> argv = {program};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<std::string> envp = ChildEnvironment(environment);
  const std::string outPath = ScratchPath("tool-stdout.txt");
  const std::string errPath = ScratchPath("tool-stderr.txt");

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  std::vector<char*> argPointers = Pointers(argv);
  std::vector<char*> envPointers = Pointers(envp);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argPointers.data(),
                                   envPointers.data());
  posix_spawn_file_actions_destroy(&actions);

  ProgramRun run;
  int status = 0;
  if (spawned == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
    run.exitCode = WEXITSTATUS(status);
  }
  run.out = ReadFile(outPath);
  run.err = ReadFile(errPath);
  return run;
}

ProgramRun RunTool(const std::vector<std::string>& arguments, const Environment& environment) {
  // A settings store per test, so that what one test sets does not reach another that runs in
  // the same process.
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  const std::string store =
      test ? ScratchPath(std::string(test->test_suite_name()) + "." + test->name() + ".sqlite")
           : ScratchPath("registry.sqlite");
  Environment all = {{"TAVRO_DRIVER", "sim"}, {"TAVRO_SIM_RATE", "max"}, {"TAVRO_REGISTRY", store}};
  all.insert(all.end(), environment.begin(), environment.end());
  return RunProgram(TAVRO_TOOL_FILE, arguments, all);
}

std::string ScratchPath(const std::string& name) { return ProcessTempDir() + "/" + name; }

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace tavro::test
