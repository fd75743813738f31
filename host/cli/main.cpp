// finalehost: the substitute host's command line.
#include <CLI/CLI.hpp>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <cstdio>
#include <exception>
#include <string>

#include "host/cli/console.h"
#include "host/cli/exitcodes.h"
#include "host/cli/subcommands.h"
#include "host/entryregistry.h"
#include "host/host.h"

int main(int argc, char** argv) {
#ifdef __GLIBC__
  // A run holds a score's text several times over (as read, as the parser's copy, as written)
  // and two parsed trees one after the other. Blocks that large are mapped afresh by default,
  // and each new mapping has the kernel zero every page of it again; from the heap, a block
  // given back is taken again by the next one. Up to the largest file the host reads
  // (kLargestReadFile): only a block beyond any text is still mapped.
  mallopt(M_MMAP_THRESHOLD, 1 << 30);
#endif
  // The host's entries are in place before any plug-in asks for one; this also links them in
  // where nothing else names them (FINALE.EXE exports them by name).
  finalehost::EntryRegistry::Global();
  // The host of this process: the one the plug-in's calls reach through the entries, and the
  // one the sub-commands are given.
  finalehost::Host& host = finalehost::Host::Current();
  CLI::App app{"Substitute Finale host: loads a plug-in library and runs its commands."};
  app.require_subcommand(1);
  app.set_version_flag("--version", std::string("finalehost ") + FINALEHOST_VERSION);
  // Set before the sub-commands are added, which take it over for their own --help.
  app.footer(finalehost::cli::ExitCodesHelp());
  finalehost::cli::AddListCommand(app, host);
  finalehost::cli::AddRunCommand(app, host);
  finalehost::cli::AddShowCommand(app);
  finalehost::cli::AddValidateCommand(app, host);
#ifndef _WIN32
  finalehost::cli::AddImportCommand(app);
  finalehost::cli::AddExportCommand(app);
#endif
  int code = finalehost::cli::kExitDone;
  try {
    app.parse(argc, argv);
    code = finalehost::cli::ExitCode();
  } catch (const CLI::ParseError& error) {
    // A usage error exits like an input error; --help and --version are no error.
    code = app.exit(error) == 0 ? finalehost::cli::kExitDone : finalehost::cli::kExitInputError;
  } catch (const std::exception& failure) {
    // What no command foresaw (a file system that fails under it) still ends with one error.
    finalehost::cli::PrintError(failure.what());
    return finalehost::cli::kExitInputError;
  }
  // What a command printed and the system did not take is lost: that is an error too (one
  // already failing says so itself).
  std::string lost;
  if (!finalehost::cli::FlushStandardOutput(lost) && code != finalehost::cli::kExitInputError) {
    finalehost::cli::PrintError(lost);
    return finalehost::cli::kExitInputError;
  }
  return code;
}
