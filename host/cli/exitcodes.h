// The exit codes of the command line, and the code of the sub-command that ran.
#pragma once

#include <string>

namespace finalehost::cli {

inline constexpr int kExitDone = 0;
// run: the plug-in refused the command with an error alert; validate: a check failed.
inline constexpr int kExitRefused = 1;
// An error on the command line or in the input: nothing was written.
inline constexpr int kExitInputError = 2;
// run: the plug-in left frames unfreed or edits open.
inline constexpr int kExitLeftovers = 3;

// The codes as --help lists them.
std::string ExitCodesHelp();

// Exit code of the sub-command that ran.
int ExitCode();
void SetExitCode(int code);

}  // namespace finalehost::cli
