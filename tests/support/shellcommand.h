// Running a program of the tests through the shell, as its users run it.
#pragma once

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

namespace testsupport {

struct ShellOutcome {
  int exitCode = -1;   // -1 when the command could not start or did not exit
  std::string output;  // what it wrote to standard output
};

// Runs `command` with /bin/sh; redirections in it decide what reaches `output`.
inline ShellOutcome RunShellCommand(const std::string& command) {
  ShellOutcome outcome;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return outcome;
  std::array<char, 4096> buffer;
  for (size_t read; (read = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) {
    outcome.output.append(buffer.data(), read);
  }
  const int status = pclose(pipe);
  outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return outcome;
}

}  // namespace testsupport
