/*
 * Composes shell command lines for the host program or a copy of it; each run passes through
 * RunHostAt to RunShellCommand.
 */
#include "tests/support/hostprogram.h"

#include "tests/support/files.h"

namespace testsupport {

ShellOutcome RunHost(const std::string& arguments, const std::string& redirections) {
  return RunHostAt(HOST_PROGRAM, arguments, redirections);
}

ShellOutcome RunHostAt(const std::filesystem::path& program, const std::string& arguments,
                       const std::string& redirections) {
  return RunShellCommand(program.string() + " " + redirections + " " + arguments);
}

HostOutcome RunHostErrorsApart(const std::string& arguments, const std::filesystem::path& errors) {
  // This string replaces the default redirections whole, so standard input has to be emptied here
  // again.
  const ShellOutcome ran = RunHost(arguments, "2>" + errors.string() + " </dev/null");
  // RunHost returns only after the shell has ended, so the file is read after the run.
  return {ran.exitCode, ran.output, ReadText(errors)};
}

std::filesystem::path CopyOfHostWithoutPlugin(const std::filesystem::path& prefix) {
  const std::filesystem::path program = prefix / "bin" / "finalehost";
  // copy_file creates no folders, so bin must exist first.
  std::filesystem::create_directories(program.parent_path());
  std::filesystem::copy_file(HOST_PROGRAM, program,
                             std::filesystem::copy_options::overwrite_existing);
  return program;
}

}  // namespace testsupport
