/*
 * Joins the program's path fixed at build time, the redirections and the arguments into one shell
 * command.
 */
#include "tests/support/hostprogram.h"

namespace testsupport {

ShellOutcome RunHost(const std::string& arguments, const std::string& redirections) {
  return RunShellCommand(std::string(HOST_PROGRAM) + " " + redirections + " " + arguments);
}

}  // namespace testsupport
