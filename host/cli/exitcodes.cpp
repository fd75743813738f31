/*
 * Holds one exit code for the whole process, 0 until SetExitCode replaces it; the last call wins.
 * The help text spells out the header's values by hand, so change both together.
 */
#include "host/cli/exitcodes.h"

namespace finalehost::cli {

namespace {
int exitCode = 0;
}  // namespace

std::string ExitCodesHelp() {
  return "Exit codes:\n"
         "  0  done\n"
         "  1  run: the plug-in refused the command with an error alert: nothing written;\n"
         "     validate: a check failed\n"
         "  2  an error on the command line or in the input: nothing written\n"
         "  3  run: the plug-in left frames unfreed or freed twice, or edits open: nothing\n"
         "     written unless --write-anyway\n";
}

int ExitCode() { return exitCode; }
void SetExitCode(int code) { exitCode = code; }

}  // namespace finalehost::cli
