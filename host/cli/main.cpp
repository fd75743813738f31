// finalehost: the substitute host's command line.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <exception>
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
  app.set_version_flag("--version", std::string("finalehost ") + FINALEHOST_VERSION);
  // Set before the sub-commands are added, which take it over for their own --help.
  app.footer(finalehost::cli::ExitCodesHelp());
  finalehost::cli::AddListCommand(app);
  finalehost::cli::AddRunCommand(app);
  finalehost::cli::AddShowCommand(app);
  finalehost::cli::AddValidateCommand(app);
#ifndef _WIN32
  finalehost::cli::AddImportCommand(app);
  finalehost::cli::AddExportCommand(app);
#endif
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // A usage error exits like an input error; --help and --version are no error.
    return app.exit(error) == 0 ? finalehost::cli::kExitDone : finalehost::cli::kExitInputError;
  } catch (const std::exception& failure) {
    // What no command foresaw (a file system that fails under it) still ends with one error.
    std::cerr << "error: " << failure.what() << "\n";
    return finalehost::cli::kExitInputError;
  }
  return finalehost::cli::ExitCode();
}
