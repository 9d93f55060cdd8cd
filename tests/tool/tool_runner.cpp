/*
 * Runs a program as a child process and hands back its exit code and captured output. Start
 * launches it with standard output and error redirected to scratch files, and Finish waits for it
 * and then reads those files. RunTool and RunToolInterrupted add the simulator's variables through
 * ToolEnvironment; the latter works between Start and Finish so that it can send a signal. The two
 * capture files have fixed names, so one run must be finished before the next is started.
 */
#include "tool_runner.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <thread>

#include <fstream>
#include <iterator>
#include <map>

#include "support/isolation.h"

extern char** environ;

namespace tavro::test {

namespace {

// This process's environment with the overrides; a later override of a name wins.
std::vector<std::string> ChildEnvironment(const Environment& overrides) {
  // The map holds one value per name, so an override replaces an inherited variable instead of
  // standing beside it. Splitting at the first equals sign keeps later ones in the value: A=b=c
  // gives A and b=c.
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

// The pointers borrow the strings' own storage, so the vector must outlive the spawn call and stay
// unchanged until then. The closing null marks the end of the list for posix_spawnp.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& text : strings) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// A started program whose standard output and error go to scratch files.
struct Started {
  // Stays -1 when the spawn failed, which Finish and RunToolInterrupted test for.
  pid_t pid = -1;
  std::string outPath, errPath;
};

Started Start(const std::string& program, const std::vector<std::string>& arguments,
              const Environment& environment) {
  // By convention the first argument is the program's own name; the caller's arguments follow it.
  std::vector<std::string> argv = {program};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<std::string> envp = ChildEnvironment(environment);
  Started started{-1, ScratchPath("tool-stdout.txt"), ScratchPath("tool-stderr.txt")};

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, started.outPath.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, started.errPath.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<char*> argPointers = Pointers(argv);
  std::vector<char*> envPointers = Pointers(envp);
  pid_t pid = 0;
  // On failure started.pid keeps its -1, so the caller learns of it from the exit code and not
  // from an exception.
  if (posix_spawnp(&pid, program.c_str(), &actions, nullptr, argPointers.data(),
                   envPointers.data()) == 0) {
    started.pid = pid;
  }
  posix_spawn_file_actions_destroy(&actions);
  return started;
}

ProgramRun Finish(const Started& started) {
  ProgramRun run;
  int status = 0;
  // The check for a positive pid matters: waitpid with -1 would wait for any child of this
  // process. A child ended by a signal fails WIFEXITED, so exitCode keeps its default of -1.
  if (started.pid > 0 && waitpid(started.pid, &status, 0) == started.pid && WIFEXITED(status)) {
    run.exitCode = WEXITSTATUS(status);
  }
  run.out = ReadFile(started.outPath);
  run.err = ReadFile(started.errPath);
  return run;
}

// The simulator at full speed and a settings store of the running test's own.
Environment ToolEnvironment(const Environment& environment) {
  // A settings store per test, so that what one test sets does not reach another that runs in
  // the same process.
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  // Outside a running test there is no test info, and the store gets a common name.
  const std::string store =
      test ? ScratchPath(std::string(test->test_suite_name()) + "." + test->name() + ".sqlite")
           : ScratchPath("registry.sqlite");
  // The caller's variables go in last, and ChildEnvironment lets the later entry win, so a test
  // can replace any of these three.
  Environment all = {{"TAVRO_DRIVER", "sim"}, {"TAVRO_SIM_RATE", "max"}, {"TAVRO_REGISTRY", store}};
  all.insert(all.end(), environment.begin(), environment.end());
  return all;
}

}  // namespace

ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const Environment& environment) {
  return Finish(Start(program, arguments, environment));
}

ProgramRun RunToolInterrupted(const std::vector<std::string>& arguments, int signal,
                              const std::function<bool()>& ready, int afterMs,
                              const Environment& environment) {
  const Started started = Start(TAVRO_TOOL_FILE, arguments, ToolEnvironment(environment));
  // A steady clock keeps the limit at 30 s even if the system time is changed. When it passes, the
  // signal is still sent, so a tool that never gets ready does not block the test here.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!ready() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(afterMs));
  // With a pid of -1, kill would signal every process this user may signal.
  if (started.pid > 0) kill(started.pid, signal);
  return Finish(started);
}

ProgramRun RunTool(const std::vector<std::string>& arguments, const Environment& environment) {
  return RunProgram(TAVRO_TOOL_FILE, arguments, ToolEnvironment(environment));
}

std::string ScratchPath(const std::string& name) { return ProcessTempDir() + "/" + name; }

// Stream buffer iterators take each byte as it is, whitespace and zeros included, which the
// comparisons of binary file signatures need.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace tavro::test
