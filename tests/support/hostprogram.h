// Running the host program of the build as its users run it, for the tests of its command line.
#pragma once

#include <filesystem>
#include <string>

#include "tests/support/shellcommand.h"

namespace testsupport {

// What the host's standard error and input are unless `arguments` redirect them again: by
// default standard error joins `output` and standard input is empty. The redirections come
// before the arguments, so that a `>` among them moves standard output alone.
inline constexpr const char* kErrorsJoined = "2>&1 </dev/null";
inline constexpr const char* kErrorsDropped = "2>/dev/null </dev/null";

// Runs the host program with `arguments` (shell words).
ShellOutcome RunHost(const std::string& arguments, const std::string& redirections = kErrorsJoined);

// Runs the program at `program`, a copy of the host, as RunHost runs the host.
ShellOutcome RunHostAt(const std::filesystem::path& program, const std::string& arguments,
                       const std::string& redirections = kErrorsJoined);

// A run of the host with its standard output and error apart.
struct HostOutcome {
  int exitCode = -1;
  std::string out;  // standard output
  std::string err;  // standard error
};

// Runs the host program with `arguments` (shell words) and standard input empty, its standard
// error written to the file `errors` (in the test's own folder) and read back from it.
HostOutcome RunHostErrorsApart(const std::string& arguments, const std::filesystem::path& errors);

// Copies the host program to PREFIX/bin/finalehost, where no plug-in is installed beside it
// (nothing in PREFIX/lib/mivo/), and answers the copy.
std::filesystem::path CopyOfHostWithoutPlugin(const std::filesystem::path& prefix);

}  // namespace testsupport
