#pragma once
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace tavro::test {

// What one run of a program gave.
struct ProgramRun {
  int exitCode = -1;  // -1 when the program could not be started or did not exit normally
  std::string out;
  std::string err;
};

using Environment = std::vector<std::pair<std::string, std::string>>;

// Runs program (looked up on PATH unless it has a slash) with arguments in this process's
// environment plus the given variables, and waits for it.
ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const Environment& environment = {});

// Runs the built tool with arguments against the simulated camera at full speed
// (TAVRO_DRIVER=sim, TAVRO_SIM_RATE=max) with a settings store of the running test's own, in
// this process's environment (so with its shared table) plus the given variables.
ProgramRun RunTool(const std::vector<std::string>& arguments, const Environment& environment = {});

// As RunTool, and sends signal to the tool afterMs after ready (polled, for 30 s at most) first
// returned true; the run's exit code is the tool's own (-1 when the signal killed it).
ProgramRun RunToolInterrupted(const std::vector<std::string>& arguments, int signal,
                              const std::function<bool()>& ready, int afterMs,
                              const Environment& environment = {});

// A path in this test process's scratch directory.
std::string ScratchPath(const std::string& name);

// The whole content of a file; empty when it cannot be read.
std::string ReadFile(const std::string& path);

}  // namespace tavro::test
