// finalehost: the substitute host's command line.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <iostream>
#include <string>

#include "host/cli/commands.h"
#include "host/entryregistry.h"

int main(int argc, char** argv) {
  // The host's entries are in place before any plug-in asks for one; this also links them in
  // where nothing else names them (FINALE.EXE exports them by name).
  finalehost::EntryRegistry::Global();
  CLI::App app{"Substitute Finale host: loads a plug-in library and runs its commands."};
  app.require_subcommand(1);
  finalehost::cli::AddListCommand(app);
  finalehost::cli::AddRunCommand(app);
  finalehost::cli::AddShowCommand(app);
  finalehost::cli::AddValidateCommand(app);
#ifndef _WIN32
  finalehost::cli::AddImportCommand(app);
#endif
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // A usage error exits like an input error; --help is no error.
    return app.exit(error) == 0 ? 0 : 2;
  }
  return finalehost::cli::ExitCode();
}
