// What the command line says on its standard streams besides its reports: errors, warnings,
// and whether standard output took what was printed there.
#pragma once

#include <string>

namespace finalehost::cli {

// Prints "error: MESSAGE" on standard error, what it quotes of a file or an argument cut short
// (host/file/messagequotes.h); answers the shortened message, for --json.
std::string PrintError(const std::string& message);

// Flushes standard output. False, with the error, when anything printed there was lost (a full
// disk, /dev/full): a report that did not arrive is an error.
bool FlushStandardOutput(std::string& error);

}  // namespace finalehost::cli
