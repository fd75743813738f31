// "list [PLUGIN]": loads a plug-in (by default the one installed beside the program), runs the
// host's start-up calls and prints its menu.
#include <cinttypes>
#include <cstdio>
#include <iostream>
#include <memory>

#include "host/cli/arguments.h"
#include "host/cli/console.h"
#include "host/cli/exitcodes.h"
#include "host/cli/pluginargument.h"
#include "host/cli/subcommands.h"
#include "host/host.h"
#include "host/pluginlibrary.h"

namespace finalehost::cli {

namespace {

struct ListOptions {
  std::string plugin;
  std::string hostVersion = std::to_string(Host::kAnnouncedVersion);  // as ParseVersion reads it
};

// Finds and opens the library, starts it up to get its commands, prints them and terminates it.
// Only a library that opened gets as far as StartUp, and it is then terminated even when it has no
// commands.
void RunList(const ListOptions& options, Host& host) {
  uint32_t hostVersion = 0;
  // Text given as --host-version has passed VersionValidator by now, so the result is not looked
  // at here.
  ParseVersion(options.hostVersion, hostVersion);
  std::string error;
  std::string plugin;
  std::unique_ptr<PluginLibrary> library;
  // Finding and opening share `error`, and either failure leaves `library` null, so the one check
  // below covers both.
  if (PluginToLoad(options.plugin, plugin, error)) library = PluginLibrary::Open(plugin, error);
  if (!library) {
    PrintError(error);
    SetExitCode(kExitInputError);
    return;
  }
  const auto commands = library->StartUp(host, hostVersion);
  std::printf("%s: %zu command%s for host version 0x%08" PRIX32 "\n", plugin.c_str(),
              commands.size(), commands.size() == 1 ? "" : "s", hostVersion);
  for (const PluginCommand& command : commands) {
    std::printf("%d  %s\n", command.menuIndex, command.menuText.c_str());
    std::printf("   short title: %s\n", command.shortTitle.c_str());
    std::printf("   description: %s\n", command.description.c_str());
  }
  library->Terminate();
}

}  // namespace

void AddListCommand(CLI::App& app, Host& host) {
  // The option bindings point into this object and the callback holds a share of it, so it is
  // still there when the command line is parsed, after this function has returned. The host is
  // captured by reference and has to outlive the parsing.
  auto options = std::make_shared<ListOptions>();
  CLI::App* list = app.add_subcommand("list", "List the menu commands of a plug-in library");
  list->add_option("plugin", options->plugin,
                   "Plug-in library (default: the one installed beside the program)")
      ->check(FileNameValidator());
  list->add_option("--host-version", options->hostVersion,
                   "Host version to announce (default 0x11000000)")
      ->check(VersionValidator());
  list->callback([options, &host] { RunList(*options, host); });
}

}  // namespace finalehost::cli
